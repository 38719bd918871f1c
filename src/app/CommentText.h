#pragma once

#include <string_view>

// Whether a line of the configuration is the header of its "[Comment]" section: the case of
// the letters, blanks, tabs and line ends around it and a UTF-8 byte-order mark before it
// (the file's first line, as editors save it) do not count.
bool IsCommentHeader(std::string_view line);
