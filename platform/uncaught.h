#pragma once

// The report of uncaught errors: a failure that no code handles ends the
// asynchronous step it happened in and is told on stderr, in one line.

#include <QCoro/QCoroTask>
#include <exception>
#include <string>
#include <utility>

#include "orbelin_platform_export.h"

namespace orbelin::platform {

// Prints one line on stderr for the error.
ORBELIN_PLATFORM_EXPORT void reportUncaught(std::exception_ptr error);
// The error's message (what() of a std::exception, else "unknown error").
ORBELIN_PLATFORM_EXPORT std::string messageOf(std::exception_ptr error);

namespace detail {
template<typename T>
QCoro::Task<void> awaitReporting(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        reportUncaught(std::current_exception());
    }
}
} // namespace detail

// Starts a task nobody waits for. It runs on by itself; should it fail, the
// error is reported instead of vanishing with the task.
template<typename T>
void startDetached(QCoro::Task<T> &&task)
{
    detail::awaitReporting(std::move(task));
}

} // namespace orbelin::platform
