#pragma once

#include <string>

namespace plat {

// The application object: one per process. Run prepares the window system (one Qt
// application, the skin's font faces mapped to installed fonts), calls InitInstance, runs
// the message loop only when InitInstance returns true, and ends with ExitInstance.
class App {
public:
    App();
    virtual ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    int Run(int argc, char** argv);
    static App* Current();

protected:
    virtual bool InitInstance() { return false; }
    virtual int ExitInstance() { return 0; }
};

// Makes the window system ready without an application object (tests, tools).
void InitWindowSystem(int argc = 0, char** argv = nullptr);

// What the window system is chosen from (the environment's values; nullptr when unset).
struct WindowEnvironment {
    const char* qtPlatform = nullptr;      // QT_QPA_PLATFORM
    const char* display = nullptr;         // DISPLAY
    const char* waylandDisplay = nullptr;  // WAYLAND_DISPLAY
    const char* sessionType = nullptr;     // XDG_SESSION_TYPE
};
// The Qt platform to start with when QT_QPA_PLATFORM does not name one: "xcb" on a Wayland
// session that also has an X server (XWayland), so that another program's window can be
// made a child of ours; "offscreen" without any display; empty to leave it to Qt.
std::string ChooseWindowPlatform(const WindowEnvironment& env);

}  // namespace plat
