/*
 * Finds the instructions text of a package configuration: ordinary INI lines are skipped until the
 * "[Comment]" header, and the raw bytes after that line, up to the limit, are the text.
 */
#include "app/CommentText.h"

#include <cstdio>
#include <memory>

#include "app/MacroList.h"
#include "plat/sys/Text.h"

namespace {

constexpr std::size_t kLineLimit = 16383;
constexpr std::string_view kCommentHeader = "[Comment]";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool IsCommentHeader(std::string_view line)
{
    if (line.starts_with(kByteOrderMark))
        line.remove_prefix(kByteOrderMark.size());
    return plat::EqualsIgnoringAsciiCase(plat::Trim(line, " \t\r\n"), kCommentHeader);
}

bool CMacroList::ReadCommentText(const std::string& configurationPath, std::string& text)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(configurationPath.c_str(), "rb"),
                                                               std::fclose);
    if (!file)
        return false;

    // Everything up to and including the header line is ordinary INI text.
    std::string line(kLineLimit + 1, '\0');
    // The buffer holds up to 16383 characters plus the terminating zero, so a longer line arrives
    // in pieces, and each piece is tested on its own as a header.
    while (std::fgets(line.data(), static_cast<int>(line.size()), file.get())) {
        if (IsCommentHeader(line.data()))
            break;
    }

    // When no header is found, the loop has read to the end of the file, fread returns 0 and the
    // text is empty, yet the result is still true.
    text.assign(kCommentTextLimit, '\0');
    text.resize(std::fread(text.data(), 1, kCommentTextLimit, file.get()));
    return true;
}
