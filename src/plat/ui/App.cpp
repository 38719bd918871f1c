#include "plat/ui/App.h"

#include <QApplication>
#include <QFont>
#include <QSocketNotifier>

#include <cstdlib>
#include <string_view>
#include <unistd.h>

#include "plat/sys/CarriedRuntime.h"
#include "plat/sys/QuitRequest.h"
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

// A quit signal ends every running loop, as if the windows were closed: the loops learn
// of it through the request's pipe.
void QuitOnSignals()
{
    static QSocketNotifier* notifier = nullptr;
    CatchQuitSignals();
    const int descriptor = QuitRequestDescriptor();
    if (notifier || descriptor < 0)
        return;
    notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, [descriptor] {
        char bytes[16];
        while (::read(descriptor, bytes, sizeof bytes) > 0) {
        }
        PostQuitMessage(0);
    });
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
    detail::InstallAccessibility();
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
    if (QuitRequested()) PostQuitMessage(0);
    if (InitInstance()) {
        MessageLoop loop;
        loop.Run();
    }
    return ExitInstance();
}

}  // namespace plat
