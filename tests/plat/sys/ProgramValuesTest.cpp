/*
 * Checks how a program path is split into folder, base name and settings file, and that fixing the
 * program values makes the program's folder the current directory. The table shows that a trailing
 * ".exe" in either case is dropped from the base name and that other dots stay. A name that is
 * only ".exe" keeps it. The settings file is the folder plus the base name plus ".ini".
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "plat/sys/PackageOffset.h"
#include "plat/sys/ProgramValues.h"

namespace {

TEST(ProgramValuesTest, DerivesFolderBaseNameAndSettingsFile)
{
    const struct {
        const char* path;
        const char* folder;
        const char* baseName;
        const char* settingsFile;
    } cases[] = {
        {"/opt/app/talven", "/opt/app/", "talven", "/opt/app/talven.ini"},
        {"/opt/app/tool.beta.exe", "/opt/app/", "tool.beta", "/opt/app/tool.beta.ini"},
        {"/opt/app/TOOL.EXE", "/opt/app/", "TOOL", "/opt/app/TOOL.ini"},
        {"/home/a.b/talven", "/home/a.b/", "talven", "/home/a.b/talven.ini"},
        // Dots are part of a Linux program's name: two versions keep two settings files.
        {"/opt/app/macros.v2", "/opt/app/", "macros.v2", "/opt/app/macros.v2.ini"},
        {"/opt/app/tool.beta", "/opt/app/", "tool.beta", "/opt/app/tool.beta.ini"},
        {"/opt/app/.exe", "/opt/app/", ".exe", "/opt/app/.exe.ini"},
    };
    for (const auto& c : cases) {
        const plat::ProgramValues values = plat::ProgramValuesFor(c.path);
        EXPECT_EQ(values.path, c.path);
        EXPECT_EQ(values.folder, c.folder);
        EXPECT_EQ(values.baseName, c.baseName);
        EXPECT_EQ(values.settingsFile, c.settingsFile);
    }
}

TEST(ProgramValuesTest, FixingMakesTheProgramFolderCurrent)
{
    const auto before = std::filesystem::current_path();
    // Starting from the root means the check can only pass if FixProgramValues itself changed the
    // directory.
    std::filesystem::current_path("/");
    ASSERT_TRUE(plat::FixProgramValues());
    // current_path has no trailing separator while folder ends in one, hence the appended "/".
    EXPECT_EQ(std::filesystem::current_path().string() + "/", plat::Program().folder);
    EXPECT_EQ(plat::Program().path, plat::RunningExecutablePath());
    // Puts the directory back so later tests in the same binary run where they started.
    std::filesystem::current_path(before);
}

TEST(ProgramValuesTest, UnpackedProgramHasNoPackage)
{
    // The test executable is expected to carry no package, so the offset must be 0.
    EXPECT_EQ(plat::PackageOffset(), 0);
}

}  // namespace
