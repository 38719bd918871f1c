/*
 * Checks how a process takes over a carried runtime named by TALVEN_RUNTIME, TALVEN_PROGRAM and
 * TALVEN_PACKAGE_OFFSET, and what environment its children get for each ChildEnvironment kind.
 * AdoptCarriedRuntime changes the process itself, so each case runs its checks in a forked child
 * through InChild and gets back the child's complaints as text, where an empty string is a pass.
 * Expect builds that text with one "what; " per failed condition, so a failing case shows every
 * problem at once in its EXPECT_EQ message.
 */
#include "plat/sys/CarriedRuntime.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "plat/sys/Process.h"
#include "plat/sys/ProgramValues.h"
#include "support/ScratchFolder.h"

namespace {

using plat::ChildEnvironment;

// Adopting a runtime changes the process for good, so each case runs in a child of its
// own; the child reports what it found wrong, or nothing.
std::string InChild(const std::function<std::string()>& check)
{
    // The pipe carries the child's report back; the parent reads it until end of file.
    int pipe[2];
    if (::pipe(pipe) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        const std::string wrong = check();
        // _exit skips atexit handlers and static destructors, so the test framework state copied
        // into the child is not finished or flushed as though the child were the parent.
        [[maybe_unused]] const ssize_t written = ::write(pipe[1], wrong.data(), wrong.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string report;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal, such as a crash inside check, fails the case instead of passing
    // with an empty report.
    return WIFEXITED(status) ? report : "the child crashed";
}

// Matches a whole "NAME=value" entry.
bool Has(const std::vector<std::string>& environment, const std::string& entry)
{
    return std::find(environment.begin(), environment.end(), entry) != environment.end();
}

// Matches any entry that begins with "NAME=", whatever its value.
bool HasVariable(const std::vector<std::string>& environment, const std::string& name)
{
    return std::any_of(environment.begin(), environment.end(),
                       [&](const std::string& entry) { return entry.starts_with(name + "="); });
}

// Empty when the condition holds.
std::string Expect(bool condition, const std::string& what)
{
    return condition ? "" : what + "; ";
}

// Without TALVEN_RUNTIME, adopting does nothing: both environments keep the user's LD_LIBRARY_PATH
// and gain no FONTCONFIG_FILE.
TEST(CarriedRuntimeTest, WithoutTheStartUpProgramNothingChanges)
{
    EXPECT_EQ(InChild([] {
                  ::setenv("LD_LIBRARY_PATH", "/user/lib", 1);
                  plat::AdoptCarriedRuntime();
                  std::string wrong = Expect(!plat::CurrentRuntime(), "a runtime adopted");
                  wrong += Expect(plat::CarriedPluginFolder().empty(), "Qt's plug-ins moved");
                  for (const auto kind : {ChildEnvironment::kSystem, ChildEnvironment::kRuntime}) {
                      const auto environment = plat::EnvironmentFor(kind);
                      wrong += Expect(Has(environment, "LD_LIBRARY_PATH=/user/lib"), "the user's library path lost");
                      wrong += Expect(!HasVariable(environment, "FONTCONFIG_FILE"), "fontconfig pointed elsewhere");
                  }
                  return wrong;
              }),
              "");
}

// The user's own LD_LIBRARY_PATH and FONTCONFIG_FILE are set beside the three runtime variables,
// so the case can check which values each kind of child gets.
TEST(CarriedRuntimeTest, TheHostTakesTheRuntimeAndItsChildrenGetTheRightEnvironment)
{
    test::ScratchFolder scratch;
    const std::string output = scratch.Path() + "seen";
    EXPECT_EQ(InChild([&] {
                  ::setenv("LD_LIBRARY_PATH", "/user/lib", 1);
                  ::setenv("FONTCONFIG_FILE", "/user/fonts.conf", 1);
                  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
                  ::setenv("TALVEN_RUNTIME", "/cache/talven/runtime-0123", 1);
                  ::setenv("TALVEN_PROGRAM", "/home/someone/my-macros", 1);
                  ::setenv("TALVEN_PACKAGE_OFFSET", "123456", 1);
                  plat::AdoptCarriedRuntime();
                  const auto& runtime = plat::CurrentRuntime();
                  if (!runtime)
                      return std::string("no runtime adopted");
                  // The folder gains a trailing slash, the offset is read as a number, and the
                  // loader is the folder plus "lib/ld-linux-x86-64.so.2".
                  std::string wrong = Expect(runtime->folder == "/cache/talven/runtime-0123/", "folder " + runtime->folder);
                  wrong += Expect(runtime->program == "/home/someone/my-macros", "program " + runtime->program);
                  wrong += Expect(runtime->packageOffset == 123456, "package offset");
                  wrong += Expect(runtime->Loader() == "/cache/talven/runtime-0123/lib/ld-linux-x86-64.so.2", "loader");
                  // After adopting, the process reports the packaged program's path and takes its
                  // base name as its process name; /proc/self/comm ends with a newline when read.
                  wrong += Expect(plat::RunningExecutablePath() == "/home/someone/my-macros", "the program's path");
                  wrong += Expect(test::ReadFileText("/proc/self/comm") == "my-macros\n", "the process's name");
                  // The runtime variables and GCONV_PATH are removed from the process's own
                  // environment, while FONTCONFIG_FILE now points into the runtime's fonts folder.
                  for (const char* name : {"TALVEN_RUNTIME", "TALVEN_PROGRAM", "TALVEN_PACKAGE_OFFSET", "GCONV_PATH"})
                      wrong += Expect(!std::getenv(name), std::string(name) + " left in the environment");
                  wrong += Expect(std::string(std::getenv("FONTCONFIG_FILE")) ==
                                      "/cache/talven/runtime-0123/fonts/fonts.conf",
                                  "fontconfig not pointed at the runtime");

                  // kSystem gives back the user's values from before adopting, with no runtime
                  // variables.
                  const auto system = plat::EnvironmentFor(ChildEnvironment::kSystem);
                  wrong += Expect(Has(system, "LD_LIBRARY_PATH=/user/lib"), "the user's library path lost");
                  wrong += Expect(Has(system, "FONTCONFIG_FILE=/user/fonts.conf"), "the user's fontconfig lost");
                  wrong += Expect(!HasVariable(system, "TALVEN_RUNTIME"), "the runtime named to the system");
                  // kRuntime replaces LD_LIBRARY_PATH with only the runtime's lib folder, names
                  // the converters and the runtime, and sets DBUS_SESSION_BUS_ADDRESS to
                  // "disabled:", which the kSystem environment does not get.
                  const auto ours = plat::EnvironmentFor(ChildEnvironment::kRuntime);
                  wrong += Expect(Has(ours, "LD_LIBRARY_PATH=/cache/talven/runtime-0123/lib"), "no carried libraries");
                  wrong += Expect(!Has(ours, "LD_LIBRARY_PATH=/user/lib"), "the user's libraries beside ours");
                  wrong += Expect(Has(ours, "GCONV_PATH=/cache/talven/runtime-0123/gconv"), "no carried converters");
                  wrong += Expect(Has(ours, "TALVEN_RUNTIME=/cache/talven/runtime-0123/"), "the runtime not named");
                  wrong += Expect(Has(ours, "DBUS_SESSION_BUS_ADDRESS=disabled:"), "D-Bus may start dbus-launch");
                  wrong += Expect(!HasVariable(system, "DBUS_SESSION_BUS_ADDRESS"), "the system's bus changed");
                  wrong += Expect(plat::CarriedPluginFolder() == "/cache/talven/runtime-0123/plugins", "Qt's plug-ins");

                  // What started programs really get.
                  for (const auto kind : {ChildEnvironment::kSystem, ChildEnvironment::kRuntime}) {
                      // One sh per kind appends its LD_LIBRARY_PATH to the file, so the expected
                      // lines come in the loop's order: system, then runtime.
                      auto child = plat::Process::Spawn(
                          "sh", std::vector<std::string>{"-c", "echo \"$LD_LIBRARY_PATH\" >>" + test::Quoted(output)}, {},
                          kind);
                      wrong += Expect(child && child->Wait() == 0, "sh did not run");
                  }
                  wrong += Expect(test::ReadFileText(output) == "/user/lib\n/cache/talven/runtime-0123/lib\n",
                                  "children saw " + test::ReadFileText(output));
                  return wrong;
              }),
              "");
}

// A program started with kRuntime's environment sees only TALVEN_RUNTIME: it must not adopt a
// runtime itself, yet it must find its plug-ins under that folder.
TEST(CarriedRuntimeTest, AProgramOfOursStartedUnderTheRuntimeFindsItsPlugIns)
{
    EXPECT_EQ(InChild([] {
                  // What the host's kRuntime environment tells the engine.
                  ::setenv("TALVEN_RUNTIME", "/cache/talven/runtime-0123/", 1);
                  std::string wrong = Expect(!plat::CurrentRuntime(), "the engine took itself for the host");
                  return wrong + Expect(plat::CarriedPluginFolder() == "/cache/talven/runtime-0123/plugins",
                                        "plug-ins at " + plat::CarriedPluginFolder());
              }),
              "");
}

}  // namespace
