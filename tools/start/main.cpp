// talven-start: the head of a self-contained packed program. It finds the runtime the file
// carries in the user's cache (unpacking it there the first time), then becomes the host
// program, started through the carried loader with the carried libraries, so that nothing
// is taken from the system but the kernel and the X server.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RuntimeCache.h"
#include "TalvenVersion.h"
#include "diag/LogRecord.h"
#include "plat/sys/FileVersion.h"
#include "plat/sys/Folders.h"
#include "plat/sys/PackageOffset.h"
#include "plat/sys/RuntimeLayout.h"

extern char** environ;

namespace layout = plat::runtime;

// A packed program shows the version of the talven it was made with.
TALVEN_FILE_VERSION(TALVEN_VERSION_MAJOR, TALVEN_VERSION_MINOR, TALVEN_VERSION_PATCH, TALVEN_VERSION_TWEAK);

namespace {

// Filled in by the image builder when it puts the runtime behind this program.
__attribute__((section(".talven.rt"), used)) volatile layout::ImageRecord imageRecord = {
    {'T', 'L', 'V', 'R', 'T', '0', '1', '\0'}, 0, 0, 0, 0, {}, {}};

// Exit status of a program that cannot start, as the host's own.
constexpr int kCannotStart = 1;

layout::ImageRecord ReadImageRecord()
{
    layout::ImageRecord record {};
    const volatile unsigned char* from = reinterpret_cast<const volatile unsigned char*>(&imageRecord);
    auto* to = reinterpret_cast<unsigned char*>(&record);
    for (std::size_t i = 0; i < sizeof record; ++i)
        to[i] = from[i];
    record.key[layout::kKeyLength] = '\0';
    return record;
}

// On standard error and in the day's log, where the host's own records go.
void Report(const std::string& message)
{
    std::fprintf(stderr, "talven: %s\n", message.c_str());
    const std::string folder = plat::TempFolder() + Common::kLogFolder;
    plat::CreateFolders(folder);
    const std::string record = Common::FormatRecord(Common::LogTimeStamp(), message) + "\n";
    const int fd = ::open((folder + Common::LogFileName()).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, record.data(), record.size());
        ::close(fd);
    }
}

// Asked to end while the runtime is being unpacked, the program ends as a close would: what
// it was unpacking carries a temporary name, which the next start clears away.
void EndOnQuitSignals()
{
    struct sigaction action {};
    action.sa_handler = [](int) { ::_exit(0); };
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

std::string ReadOwnPath()
{
    std::string path(4096, '\0');
    const ssize_t size = ::readlink("/proc/self/exe", path.data(), path.size());
    if (size <= 0 || static_cast<std::size_t>(size) >= path.size())
        return {};
    path.resize(static_cast<std::size_t>(size));
    return path;
}

}  // namespace

int main(int argc, char** argv)
{
    EndOnQuitSignals();
    const layout::ImageRecord record = ReadImageRecord();
    if (std::memcmp(record.mark, layout::kRecordMark, sizeof record.mark) != 0 || record.size == 0) {
        Report("this start-up program carries no runtime; pack the program again with talven-pack");
        return kCannotStart;
    }
    const std::string program = ReadOwnPath();
    // The running image itself: it opens even when the program's file was replaced meanwhile.
    const int self = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (program.empty() || self < 0) {
        Report(std::string("cannot read the program's own file: ") + std::strerror(errno));
        return kCannotStart;
    }
    const auto cache = RuntimeCacheFolder();
    if (!cache) {
        Report(cache.Error());
        return kCannotStart;
    }
    RuntimeRequest request;
    request.cacheFolder = *cache;
    request.key = record.key;
    request.fileCount = record.fileCount;
    request.archive = {self, record.offset, record.size, record.unpackedSize};
    request.notice = Report;
    const auto runtime = PrepareRuntime(request);
    if (!runtime) {
        Report(runtime.Error());
        return kCannotStart;
    }
    // Left open for the host: the package is read from it even if the file is replaced meanwhile.
    ::fcntl(self, F_SETFD, 0);

    const std::string loader = *runtime + "/" + layout::kLoader;
    const std::string libraries = *runtime + "/" + layout::kLibraryFolder;
    const std::string host = *runtime + "/" + layout::kHost;
    std::vector<const char*> arguments {loader.c_str(), "--argv0", argc > 0 ? argv[0] : program.c_str(),
                                        "--library-path", libraries.c_str(), host.c_str()};
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);

    std::vector<std::string> added {std::string(layout::kRuntimeVariable) + "=" + *runtime,
                                    std::string(layout::kProgramVariable) + "=" + program,
                                    std::string(layout::kProgramHandleVariable) + "=" + std::to_string(self),
                                    std::string(layout::kPackageOffsetVariable) + "=" + std::to_string(plat::PackageOffset())};
    std::vector<const char*> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (!layout::SetsStartVariable(*entry))
            environment.push_back(*entry);
    }
    for (const std::string& entry : added)
        environment.push_back(entry.c_str());
    environment.push_back(nullptr);

    ::execve(loader.c_str(), const_cast<char* const*>(arguments.data()), const_cast<char* const*>(environment.data()));
    const int error = errno;
    Report("cannot start " + host + ": " + std::strerror(error) +
           (error == EACCES ? " (is the cache folder on a file system mounted noexec?)" : ""));
    return kCannotStart;
}
