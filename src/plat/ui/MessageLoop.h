#pragma once

#include <memory>

namespace plat {

// A message loop: runs until Exit, or until PostQuitMessage ends every running loop (the
// outermost one takes the quit, as GetMessage returning 0 does).
class MessageLoop {
public:
    MessageLoop();
    ~MessageLoop();
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    // Returns the code given to Exit, or the quit code when the loop ended by a quit.
    int Run();
    void Exit(int code);
    bool EndedByQuit() const { return endedByQuit_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool endedByQuit_ = false;
};

// Handles what is waiting in the queue without blocking (for tests and tools).
void PumpMessages();

}  // namespace plat
