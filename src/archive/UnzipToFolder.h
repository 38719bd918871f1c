#pragma once

#include <string>
#include <string_view>

class ArchiveReader;

// Extracts every entry of the zip archive file whose name matches `pattern` (an empty pattern
// takes all) under `destination`. A destination that is empty or "." means the program's
// folder; a relative one is taken below the program's folder. Unreadable archives and failed
// entries are skipped without a message.
void UnzipToFolder(const std::string& archivePath, const std::string& destination,
                   const std::string& pattern);
// The same for an archive already open in `reader`, which is closed afterwards.
void UnzipToFolder(ArchiveReader& reader, const std::string& destination, const std::string& pattern);

// The folder an archive is extracted to, ending with "/": white space trimmed; empty or "."
// is the program's folder; "/..." is absolute; anything else (leading backslashes removed) is
// taken below the program's folder. "\" counts as "/".
std::string DestinationFolder(std::string_view destination);

// Byte-wise, case-sensitive: "*" matches any run of bytes, "?" any one byte; the whole name
// must match.
bool MatchesPattern(std::string_view pattern, std::string_view name);
