/*
 * Unpacks a package archive into a folder. The destination is normalised, each entry is filtered
 * by pattern and screened by PackageEntryRefusal, and files are written through ArchiveReader
 * while symbolic links are held back until all files exist. PlaceLinks then checks every link it
 * made against the finished tree with LinkStaysInside, removing links until a pass removes none.
 * Failures are gathered in a list, so one bad entry does not stop the rest. EntryPathBelow gives
 * an entry's landing path and MatchesPattern is the name filter.
 */
#include "archive/UnzipToFolder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "archive/ArchiveReader.h"
#include "archive/EntryRefusal.h"
#include "archive/InsideFolder.h"
#include "plat/sys/Folders.h"
#include "plat/sys/ProgramValues.h"

namespace {

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Makes the links, each checked against the tree as it stands. A link made early can be
// turned outward by one made later (a link "up -> x/.." once "x" is a link to "."), so
// every link made is checked again once all are there, until none is removed.
void PlaceLinks(ArchiveReader& reader, const std::string& folder, const std::vector<ArchiveEntryInfo>& links,
                std::vector<UnzipFailure>& failures)
{
    std::vector<std::string> made;  // paths below the folder
    for (const ArchiveEntryInfo& link : links) {
        // A kArchiveBadArguments result whose target can still be read is reported as a link
        // leading outside; any other failure gets the reader's text.
        const std::uint32_t code = reader.ExtractToFile(link.index, link.name);
        if (code == kArchiveOk) {
            made.push_back(EntryPathBelow(link.name));
            continue;
        }
        std::string target;
        if (code == kArchiveBadArguments && reader.ReadLinkTarget(link.index, target) == kArchiveOk)
            failures.push_back({link.name, code, "a link to " + target + ", which leads outside the folder; skipped"});
        else
            failures.push_back({link.name, code, ArchiveResultText(code)});
    }
    // Repeats until a full pass removes nothing, because removing one link can turn another
    // outward; made shrinks with each removal, so the loop ends.
    for (bool removed = true; removed;) {
        removed = false;
        for (auto it = made.begin(); it != made.end();) {
            const std::string path = folder + *it;
            std::error_code error;
            const std::string target = std::filesystem::read_symlink(path, error).string();
            // A link whose target cannot be read counts as leading outward and is removed as well.
            if (!error && LinkStaysInside(folder, *it, target)) {
                ++it;
                continue;
            }
            std::filesystem::remove(path, error);
            failures.push_back({*it, kArchiveBadArguments,
                                "a link to " + target +
                                    ", which leads outside the folder through other links (or in a circle); removed"});
            it = made.erase(it);
            removed = true;
        }
    }
}

}  // namespace

std::string DestinationFolder(std::string_view destination)
{
    while (!destination.empty() && IsWhiteSpace(destination.front()))
        destination.remove_prefix(1);
    while (!destination.empty() && IsWhiteSpace(destination.back()))
        destination.remove_suffix(1);
    const std::string& programFolder = plat::Program().folder;
    // Empty or "." returns the program's folder as it stands, with no slash added and no backslash
    // replaced.
    if (destination.empty() || destination == ".")
        return programFolder;
    std::string folder;
    if (destination.front() == '/') {
        folder = destination;
    } else {
        // Example: "\bin" becomes the program's folder followed by "bin/".
        while (!destination.empty() && destination.front() == '\\')
            destination.remove_prefix(1);
        folder = programFolder + std::string(destination);
    }
    // Runs over the whole string, the program's folder included.
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::vector<UnzipFailure> UnzipToFolder(const std::string& archivePath, const std::string& destination,
                                        const std::string& pattern, std::string_view executable)
{
    ArchiveReader reader;
    if (const std::uint32_t code = reader.Open(archivePath); code != kArchiveOk)
        return {UnzipFailure {{}, code, ArchiveResultText(code)}};
    return UnzipToFolder(reader, destination, pattern, executable);
}

std::vector<UnzipFailure> UnzipToFolder(ArchiveReader& reader, const std::string& destination,
                                        const std::string& pattern, std::string_view executable,
                                        const HeadRewrite& rewriteExecutable)
{
    constexpr unsigned kExecutable = 0111;
    std::vector<UnzipFailure> failures;
    const std::string folder = DestinationFolder(destination);
    plat::CreateFolders(folder);
    reader.SetBaseFolder(folder);
    ArchiveEntryInfo info;
    // The number of entries is taken from info.index after GetEntry(-1).
    reader.GetEntry(-1, info);
    const int count = info.index;
    // Links wait until the files are written, so that no file is written through one of them.
    std::vector<ArchiveEntryInfo> links;
    for (int i = 0; i < count; ++i) {
        // A failed lookup has no name, so the failure is named by its index.
        if (const std::uint32_t code = reader.GetEntry(i, info); code != kArchiveOk) {
            failures.push_back({"entry " + std::to_string(i), code, ArchiveResultText(code)});
            continue;
        }
        // Filtering comes before the refusal check, so entries outside the pattern are never
        // reported.
        if (!pattern.empty() && !MatchesPattern(pattern, info.name))
            continue;
        if (std::string refusal = PackageEntryRefusal(info); !refusal.empty()) {
            failures.push_back({PrintableEntryName(info), kArchiveInflateFailed, std::move(refusal)});
            continue;
        }
        if (info.symbolicLink) {
            links.push_back(info);
            continue;
        }
        // Compared on the normalised path, so an entry named "./bin\tool" matches an executable of
        // "bin/tool".
        const bool makeExecutable = !executable.empty() && EntryPathBelow(info.name) == executable;
        // Failures here carry the reader's last system error in their text.
        if (const std::uint32_t code = makeExecutable ? reader.ExtractToFile(i, info.name, kExecutable, rewriteExecutable)
                                                      : reader.ExtractToFile(i, info.name);
            code != kArchiveOk)
            failures.push_back({info.name, code, ArchiveResultText(code, reader.LastSystemError())});
    }
    // Runs only after every file is written, so no file write can pass through a link made from
    // this archive.
    PlaceLinks(reader, folder, links, failures);
    reader.Close();
    return failures;
}

std::string EntryPathBelow(std::string_view name)
{
    std::string path;
    while (!name.empty()) {
        // Both "/" and "\" split steps; ".." is kept as written.
        const std::size_t end = std::min(name.find_first_of("/\\"), name.size());
        const std::string_view step = name.substr(0, end);
        if (!step.empty() && step != ".")
            path.append(path.empty() ? "" : "/").append(step);
        name.remove_prefix(std::min(end + 1, name.size()));
    }
    return path;
}

bool MatchesPattern(std::string_view pattern, std::string_view name)
{
    // Greedy matching that returns to the last "*" on a mismatch: linear in practice and
    // never exponential, whatever the pattern.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::string_view::npos;
    // Where in name the last "*" started matching; each retry lets that star take one more byte.
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            // Example: pattern "a*c" against name "abc": at "b" the "c" fails, so the star takes
            // "b" and matching resumes at p=2, n=2, where "c" matches.
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "abc*" matches "abc".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}
