/*
 * Runs nested Qt event loops that share one process-wide quit state. Run puts its loop on a stack.
 * PostQuitMessage marks a quit as pending and exits every loop on that stack. The quit stays
 * pending until the outermost loop has returned.
 */
#include "plat/ui/MessageLoop.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <vector>

#include "plat/ui/Window.h"
#include "plat/ui/WindowImpl.h"

namespace plat {

namespace {

struct QuitState {
    bool pending = false;
    int code = 0;
    std::vector<QEventLoop*> loops;  // innermost last
};

QuitState& Quit() {
    static QuitState state;
    return state;
}

}  // namespace

struct MessageLoop::Impl {
    QEventLoop loop;
};

MessageLoop::MessageLoop() : impl_(std::make_unique<Impl>()) {}
MessageLoop::~MessageLoop() = default;

int MessageLoop::Run() {
    detail::EnsureApplication();
    QuitState& quit = Quit();
    int code;
    // A quit posted before Run starts returns its code at once, without entering the loop.
    if (quit.pending) {
        code = quit.code;
    } else {
        quit.loops.push_back(&impl_->loop);
        code = impl_->loop.exec();
        quit.loops.erase(std::remove(quit.loops.begin(), quit.loops.end(), &impl_->loop), quit.loops.end());
    }
    // This is checked after exec returns, so a loop ended by Exit while a quit was pending still
    // reports the quit code.
    endedByQuit_ = quit.pending;
    if (quit.pending) {
        code = quit.code;
        if (quit.loops.empty()) quit.pending = false;  // the outermost loop takes the quit
    }
    return code;
}

void MessageLoop::Exit(int code) { impl_->loop.exit(code); }

void PumpMessages() {
    detail::EnsureApplication();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void PostQuitMessage(int exitCode) {
    QuitState& quit = Quit();
    quit.pending = true;
    quit.code = exitCode;
    for (QEventLoop* loop : quit.loops) loop->exit(exitCode);
}

}  // namespace plat
