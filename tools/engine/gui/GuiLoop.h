#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QApplication;

namespace Morvane {

class CEngineLog;

// Qt's event loop on the engine's main thread, started only when the first task comes, so
// that an engine that never draws pays nothing for it. Other threads hand it work with Post.
class CGuiLoop {
public:
    explicit CGuiLoop(CEngineLog& log);
    CGuiLoop(const CGuiLoop&) = delete;
    CGuiLoop& operator=(const CGuiLoop&) = delete;
    ~CGuiLoop();

    // Any thread: `task` runs later on the loop's thread, with Qt up. Tasks that come after
    // the loop ended, or when Qt cannot reach the display, are dropped.
    void Post(std::function<void()> task);
    // Any thread: runs `task` on the loop's thread and waits until it has run, or was dropped
    // as Post drops tasks. False when `limit` passed first: the task may still run later.
    // The caller must hold no lock that `task` takes.
    bool Call(std::function<void()> task, std::chrono::milliseconds limit);
    // The main thread: waits for the first task, starts Qt on the display, and runs its
    // event loop until Quit. Qt stays until the loop object goes, so that windows made by
    // tasks can be closed after Run.
    void Run();
    // Any thread: Run returns soon.
    void Quit();

private:
    bool StartQt();
    void RunPosted();

    CEngineLog& log_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool quitting_ = false;
    bool ended_ = false;
    QApplication* running_ = nullptr;  // set while Qt's loop takes tasks
    std::thread::id loopThread_;        // the thread in Run
    std::unique_ptr<QApplication> application_;
};

}  // namespace Morvane
