/*
 * Tests PrepareRuntime and CheckRuntime against real files. Each test builds a ustar archive with
 * Tar, compresses it with Zstd, and writes it behind four bytes of "HEAD" into a program file
 * whose descriptor a RuntimeRequest carries. PrepareRuntime either finds the unpacked
 * runtime-<key> folder in the cache folder or unpacks it there, and it reports through the notice
 * callback when it replaces a runtime it cannot use. The tests damage runtimes, cache folders and
 * archives, start four programs at once, block the cache with a file and fill a tiny disk, and
 * each time they check what the cache folder holds afterwards.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "RuntimeCache.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// One archive member; data stays empty for folders and links, and its length becomes the header's
// size field.
struct TarEntry {
    std::string name;
    char type = '0';  // '0' file, '5' folder, '2' link
    std::string data;
};

// Writes value as zero-padded octal digits in all but the last byte of the field, and snprintf
// sets that byte to NUL; 70000 in the 12-byte size field becomes 00000210560 and a NUL.
void Octal(char* field, std::size_t length, std::uint64_t value)
{
    std::snprintf(field, length, "%0*llo", static_cast<int>(length - 1), static_cast<unsigned long long>(value));
}

// A ustar archive as tar and Python's tarfile write it.
std::string Tar(const std::vector<TarEntry>& entries)
{
    std::string archive;
    for (const TarEntry& entry : entries) {
        // Each member gets a 512-byte header: the name at 0, mode at 100, owner and group at 108
        // and 116, size at 124, time at 136, checksum at 148, type at 156, and the ustar magic and
        // version at 257 and 263. Names longer than 100 bytes are cut to 100.
        char header[512] = {};
        std::memcpy(header, entry.name.data(), std::min<std::size_t>(entry.name.size(), 100));
        // Folders get 0755 and everything else gets 0644.
        Octal(header + 100, 8, entry.type == '5' ? 0755 : 0644);
        Octal(header + 108, 8, 0);
        Octal(header + 116, 8, 0);
        Octal(header + 124, 12, entry.data.size());
        Octal(header + 136, 12, 0);
        header[156] = entry.type;
        std::memcpy(header + 257, "ustar", 6);
        std::memcpy(header + 263, "00", 2);
        // The checksum is the byte sum of the header with its own field counted as eight spaces,
        // then written as six octal digits and a NUL, so the eighth byte stays a space.
        std::memset(header + 148, ' ', 8);
        unsigned sum = 0;
        for (unsigned char c : header)
            sum += c;
        Octal(header + 148, 7, sum);
        archive.append(header, sizeof header);
        archive += entry.data;
        // Pads the data to the next 512-byte boundary: 70000 bytes end 368 bytes into a block, so
        // 144 zero bytes follow, and empty data gets no padding.
        archive.append((512 - entry.data.size() % 512) % 512, '\0');
    }
    // Two zero blocks mark the end of the archive.
    return archive + std::string(1024, '\0');
}

// With the content checksum, as the image builder writes it.
std::string Zstd(const std::string& data)
{
    ZSTD_CCtx* context = ZSTD_createCCtx();
    // The content checksum in the frame makes a changed content byte fail decompression instead of
    // unpacking without notice.
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
    // Sized for the worst case by ZSTD_compressBound, then cut to the length that ZSTD_compress2
    // reports.
    std::string out(ZSTD_compressBound(data.size()), '\0');
    out.resize(ZSTD_compress2(context, out.data(), out.size(), data.data(), data.size()));
    ZSTD_freeCCtx(context);
    return out;
}

// Four files and one folder; bin and fonts appear only as parents of files, so unpacking has to
// create them.
const std::vector<TarEntry> kRuntime = {
    {"lib", '5', ""},
    {"lib/libone.so.1", '0', std::string(70000, 'a')},
    {"lib/ld-linux-x86-64.so.2", '0', "loader"},
    {"bin/talven", '0', "host"},
    {"fonts/fonts.conf", '0', ""},
};
// File data in kRuntime: 70000 bytes for the library, 6 for "loader", 4 for "host" and none for
// fonts.conf; the lib folder adds nothing.
constexpr std::uint64_t kRuntimeBytes = 70000 + 6 + 4;

class RuntimeCacheTest : public ::testing::Test {
protected:
    // A program file: some bytes of its own, then the compressed archive.
    RuntimeRequest Request(const std::string& compressed, std::uint64_t fileCount = 4,
                           std::uint64_t unpackedSize = kRuntimeBytes, const std::string& cache = {})
    {
        // programs_ gives each program file its own name, so several requests in one test read
        // separate files.
        const std::string program = scratch_.Write("program" + std::to_string(programs_++), "HEAD" + compressed);
        const int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
        // The request holds only the descriptor number, so the file stays open in fds_ until the
        // destructor closes it.
        fds_.push_back(fd);
        RuntimeRequest request;
        // Without a cache given, all requests in a test share scratch cache/talven, so a later
        // request finds the runtime an earlier one left.
        request.cacheFolder = cache.empty() ? scratch_.Path() + "cache/talven" : cache;
        // A fixed key, so the runtime folder is always runtime-0123456789abcdef.
        request.key = "0123456789abcdef";
        request.fileCount = fileCount;
        // The archive starts 4 bytes in, after "HEAD", and runs for the compressed length;
        // fileCount and unpackedSize are the records the unpacking is checked against.
        request.archive = {fd, 4, compressed.size(), unpackedSize};
        request.notice = [this](const std::string& text) {
            // Locked because ProgramsStartingTogetherFindOneWholeRuntime calls PrepareRuntime from
            // four threads at once.
            std::lock_guard lock(mutex_);
            notices_.push_back(text);
        };
        return request;
    }

    ~RuntimeCacheTest() override
    {
        for (int fd : fds_)
            ::close(fd);
    }

    // Names in the cache folder other than the lock.
    std::vector<std::string> CacheContents(const std::string& cache) const
    {
        std::vector<std::string> names;
        // With an error code, an absent cache folder gives an empty list instead of throwing.
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(cache, ignored)) {
            if (entry.path().filename() != "runtime.lock")
                names.push_back(entry.path().filename().string());
        }
        // Sorted, so the result compares equal to the literal vectors whatever order the directory
        // lists its entries in.
        std::sort(names.begin(), names.end());
        return names;
    }

    test::ScratchFolder scratch_;
    std::vector<int> fds_;
    int programs_ = 0;
    std::mutex mutex_;
    std::vector<std::string> notices_;
};

TEST_F(RuntimeCacheTest, UnpacksOnceAndFindsTheRuntimeWholeAfterwards)
{
    const RuntimeRequest request = Request(Zstd(Tar(kRuntime)));
    const auto folder = PrepareRuntime(request);
    ASSERT_TRUE(folder) << folder.Error();
    EXPECT_EQ(*folder, request.cacheFolder + "/runtime-0123456789abcdef");
    EXPECT_EQ(test::ReadFileText(*folder + "/lib/libone.so.1"), std::string(70000, 'a'));
    EXPECT_EQ(test::ReadFileText(*folder + "/bin/talven"), "host");
    EXPECT_TRUE(fs::is_regular_file(*folder + "/fonts/fonts.conf"));
    EXPECT_TRUE(CheckRuntime(*folder, 4));
    // Only the runtime folder remains, so nothing used while unpacking is left beside it.
    EXPECT_EQ(CacheContents(request.cacheFolder), std::vector<std::string>{"runtime-0123456789abcdef"});

    struct stat before {};
    ASSERT_EQ(::stat((*folder + "/bin/talven").c_str(), &before), 0);
    // The second call has to find the runtime rather than unpack it, and the inode comparison
    // below shows that the host file was not replaced.
    ASSERT_TRUE(PrepareRuntime(request));
    struct stat after {};
    ASSERT_EQ(::stat((*folder + "/bin/talven").c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino) << "a whole runtime is used as it is";
    // No notice, because nothing was found unusable.
    EXPECT_TRUE(notices_.empty());
}

TEST_F(RuntimeCacheTest, ARuntimeThatCannotBeUsedIsNamedNeverRunAndUnpackedAgain)
{
    constexpr const char* kDamaged = "is damaged";
    // Whole as far as its manifest goes: only whose it is, or who may change it, tells it
    // from the user's own.
    constexpr const char* kNotOwn = "is not the user's own";
    using Harm = std::function<bool(const std::string& folder, const std::string& elsewhere)>;
    // Wraps a change that any user can make into a Harm that always reports the change was made.
    const auto damage = [](std::function<void(const std::string&)> change) -> Harm {
        return [change](const std::string& f, const std::string&) {
            change(f);
            return true;
        };
    };
    const struct {
        const char* what;
        Harm harm;  // false when this user cannot do it
        const char* kind;
        const char* named;
    } cases[] = {
        {"a truncated library", damage([](const std::string& f) { fs::resize_file(f + "/lib/libone.so.1", 1000); }),
         kDamaged, "libone.so.1 holds 1000 bytes, not 70000"},
        {"a missing file", damage([](const std::string& f) { fs::remove(f + "/bin/talven"); }), kDamaged,
         "bin/talven is missing"},
        {"a manifest cut short",
         damage([](const std::string& f) {
             const std::string text = test::ReadFileText(f + "/runtime.list");
             // Keeps the manifest only up to its "end" line; if "end" were absent, find would give
             // npos and the whole text would stay.
             std::ofstream(f + "/runtime.list", std::ios::trunc) << text.substr(0, text.find("end"));
         }),
         kDamaged, "cut short"},
        {"no manifest (an unpacking cut off)", damage([](const std::string& f) { fs::remove(f + "/runtime.list"); }),
         kDamaged, "runtime.list is missing"},
        {"a link to a runtime elsewhere",
         [](const std::string& f, const std::string& elsewhere) {
             // Moves the real runtime aside and puts a link to it in its place, so the runtime
             // behind the link is still whole.
             fs::rename(f, elsewhere);
             fs::create_directory_symlink(elsewhere, f);
             return true;
         },
         kNotOwn, "is a link"},
        {"a runtime others may write to",
         [](const std::string& f, const std::string&) { return ::chmod(f.c_str(), 0777) == 0; }, kNotOwn,
         "may be written by others"},
        {"another user's runtime",
         [](const std::string& f, const std::string&) {
             // Giving the folder to euid + 1 needs root; for other users chown fails and the case
             // is skipped.
             return ::chown(f.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) == 0;
         },
         kNotOwn, "belongs to another user"},
    };
    // All cases share one cache folder and one key, so each case starts from the runtime the
    // previous case left, repaired or untouched.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notices_.clear();
        const RuntimeRequest request = Request(Zstd(Tar(kRuntime)));
        const auto folder = PrepareRuntime(request);
        ASSERT_TRUE(folder) << folder.Error();
        // Request has just raised programs_, so each case gets its own elsewhere folder.
        const std::string elsewhere = scratch_.Path() + "elsewhere-" + std::to_string(programs_);
        if (!c.harm(*folder, elsewhere)) {
            std::printf("skipped: %s cannot be made by this user\n", c.what);
            continue;
        }
        // The second call has to replace the unusable runtime and still succeed.
        ASSERT_TRUE(PrepareRuntime(request));
        struct stat info {};
        // lstat rather than stat, so a link left at the runtime's path fails the folder check
        // instead of being followed.
        ASSERT_EQ(::lstat(folder->c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_uid, ::geteuid());
        // No write bits for group or others.
        EXPECT_EQ(info.st_mode & 022, 0u);
        EXPECT_TRUE(CheckRuntime(*folder, 4));
        // Exactly one notice, which names both the kind of refusal and its detail.
        ASSERT_EQ(notices_.size(), 1u);
        EXPECT_NE(notices_[0].find(c.kind), std::string::npos) << notices_[0];
        EXPECT_NE(notices_[0].find(c.named), std::string::npos) << notices_[0];
        // The unusable runtime is not kept beside the new one.
        EXPECT_EQ(CacheContents(request.cacheFolder), std::vector<std::string>{"runtime-0123456789abcdef"});
        if (fs::exists(elsewhere)) {
            EXPECT_TRUE(CheckRuntime(elsewhere, 4)) << "nothing is written or removed through the link";
        }
    }
}

TEST_F(RuntimeCacheTest, ACacheFolderThatIsNotTheUsersOwnIsRefusedAndOneOpenToOthersIsClosed)
{
    // The target of the link case; it has to stay empty.
    const std::string other = scratch_.Folder("other");
    const struct {
        const char* what;
        std::function<bool(const std::string& cache)> plant;
        const char* refusal;  // empty: the cache is used, made private
    } cases[] = {
        {"a link", [&](const std::string& cache) { fs::create_directory_symlink(other, cache); return true; },
         "is a link"},
        {"another user's",
         [](const std::string& cache) {
             fs::create_directories(cache);
             return ::chown(cache.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) == 0;
         },
         "belongs to another user"},
        {"the user's, open to others",
         [](const std::string& cache) {
             fs::create_directories(cache);
             return ::chmod(cache.c_str(), 0777) == 0;
         },
         ""},
    };
    // A fresh cache path for each case, cache-0/talven, cache-1/talven and so on, so no case sees
    // another case's cache.
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cache = scratch_.Path() + "cache-" + std::to_string(round++) + "/talven";
        // Only the parent is made here; each plant then makes or links the talven folder itself.
        fs::create_directories(fs::path(cache).parent_path());
        if (!c.plant(cache)) {
            std::printf("skipped: %s cannot be made by this user\n", c.what);
            continue;
        }
        const auto folder = PrepareRuntime(Request(Zstd(Tar(kRuntime)), 4, kRuntimeBytes, cache));
        // refusal is empty only for the cache that should be used, so its first character decides
        // the branch.
        if (*c.refusal) {
            ASSERT_FALSE(folder);
            // The message names the cache path followed by the refusal.
            EXPECT_NE(folder.Error().find("cannot use the runtime cache: " + cache + " " + c.refusal), std::string::npos)
                << folder.Error();
            continue;
        }
        ASSERT_TRUE(folder) << folder.Error();
        // A cache folder open to others is kept, but narrowed to owner_all (0700).
        EXPECT_EQ(fs::status(cache).permissions(), fs::perms::owner_all);
    }
    EXPECT_TRUE(fs::is_empty(other)) << "nothing unpacked through the link";
}

TEST_F(RuntimeCacheTest, RuntimesOfOtherVersionsUnusedForAMonthGoWhenANewOneIsUnpacked)
{
    const RuntimeRequest request = Request(Zstd(Tar(kRuntime)));
    const std::string cache = request.cacheFolder + "/";
    // 40 days back, past the month after which an unused runtime of another key may be removed.
    const auto monthsAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 40);
    for (const char* name : {"runtime-old", "runtime-recent", "runtime-old-but-used"}) {
        fs::create_directories(cache + name + "/lib");
        // A minimal runtime whose manifest is only the line "end 0", matched below by fileCount 0.
        std::ofstream(cache + name + "/runtime.list") << "end 0\n";
        // runtime-recent keeps its fresh time, and the other two are dated back.
        if (std::string(name) != "runtime-recent")
            fs::last_write_time(cache + name + "/runtime.list", monthsAgo);
    }
    // A start from a runtime marks it as used.
    RuntimeRequest oldButUsed = request;
    oldButUsed.key = "old-but-used";
    oldButUsed.fileCount = 0;
    // Using runtime-old-but-used brings its manifest's time forward, and that keeps it through the
    // cleanup.
    ASSERT_TRUE(PrepareRuntime(oldButUsed));
    EXPECT_GT(fs::last_write_time(cache + "runtime-old-but-used/runtime.list"), monthsAgo);

    // Unpacking the new runtime removes runtime-old, which is both of another key and unused for
    // 40 days.
    ASSERT_TRUE(PrepareRuntime(request));
    EXPECT_EQ(CacheContents(request.cacheFolder),
              (std::vector<std::string>{"runtime-0123456789abcdef", "runtime-old-but-used", "runtime-recent"}));
}

TEST_F(RuntimeCacheTest, ADamagedProgramIsRefusedAndLeavesNothingInTheCache)
{
    // The whole compressed runtime; some cases below cut it or record its sizes wrongly.
    const std::string whole = Zstd(Tar(kRuntime));
    std::vector<TarEntry> withLink = kRuntime;
    withLink.push_back({"lib/libtwo.so", '2', ""});
    std::vector<TarEntry> climbing = kRuntime;
    // Read from the folder it is unpacked in, this name climbs two levels up and out.
    climbing.push_back({"lib/../../outside", '0', "x"});
    std::vector<TarEntry> absolute = kRuntime;
    absolute.push_back({"/tmp/outside", '0', "x"});
    // In each case the records agree with what the archive holds, apart from the fault under test:
    // the added link counts as a fifth file, and each added one-byte file raises both records by
    // one.
    const struct {
        const char* what;
        std::string compressed;
        std::uint64_t fileCount;
        std::uint64_t unpackedSize;
        const char* reason;
    } cases[] = {
        {"cut short", whole.substr(0, whole.size() / 2), 4, kRuntimeBytes, "cut short"},
        {"not compressed", Tar(kRuntime), 4, kRuntimeBytes, "does not decompress"},
        {"a bit flipped", [&] {
             std::string bytes = whole;
             // Flips one bit (0x40) in the middle byte of the compressed stream and leaves its
             // length unchanged.
             bytes[bytes.size() / 2] ^= 0x40;
             return bytes;
         }(), 4, kRuntimeBytes, "damaged"},
        {"a link", Zstd(Tar(withLink)), 5, kRuntimeBytes, "neither a file nor a folder"},
        {"a name with ..", Zstd(Tar(climbing)), 5, kRuntimeBytes + 1, "unusable name"},
        {"an absolute name", Zstd(Tar(absolute)), 5, kRuntimeBytes + 1, "unusable name"},
        {"more bytes than recorded", whole, 4, kRuntimeBytes - 1, "larger than the runtime's record"},
        {"fewer files than recorded", whole, 5, kRuntimeBytes, "holds 4 files, not 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RuntimeRequest request = Request(c.compressed, c.fileCount, c.unpackedSize);
        const auto folder = PrepareRuntime(request);
        ASSERT_FALSE(folder);
        // Every refusal names the program as damaged and also gives the reason.
        EXPECT_NE(folder.Error().find("the program is damaged"), std::string::npos) << folder.Error();
        EXPECT_NE(folder.Error().find(c.reason), std::string::npos) << folder.Error();
        // Nothing stays in the cache, not even a partial runtime; the lock is left out of the
        // listing.
        EXPECT_EQ(CacheContents(request.cacheFolder), std::vector<std::string>{});
    }
    // Neither the absolute name nor the climbing one wrote a file outside the cache folder.
    EXPECT_FALSE(fs::exists("/tmp/outside"));
    EXPECT_FALSE(fs::exists(scratch_.Path() + "cache/outside"));
}

TEST_F(RuntimeCacheTest, ProgramsStartingTogetherFindOneWholeRuntime)
{
    const std::string compressed = Zstd(Tar(kRuntime));
    // Four program files with the same bytes, sharing one cache folder and one key.
    std::vector<RuntimeRequest> requests;
    for (int i = 0; i < 4; ++i)
        requests.push_back(Request(compressed));
    std::vector<std::string> seen(requests.size());
    {
        // The jthreads join when this block ends, so seen is complete before it is read.
        std::vector<std::jthread> starts;
        for (std::size_t i = 0; i < requests.size(); ++i) {
            starts.emplace_back([&, i] {
                // Each thread writes only seen[i], so seen needs no lock.
                const auto folder = PrepareRuntime(requests[i]);
                // What a program meets is whole the moment it has it.
                seen[i] = !folder ? folder.Error() : CheckRuntime(*folder, 4) ? *folder : "half a runtime";
            });
        }
    }
    // A thread that met an error or half a runtime would have left that text here instead of the
    // folder.
    for (const std::string& folder : seen)
        EXPECT_EQ(folder, requests[0].cacheFolder + "/runtime-0123456789abcdef");
    EXPECT_EQ(CacheContents(requests[0].cacheFolder), std::vector<std::string>{"runtime-0123456789abcdef"});
    // No notices, because no thread found another thread's runtime unusable.
    EXPECT_TRUE(notices_.empty());
}

TEST_F(RuntimeCacheTest, ACacheThatCannotBeWrittenIsNamedAndARetryWorksOnceItCan)
{
    // A file where a folder must go stops root as well as anyone else.
    scratch_.Write("blocked", "not a folder");
    // The cache lies under a regular file, so creating the folder fails for any user.
    const std::string cache = scratch_.Path() + "blocked/talven";
    const RuntimeRequest blocked = Request(Zstd(Tar(kRuntime)), 4, kRuntimeBytes, cache);
    const auto folder = PrepareRuntime(blocked);
    ASSERT_FALSE(folder);
    // The error names the first path that cannot be created, which is the file itself.
    EXPECT_NE(folder.Error().find("cannot unpack the runtime: cannot create " + scratch_.Path() + "blocked"),
              std::string::npos)
        << folder.Error();

    // The same request, with its descriptor still open, succeeds once the file is gone, so a
    // failed attempt leaves nothing that blocks a retry.
    fs::remove(scratch_.Path() + "blocked");
    const auto retried = PrepareRuntime(blocked);
    ASSERT_TRUE(retried) << retried.Error();
    EXPECT_TRUE(CheckRuntime(*retried, 4));
}

TEST_F(RuntimeCacheTest, AFullDiskIsNamedAndLeavesNothingBehind)
{
    // A small file system of our own: root only, in a mount namespace of this test process.
    const std::string small = scratch_.Folder("small");
    // A mount namespace of its own keeps the tmpfs inside this process, and making / private first
    // stops the mount from propagating back. The 32k limit is smaller than the 70000-byte library
    // alone, so unpacking runs out of room.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=32k") != 0)
        GTEST_SKIP() << "needs the right to mount a small file system (root): " << std::strerror(errno);
    // Request runs after the mount, but the program file stays in the scratch folder; only the
    // cache is on the small file system.
    const RuntimeRequest request = Request(Zstd(Tar(kRuntime)), 4, kRuntimeBytes, small + "talven");
    const auto folder = PrepareRuntime(request);
    ASSERT_FALSE(folder);
    // The error carries strerror's text for ENOSPC.
    EXPECT_NE(folder.Error().find("No space left on device"), std::string::npos) << folder.Error();
    // A failed unpack removes what it had written.
    EXPECT_EQ(CacheContents(small + "talven"), std::vector<std::string>{});
    ::umount(small.c_str());
}

}  // namespace
