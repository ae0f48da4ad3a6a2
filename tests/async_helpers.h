#pragma once

// Runs a coroutine to its end from a plain test body (see task_waiter.h).

#include "task_waiter.h"

namespace orbelin::test {

using platform::awaitTask;

} // namespace orbelin::test
