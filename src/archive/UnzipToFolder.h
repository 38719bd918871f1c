#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ArchiveReader.h"

// An entry that could not be extracted or was skipped: the reader's result code and, for the
// log and the archive's maker, why.
struct UnzipFailure {
    std::string name;
    std::uint32_t code = 0;
    std::string reason;
};

// Extracts every entry of the package archive file (read without a password) whose name
// matches `pattern` (an empty pattern takes all) under `destination`. A destination that is
// empty or "." means the program's folder; a relative one is taken below the program's
// folder. A failed entry does not stop the others; the failures are returned (an archive that
// cannot be opened is one failure without a name). Entries the reader cannot unpack (see
// PackageEntryRefusal) are skipped. Symbolic links come last, once every file and folder is
// in place, and a link that leads outside the destination, also through other links, is
// skipped or removed again. The entry that lands at `executable` (a path below the
// destination, such as "Morvane.exe") is made executable whatever the archive records, and
// its first bytes pass through `rewriteExecutable`. Files already there with the content an
// entry would write are left as they are.
std::vector<UnzipFailure> UnzipToFolder(const std::string& archivePath, const std::string& destination,
                                        const std::string& pattern, std::string_view executable = {});
// The same for an archive already open in `reader`, which is closed afterwards.
std::vector<UnzipFailure> UnzipToFolder(ArchiveReader& reader, const std::string& destination,
                                        const std::string& pattern, std::string_view executable = {},
                                        const HeadRewrite& rewriteExecutable = {});

// The folder an archive is extracted to, ending with "/": white space trimmed; empty or "."
// is the program's folder; "/..." is absolute; anything else (leading backslashes removed) is
// taken below the program's folder. "\" counts as "/".
std::string DestinationFolder(std::string_view destination);

// Where an entry lands below the destination: "\" counts as "/", and empty and "." steps
// are dropped ("./bin\\tool" -> "bin/tool").
std::string EntryPathBelow(std::string_view name);

// Byte-wise, case-sensitive: "*" matches any run of bytes, "?" any one byte; the whole name
// must match.
bool MatchesPattern(std::string_view pattern, std::string_view name);
