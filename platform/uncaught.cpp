#include "uncaught.h"

#include <cstdio>
#include <string>

namespace orbelin::platform {

void reportUncaught(std::exception_ptr error)
{
    std::string what = "unknown error";
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        what = e.what();
    } catch (...) {
    }
    std::fprintf(stderr, "Unhandled error: %s\n", what.c_str());
    std::fflush(stderr);
}

} // namespace orbelin::platform
