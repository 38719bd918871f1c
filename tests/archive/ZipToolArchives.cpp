/*
 * Builds zips at test time with external tools through the shell. The helpers check whether a tool
 * is installed, run a maker command with $ARCHIVE set and its output logged, list the archives
 * whose one entry the extractor must refuse with the words its reason must contain, write the
 * files those archives are made from, and turn case descriptions into test names.
 */
#include "ZipToolArchives.h"

#include <cctype>
#include <filesystem>
#include <random>

#include "ArchiveTestSupport.h"

namespace fs = std::filesystem;

bool ToolInstalled(const std::string& tool)
{
    // command -v exits with 0 only when the name is found, and its output is discarded.
    return test::Run("command -v " + test::Quoted(tool) + " >/dev/null 2>&1") == 0;
}

std::string MakeToolArchive(const ToolArchive& archive, const std::string& sourceFolder, const std::string& zipPath)
{
    const std::string log = zipPath + ".log";
    // The braces send the output of the whole command, pipes included, to the log.
    const int status = test::Run("cd " + test::Quoted(sourceFolder) + " && export ARCHIVE=" + test::Quoted(zipPath) +
                                 " LC_ALL=C.UTF-8 && { " + archive.command + "; } >" + test::Quoted(log) + " 2>&1");
    std::error_code missing;
    const auto size = fs::file_size(zipPath, missing);
    // Success needs exit status 0 and a non-empty archive file. Otherwise the command, its status
    // and its log come back as a non-empty text.
    if (status == 0 && !missing && size > 0)
        return {};
    return archive.command + " (exit status " + std::to_string(status) + "): " + test::ReadFileText(log);
}

namespace {

// Python's zipfile writing `file` as the one entry, with `method` (a zipfile constant).
std::string PythonZip(const std::string& method, const std::string& file)
{
    return "python3 -c " + test::Quoted("import os, zipfile\n"
                                        "with zipfile.ZipFile(os.environ['ARCHIVE'], 'w', zipfile." +
                                        method + ") as z:\n    z.write('" + file + "')\n");
}

}  // namespace

std::vector<RefusedArchive> RefusedArchives()
{
    const std::string sevenZip = "7zz a -tzip -bd -bso0 -bsp0 ";
    // A stored entry whose method field, in its local and its central header, says 97.
    const std::string unknownMethod =
        PythonZip("ZIP_STORED", "text.txt") + " && python3 -c " +
        test::Quoted("import os\n"
                     "data = bytearray(open(os.environ['ARCHIVE'], 'rb').read())\n"
                     "for signature, at in ((b'PK\\3\\4', 8), (b'PK\\1\\2', 10)):\n"
                     "    data[data.find(signature) + at] = 97\n"
                     "open(os.environ['ARCHIVE'], 'wb').write(data)\n");
    return {
        {{"7-Zip bzip2", "7zz", sevenZip + "-mm=BZip2 \"$ARCHIVE\" text.txt"}, "text.txt", {"bzip2", "method 12"}},
        {{"7-Zip LZMA", "7zz", sevenZip + "-mm=LZMA \"$ARCHIVE\" text.txt"}, "text.txt", {"LZMA", "method 14"}},
        {{"7-Zip Deflate64", "7zz", sevenZip + "-mm=Deflate64 \"$ARCHIVE\" text.txt"}, "text.txt",
         {"Deflate64", "method 9"}},
        {{"7-Zip PPMd", "7zz", sevenZip + "-mm=PPMd \"$ARCHIVE\" text.txt"}, "text.txt", {"PPMd", "method 98"}},
        {{"7-Zip AES-256", "7zz", sevenZip + "-mem=AES256 -pSecret \"$ARCHIVE\" random.bin"}, "random.bin", {"AES"}},
        {{"Python bzip2", "python3", PythonZip("ZIP_BZIP2", "text.txt")}, "text.txt", {"bzip2", "method 12"}},
        {{"Python LZMA", "python3", PythonZip("ZIP_LZMA", "text.txt")}, "text.txt", {"LZMA", "method 14"}},
        {{"method 97", "python3", unknownMethod}, "text.txt", {"method 97"}},
    };
}

std::string WriteRefusedArchiveSources(const test::ScratchFolder& scratch)
{
    scratch.Write("refused/text.txt", SampleText(200'000));
    // A fixed seed gives the same bytes on every run.
    std::minstd_rand random(7);
    std::string noise(64 * 1024, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    scratch.Write("refused/random.bin", noise);
    return scratch.Path() + "refused/";
}

// Each run of other characters becomes one "_", and none is added at the start. For example,
// "7-Zip AES-256" becomes "7_Zip_AES_256".
std::string TestNameOf(const std::string& description)
{
    std::string name;
    for (const char c : description) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    return name;
}
