#include "plat/ui/App.h"

#include <QApplication>
#include <QFont>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

#include "plat/sys/CarriedRuntime.h"
#include "plat/ui/MessageLoop.h"
#include "plat/ui/Window.h"
#include "plat/ui/WindowImpl.h"

// fontconfig keeps caches, and D-Bus (which Qt's X11 platform talks to) its connection
// state, for the life of the process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

namespace plat {

namespace detail {
void MakeDispatcher();
}

namespace {

App* current = nullptr;
QApplication* application = nullptr;

// The faces the skin names, mapped to what Debian ships; Chinese falls back to the CJK font.
void SetUpFonts() {
    const QStringList sans{QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")};
    const QStringList cjk{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")};
    QFont::insertSubstitutions(QStringLiteral("Microsoft Sans Serif"), sans);
    QFont::insertSubstitutions(QStringLiteral("MS Shell Dlg"), sans);
    QFont::insertSubstitutions(QString::fromUtf8("宋体"), cjk);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), cjk);
    QFont::insertSubstitutions(QString::fromUtf8("微软雅黑"), cjk);
    QFont::insertSubstitutions(QStringLiteral("DejaVu Sans"), {QStringLiteral("WenQuanYi Micro Hei")});
}

// A desktop program asked to end (log-out, Ctrl+C, kill) closes as if its windows were
// closed: the signal only writes a byte into a pipe, and the message loop, reading it,
// posts the quit that ends every running loop.
int quitPipe[2] = {-1, -1};

void OnQuitSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(quitPipe[1], &byte, 1);
    errno = saved;
}

void QuitOnSignals()
{
    if (quitPipe[0] >= 0 || ::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[16];
        while (::read(quitPipe[0], bytes, sizeof bytes) > 0) {
        }
        PostQuitMessage(0);
    });
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

}  // namespace

std::string ChooseWindowPlatform(const WindowEnvironment& env) {
    const auto set = [](const char* value) { return value && *value; };
    if (set(env.qtPlatform)) return {};
    const bool wayland = set(env.waylandDisplay) || (env.sessionType && std::string_view(env.sessionType) == "wayland");
    if (set(env.display) && wayland) return "xcb";
    // Without a display Qt would abort; draw offscreen instead.
    if (!set(env.display) && !set(env.waylandDisplay)) return "offscreen";
    return {};
}

void InitWindowSystem(int argc, char** argv) {
    if (QCoreApplication::instance()) return;
    const std::string platform = ChooseWindowPlatform({std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                                                       std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE")});
    if (!platform.empty()) setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    // A window made native for another program's child window leaves its siblings alone.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    static int storedArgc = 1;
    static char name[] = "talven";
    static char* fallbackArgv[] = {name, nullptr};
    static char** storedArgv = fallbackArgv;
    if (argc > 0 && argv) {
        storedArgc = argc;
        storedArgv = argv;
    }
    if (const std::string plugins = CarriedPluginFolder(); !plugins.empty())
        QCoreApplication::setLibraryPaths({QString::fromStdString(plugins)});
    application = new QApplication(storedArgc, storedArgv);
    QApplication::setQuitOnLastWindowClosed(false);
    SetUpFonts();
    detail::MakeDispatcher();
    detail::InstallInputFilter();
}

namespace detail {
void EnsureApplication() { InitWindowSystem(); }
}  // namespace detail

App::App() { current = this; }

App::~App() {
    if (current == this) current = nullptr;
}

App* App::Current() { return current; }

int App::Run(int argc, char** argv) {
    InitWindowSystem(argc, argv);
    QuitOnSignals();
    if (InitInstance()) {
        MessageLoop loop;
        loop.Run();
    }
    return ExitInstance();
}

}  // namespace plat
