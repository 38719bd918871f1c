#include "GuiLoop.h"

#include <QApplication>
#include <QFont>

#include <future>

#include "EmbeddedAccessibility.h"
#include "EngineLog.h"
#include "X11Desktop.h"
#include "plat/sys/CarriedRuntime.h"

// fontconfig and D-Bus (which Qt's desktop services use) keep blocks for the life of the
// process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

namespace Morvane {

CGuiLoop::CGuiLoop(CEngineLog& log) : log_(log)
{
}

CGuiLoop::~CGuiLoop() = default;

void CGuiLoop::Post(std::function<void()> task)
{
    std::lock_guard lock(mutex_);
    if (ended_)
        return;
    tasks_.push_back(std::move(task));
    if (!running_)
        wake_.notify_all();
    else if (tasks_.size() == 1)
        QMetaObject::invokeMethod(running_, [this] { RunPosted(); }, Qt::QueuedConnection);
}

bool CGuiLoop::Call(std::function<void()> task, std::chrono::milliseconds limit)
{
    bool onLoopThread = false;
    {
        std::lock_guard lock(mutex_);
        onLoopThread = std::this_thread::get_id() == loopThread_;
    }
    // Waiting for itself would never end.
    if (onLoopThread) {
        task();
        return true;
    }
    // A dropped task takes its promise with it, which also ends the wait.
    auto ran = std::make_shared<std::promise<void>>();
    std::future<void> done = ran->get_future();
    Post([task = std::move(task), ran] {
        task();
        ran->set_value();
    });
    return done.wait_for(limit) == std::future_status::ready;
}

void CGuiLoop::Quit()
{
    std::lock_guard lock(mutex_);
    quitting_ = true;
    if (running_)
        QMetaObject::invokeMethod(running_, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    wake_.notify_all();
}

void CGuiLoop::Run()
{
    bool quitting = false;
    {
        std::unique_lock lock(mutex_);
        loopThread_ = std::this_thread::get_id();
        wake_.wait(lock, [&] { return quitting_ || !tasks_.empty(); });
        quitting = quitting_;
    }
    const bool started = !quitting && StartQt();
    {
        std::lock_guard lock(mutex_);
        if (!started || quitting_) {
            ended_ = true;
            tasks_.clear();
            return;
        }
        running_ = application_.get();
    }
    RunPosted();
    QApplication::exec();
    std::lock_guard lock(mutex_);
    running_ = nullptr;
    ended_ = true;
    tasks_.clear();
}

bool CGuiLoop::StartQt()
{
    // The engine draws into its hosts' X windows, so it needs Qt's X platform whatever the
    // session prefers. Offscreen is the fallback that keeps Qt from aborting when the
    // display cannot be reached; nothing is drawn then.
    static int argc = 3;
    static char name[] = "Morvane.exe", option[] = "-platform", platform[] = "xcb;offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    if (const std::string plugins = plat::CarriedPluginFolder(); !plugins.empty())
        QCoreApplication::setLibraryPaths({QString::fromStdString(plugins)});
    InstallEmbeddedAccessibility();
    application_ = std::make_unique<QApplication>(argc, argv);
    // Qt puts in an X error handler of its own for the whole process; the desktop's one
    // ignores errors just as well and also notices hotkeys another program holds.
    RestoreX11ErrorHandler();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        log_.Write("Qt cannot reach the display (platform " + QGuiApplication::platformName().toStdString() +
                   "): settings windows are not drawn");
        application_.reset();
        return false;
    }
    // Closing a settings window must not end the engine's loop.
    QApplication::setQuitOnLastWindowClosed(false);
    // A blinking cursor in an editor left open would wake the engine several times a second.
    QApplication::setCursorFlashTime(0);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSize(10);
    QApplication::setFont(font);
    log_.Write("Qt started on the display for settings windows");
    return true;
}

void CGuiLoop::RunPosted()
{
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard lock(mutex_);
        tasks.swap(tasks_);
    }
    for (auto& task : tasks)
        task();
}

}  // namespace Morvane
