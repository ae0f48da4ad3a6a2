#pragma once

// Work done on another thread and awaited on the thread that asked for it:
// the awaiting coroutine always continues on its own thread, through that
// thread's event loop.

#include <QCoro/QCoroTask>
#include <QThreadPool>
#include <coroutine>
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

template<typename F>
class BackgroundAwaiter {
public:
    using Result = std::invoke_result_t<F &>;

    explicit BackgroundAwaiter(F work)
        : m_work(std::move(work))
    {
    }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        QObject *context = threadContext();
        // The awaiter lives in the suspended coroutine's frame until it is
        // resumed, so the pool thread may use it until it posts the resume.
        QThreadPool::globalInstance()->start([this, context, handle] {
            try {
                if constexpr (std::is_void_v<Result>)
                    m_work();
                else
                    m_outcome.value.emplace(m_work());
            } catch (...) {
                m_outcome.error = std::current_exception();
            }
            resumeOn(context, handle);
        });
    }

    Result await_resume() { return m_outcome.take(); }

private:
    F m_work;
    Outcome<Result> m_outcome;
};

} // namespace detail

// Runs work on Qt's global thread pool. The result, or the exception work
// threw, arrives on the awaiting thread.
template<typename F>
QCoro::Task<std::invoke_result_t<F &>> runInBackground(F work)
{
    if constexpr (std::is_void_v<std::invoke_result_t<F &>>)
        co_await detail::BackgroundAwaiter<F>(std::move(work));
    else
        co_return co_await detail::BackgroundAwaiter<F>(std::move(work));
}

} // namespace orbelin::platform
