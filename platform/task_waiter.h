#pragma once

// Runs a coroutine to its end from plain code (a tool's main, a test body, a
// benchmark): spins an event loop until the task completes, then returns its
// value or rethrows its error. QCoro::waitFor would hang on a task that fails.

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace orbelin::platform {

namespace detail {

template<typename T>
struct TaskOutcome {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
    QEventLoop *loop = nullptr; // cleared when the waiter has given up
};

template<typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome->value = co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    if (outcome->loop)
        outcome->loop->quit();
}

} // namespace detail

// Fails with std::runtime_error when the task has not completed within
// timeoutMs; a negative timeout waits for as long as it takes.
template<typename T>
T awaitTask(QCoro::Task<T> task, int timeoutMs = 20000)
{
    auto outcome = std::make_shared<detail::TaskOutcome<T>>();
    QEventLoop loop;
    outcome->loop = &loop;
    detail::capture(std::move(task), outcome);
    if (!outcome->done) {
        if (timeoutMs >= 0)
            QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    outcome->loop = nullptr;
    if (!outcome->done)
        throw std::runtime_error("task did not complete in time");
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

} // namespace orbelin::platform
