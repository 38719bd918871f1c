#include "archive/UnzipToFolder.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ArchiveTestSupport.h"
#include "ZipToolArchives.h"

namespace fs = std::filesystem;

namespace {

// What the tools zip: an empty file, a text that deflates, a file in a sub-folder, a Chinese
// name, an executable, a library's link and a link into the sub-folder. Tools that keep no
// links store what the links point to.
void MakeSourceTree(const test::ScratchFolder& scratch)
{
    scratch.Write("source/empty.txt", "");
    scratch.Write("source/big.txt", SampleText(200'000));
    scratch.Write("source/sub/data.txt", "data\n");
    scratch.Write("source/说明.txt", "说明\n");
    const std::string script = scratch.Write("source/run.sh", "#!/bin/sh\necho run\n");
    fs::permissions(script, fs::perms(0755));
    scratch.Write("source/libfoo.so.1", "library\n");
    fs::create_symlink("libfoo.so.1", scratch.Path() + "source/libfoo.so");
    fs::create_symlink("sub/data.txt", scratch.Path() + "source/latest");
}

// The path below `folder` ("/"-terminated), with links taken as they are.
std::string PathBelow(const fs::path& path, const std::string& folder)
{
    return path.string().substr(folder.size());
}

// For each path below `folder`, what unzip and we must agree on: its kind, the executable bit
// of a file, the target of a link.
std::map<std::string, std::string> Shape(const std::string& folder)
{
    std::map<std::string, std::string> shape;
    if (!fs::exists(folder))
        return shape;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        std::string& kind = shape[PathBelow(item.path(), folder)];
        if (item.is_symlink())
            kind = "link to " + fs::read_symlink(item.path()).string();
        else if (item.is_directory())
            kind = "folder";
        else if (item.is_regular_file())
            kind = (item.status().permissions() & fs::perms::owner_exec) != fs::perms::none ? "executable" : "file";
        else
            kind = "something else";
    }
    return shape;
}

void ExpectSameTree(const std::string& expected, const std::string& actual)
{
    EXPECT_EQ(Shape(actual), Shape(expected));
    for (const auto& item : fs::recursive_directory_iterator(expected)) {
        if (item.is_symlink() || !item.is_regular_file())
            continue;
        const std::string relative = PathBelow(item.path(), expected);
        EXPECT_TRUE(test::ReadFileText(actual + relative) == test::ReadFileText(item.path()))
            << relative << " holds other bytes";
    }
}

std::string Listed(const std::vector<UnzipFailure>& failures)
{
    std::string text;
    for (const UnzipFailure& failure : failures)
        text += "\n  \"" + failure.name + "\" (code " + std::to_string(failure.code) + "): " + failure.reason;
    return text;
}

struct TreeCase {
    ToolArchive maker;
    // The tool stores links as links: unzip must have made libfoo.so one.
    bool keepsLinks;

    friend void PrintTo(const TreeCase& c, std::ostream* out) { *out << c.maker.what; }
};

class ZipToolTreeTest : public testing::TestWithParam<TreeCase> {};

TEST_P(ZipToolTreeTest, UnpacksLikeInfoZipUnzip)
{
    for (const char* tool : {GetParam().maker.tool, "unzip"})
        if (!ToolInstalled(tool))
            GTEST_SKIP() << tool << " is not installed (scripts/setup-deps installs it)";
    test::ScratchFolder scratch;
    MakeSourceTree(scratch);
    const std::string zip = scratch.Path() + "made.zip";
    ASSERT_EQ(MakeToolArchive(GetParam().maker, scratch.Path() + "source", zip), "");

    const std::string reference = scratch.Path() + "unzip/";
    ASSERT_EQ(test::Run("LC_ALL=C.UTF-8 unzip -q -d " + test::Quoted(reference) + " " + test::Quoted(zip)), 0);
    ASSERT_EQ(Shape(reference)["run.sh"], "executable") << "the tool stored no executable mode";
    if (GetParam().keepsLinks) {
        ASSERT_TRUE(fs::is_symlink(reference + "libfoo.so")) << "the tool stored no link";
    }

    const std::string ours = scratch.Path() + "ours/";
    const auto failures = UnzipToFolder(zip, ours, "");
    EXPECT_TRUE(failures.empty()) << Listed(failures);
    ExpectSameTree(reference, ours);
}

// A Python zipfile writer: "stored" or "deflated" into the file; "zip64" forces zip64 headers
// on every file; "streamed" writes through a stream that cannot seek, which makes zipfile
// put a data descriptor behind every entry.
constexpr const char* kPythonZipper = R"(import io, os, sys, zipfile
class Unseekable(io.RawIOBase):
    def __init__(self, file): self.file = file
    def writable(self): return True
    def write(self, data): return self.file.write(data)
modes = sys.argv[1:]
out = open(os.environ['ARCHIVE'], 'wb')
method = zipfile.ZIP_STORED if 'stored' in modes else zipfile.ZIP_DEFLATED
with zipfile.ZipFile(Unseekable(out) if 'streamed' in modes else out, 'w', method) as z:
    for folder, folders, files in os.walk('.'):
        for name in sorted(folders + files):
            path = os.path.join(folder, name)
            info = zipfile.ZipInfo.from_file(path)
            if info.is_dir():
                z.write(path)
                continue
            info.compress_type = method
            with open(path, 'rb') as source, z.open(info, 'w', force_zip64='zip64' in modes) as entry:
                entry.write(source.read())
)";

std::string PythonZipper(const std::string& modes)
{
    return "python3 -c " + test::Quoted(kPythonZipper) + " " + modes;
}

constexpr const char* kSevenZip = "7zz a -tzip -bd -bso0 -bsp0 ";

INSTANTIATE_TEST_SUITE_P(
    Tools, ZipToolTreeTest,
    testing::Values(
        TreeCase {{"Info-ZIP stored", "zip", "zip -qr0 \"$ARCHIVE\" ."}, false},
        TreeCase {{"Info-ZIP deflated", "zip", "zip -qr \"$ARCHIVE\" ."}, false},
        TreeCase {{"Info-ZIP with links", "zip", "zip -qry \"$ARCHIVE\" ."}, true},
        TreeCase {{"Info-ZIP zip64", "zip", "zip -qry -fz \"$ARCHIVE\" ."}, true},
        // Written to a pipe: data descriptors. (Streamed with -fz it gives zip64 ones, which
        // Debian's unzip refuses as overlapping; Python's streamed zip64 stands in for it.)
        TreeCase {{"Info-ZIP streamed", "zip", "zip -qr - . | cat >\"$ARCHIVE\""}, false},
        TreeCase {{"7-Zip deflated", "7zz", std::string(kSevenZip) + "\"$ARCHIVE\" ."}, false},
        TreeCase {{"7-Zip stored", "7zz", std::string(kSevenZip) + "-mx=0 \"$ARCHIVE\" ."}, false},
        TreeCase {{"7-Zip with links", "7zz", std::string(kSevenZip) + "-snl \"$ARCHIVE\" ."}, true},
        // bsdtar keeps links, names entries "./...", and gives stored entries data descriptors.
        TreeCase {{"bsdtar deflated", "bsdtar", "bsdtar --format zip -cf \"$ARCHIVE\" ."}, true},
        TreeCase {{"bsdtar stored", "bsdtar", "bsdtar --format zip --options zip:compression=store -cf \"$ARCHIVE\" ."},
                  true},
        TreeCase {{"Python stored", "python3", PythonZipper("stored")}, false},
        TreeCase {{"Python deflated", "python3", PythonZipper("deflated")}, false},
        TreeCase {{"Python zip64", "python3", PythonZipper("zip64")}, false},
        TreeCase {{"Python streamed", "python3", PythonZipper("streamed")}, false},
        TreeCase {{"Python streamed zip64", "python3", PythonZipper("streamed zip64")}, false}),
    [](const auto& info) { return TestNameOf(info.param.maker.what); });

struct StoredName {
    std::string bytes;
    unsigned long flags;
};

// The names as the central directory stores them, with their general-purpose flags.
std::vector<StoredName> StoredNames(const std::string& zip)
{
    std::vector<StoredName> names;
    unzFile file = unzOpen64(zip.c_str());
    if (!file)
        return names;
    for (int at = unzGoToFirstFile(file); at == UNZ_OK; at = unzGoToNextFile(file)) {
        unz_file_info64 info {};
        char name[1024] = {};
        if (unzGetCurrentFileInfo64(file, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) == UNZ_OK)
            names.push_back({name, info.flag});
    }
    unzClose(file);
    return names;
}

TEST(ZipToolNamesTest, GbkNamesAreDecodedAndUndecodableOnesSkipped)
{
    if (!ToolInstalled("zip"))
        GTEST_SKIP() << "zip is not installed (scripts/setup-deps installs it)";
    test::ScratchFolder scratch;
    // As a zip made on Chinese Windows names them: 说明.txt and 数据/说明.txt in GBK.
    const std::string gbkFile = "\xCB\xB5\xC3\xF7.txt";
    const std::string gbkFolder = "\xCA\xFD\xBE\xDD";
    scratch.Write("source/" + gbkFile, "top");
    scratch.Write("source/" + gbkFolder + "/" + gbkFile, "below");
    // Neither UTF-8 nor GBK: 0xFF leads no GBK character, and 0x81 at the end has no second byte.
    scratch.Write("source/bad\xFF.txt", "bad");
    scratch.Write("source/lone\x81", "lone");
    const std::string zip = scratch.Path() + "gbk.zip";
    ASSERT_EQ(MakeToolArchive({"Info-ZIP", "zip", "zip -qr \"$ARCHIVE\" ."}, scratch.Path() + "source", zip), "");

    const auto stored = StoredNames(zip);
    ASSERT_EQ(stored.size(), 5u);
    for (const StoredName& name : stored)
        EXPECT_EQ(name.flags & 0x800, 0u) << name.bytes << ": zip set the UTF-8 flag";
    EXPECT_TRUE(std::any_of(stored.begin(), stored.end(),
                            [&](const StoredName& name) { return name.bytes == gbkFolder + "/" + gbkFile; }))
        << "zip did not store the GBK bytes as they are";

    const std::string out = scratch.Path() + "out/";
    const auto failures = UnzipToFolder(zip, out, "");
    EXPECT_EQ(Shape(out), (std::map<std::string, std::string> {
                              {"说明.txt", "file"}, {"数据", "folder"}, {"数据/说明.txt", "file"}}));
    EXPECT_EQ(test::ReadFileText(out + "说明.txt"), "top");
    EXPECT_EQ(test::ReadFileText(out + "数据/说明.txt"), "below");
    ASSERT_EQ(failures.size(), 2u) << Listed(failures);
    for (const char* stem : {"bad", "lone"}) {
        EXPECT_TRUE(std::any_of(failures.begin(), failures.end(), [stem](const UnzipFailure& failure) {
            return !failure.reason.empty() && (failure.name + failure.reason).find(stem) != std::string::npos;
        })) << "no failure with a reason names the entry " << stem << Listed(failures);
    }
}

class RefusedArchiveTest : public testing::TestWithParam<RefusedArchive> {};

TEST_P(RefusedArchiveTest, EntryIsSkippedWithItsCause)
{
    const RefusedArchive& archive = GetParam();
    if (!ToolInstalled(archive.maker.tool))
        GTEST_SKIP() << archive.maker.tool << " is not installed (scripts/setup-deps installs it)";
    test::ScratchFolder scratch;
    const std::string zip = scratch.Path() + "refused.zip";
    ASSERT_EQ(MakeToolArchive(archive.maker, WriteRefusedArchiveSources(scratch), zip), "");

    const std::string out = scratch.Path() + "out/";
    const auto failures = UnzipToFolder(zip, out, "");
    ASSERT_EQ(failures.size(), 1u) << Listed(failures);
    EXPECT_EQ(failures[0].name, archive.entry);
    for (const std::string& word : archive.named)
        EXPECT_NE(failures[0].reason.find(word), std::string::npos)
            << "no \"" << word << "\" in: " << failures[0].reason;
    EXPECT_EQ(Shape(out), (std::map<std::string, std::string> {})) << "something was written for the entry";
}

INSTANTIATE_TEST_SUITE_P(Methods, RefusedArchiveTest, testing::ValuesIn(RefusedArchives()),
                         [](const auto& info) { return TestNameOf(info.param.maker.what); });

}  // namespace
