#pragma once

#include <chrono>
#include <thread>

namespace test {

// Polls `done` every `poll` until it holds or `limit` passes; whether it held. For conditions
// another process or thread brings about: nothing here pumps this thread's window messages.
template <typename Check>
bool WaitUntil(Check done, std::chrono::milliseconds limit,
               std::chrono::milliseconds poll = std::chrono::milliseconds(1))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(poll);
    }
    return true;
}

}  // namespace test
