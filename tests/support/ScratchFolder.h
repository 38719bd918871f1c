/*
 * Test helpers for files and shell commands: a private temporary folder made with mkdtemp and
 * removed with all its contents, plus whole-file reading, running a shell command and quoting text
 * for the shell.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace test {

// A private folder for one test, removed with everything in it when the test ends.
class ScratchFolder {
public:
    ScratchFolder()
    {
        // mkdtemp replaces the XXXXXX in place, so pattern then names the folder it created.
        std::string pattern = (std::filesystem::temp_directory_path() / "talven-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a scratch folder");
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        // Owner permissions are restored first, so remove_all can empty a top folder a test made
        // read-only; errors are ignored so the destructor never throws.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder with a trailing "/".
    std::string Path() const { return path_.string() + "/"; }
    // A sub-folder, created; with a trailing "/".
    std::string Folder(const std::string& name) const
    {
        std::filesystem::create_directories(path_ / name);
        return (path_ / name).string() + "/";
    }
    std::string Write(const std::string& name, const std::string& content) const
    {
        const auto file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream overwrites the file and closes at the end of the statement.
        std::ofstream(file, std::ios::binary) << content;
        return file.string();
    }

private:
    std::filesystem::path path_;
};

inline std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a shell command; returns its exit status.
inline int Run(const std::string& command)
{
    const int status = std::system(command.c_str());
    // A command ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace test
