#pragma once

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

}  // namespace plat
