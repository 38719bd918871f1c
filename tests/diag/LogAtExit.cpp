// Writes to the process-wide log from where a program's last records come from: the
// destructor of a static made before the writer, and a thread still writing as main returns.
#include <chrono>
#include <thread>

#include "diag/LogWriter.h"

namespace {

struct LastWords {
    ~LastWords() { Common::WriteError(Common::GetLogWriter(), "%s", "from a static destructor"); }
};

}  // namespace

int main()
{
    // Made before the writer, so the runtime destroys it after the writer's own static.
    static LastWords lastWords;
    Common::WriteError(Common::GetLogWriter(), "%s", "from main");
    std::thread([] {
        for (;;) {
            Common::WriteError(Common::GetLogWriter(), "%s", "from a thread");
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return 0;
}
