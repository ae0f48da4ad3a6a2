/*
 * Turns an exception pointer into text by rethrowing and catching it, and writes that text to
 * stderr, flushed at once.
 */
#include "uncaught.h"

#include <cstdio>

namespace orbelin::platform {

std::string messageOf(std::exception_ptr error)
{
    try {
        // The pointer must not be null here; reportUncaught tests for that before it calls.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

void reportUncaught(std::exception_ptr error)
{
    const std::string what = error ? messageOf(error) : std::string("unknown error");
    std::fprintf(stderr, "Unhandled error: %s\n", what.c_str());
    std::fflush(stderr);
}

} // namespace orbelin::platform
