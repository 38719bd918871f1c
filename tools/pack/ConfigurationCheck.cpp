/*
 * Scans a configuration file for section headers that come after its comment header, since those
 * would be read as instructions text. Lines before the comment header are ignored, and a file that
 * cannot be opened gives no warning.
 */
#include "ConfigurationCheck.h"

#include <fstream>

#include "app/CommentText.h"
#include "plat/sys/Text.h"

std::vector<std::string> CheckConfiguration(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    bool inComment = false;
    std::vector<std::string> later;
    while (std::getline(in, line)) {
        if (!inComment) {
            inComment = IsCommentHeader(line);
            continue;
        }
        const std::string_view trimmed = plat::Trim(line, " \t\r");
        // A header needs something between its brackets, so "[]" is skipped.
        if (trimmed.size() > 2 && trimmed.front() == '[' && trimmed.back() == ']')
            later.emplace_back(trimmed);
    }
    if (later.empty())
        return {};
    std::string names;
    for (const std::string& name : later)
        names += (names.empty() ? "" : ", ") + name;
    return {"the configuration's [Comment] section is not the last one: " + names +
            " after it will be shown as part of the instructions text (put [Comment] last)"};
}
