#pragma once

// Work done on another thread and awaited on the thread that asked for it:
// the awaiting coroutine always continues on its own thread, through that
// thread's event loop.

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "orbelin_platform_export.h"

class QObject;

namespace orbelin::platform {

namespace detail {

// A QObject that lives in the calling thread, made on first use and kept for
// the thread's life; answers from other threads are posted to it.
ORBELIN_PLATFORM_EXPORT QObject *threadContext();

// Resumes the coroutine from the event loop of the thread context lives in.
ORBELIN_PLATFORM_EXPORT void resumeOn(QObject *context, std::coroutine_handle<> handle);

// A result or the error that replaced it.
template<typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    T take()
    {
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
};

template<>
struct Outcome<void> {
    std::exception_ptr error;
    void take()
    {
        if (error)
            std::rethrow_exception(error);
    }
};

// Runs work and keeps what it gave or threw. QtConcurrent hands on only
// QException errors as they are; carried as a value, every error keeps its
// own type and message.
template<typename F>
Outcome<std::invoke_result_t<F &>> outcomeOf(F &work)
{
    Outcome<std::invoke_result_t<F &>> outcome;
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F &>>)
            work();
        else
            outcome.value.emplace(work());
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}

} // namespace detail

// Runs work on Qt's global thread pool. The result, or the exception work
// threw, arrives on the awaiting thread.
template<typename F>
QCoro::Task<std::invoke_result_t<F &>> runInBackground(F work)
{
    using Result = std::invoke_result_t<F &>;
    QFuture<detail::Outcome<Result>> future =
        QtConcurrent::run([work = std::move(work)]() mutable { return detail::outcomeOf(work); });
    detail::Outcome<Result> outcome = co_await future;
    if constexpr (std::is_void_v<Result>)
        outcome.take();
    else
        co_return outcome.take();
}

} // namespace orbelin::platform
