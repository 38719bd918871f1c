/*
 * Lists a packed executable by walking its package in the order it was written. It reads the
 * runtime record from its own section, then the macro count, then the configuration and macros by
 * length alone, then the three archives, each opened in place and read entry by entry. A
 * PackageStream positioned at the package offset carries the reading position from one step to the
 * next, so the steps must run in this order. Any truncation, unreadable archive or leftover bytes
 * stop the listing with a failure.
 */
#include "PackageListing.h"

#include <cstdio>

#include "ArchiveCheck.h"
#include "PackageOffsetField.h"
#include "RuntimeRecord.h"
#include "app/PackageStream.h"

namespace {

using plat::Status;

// Picks a unit by size: below 10240 bytes the count itself, below 10 MiB KiB with one decimal,
// otherwise MiB; e.g. 20480 gives "20.0 KiB".
std::string Size(std::uint64_t bytes)
{
    char text[32];
    if (bytes < 10 * 1024)
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    else if (bytes < 10ull * 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f KiB", bytes / 1024.0);
    else
        std::snprintf(text, sizeof text, "%.1f MiB", bytes / (1024.0 * 1024.0));
    return text;
}

Status Truncated(const std::string& what)
{
    return Status::Failure("the package is truncated in " + what);
}

// Reads an archive entry where it lies in the package and lists it.
Status ListArchiveEntry(PackageStream& stream, const std::string& what, std::ostream& out)
{
    // The entry's bytes begin after its 4-byte length, so this is where the archive starts once
    // SkipEntry has moved past it.
    const std::int64_t start = stream.Position() + 4;
    std::uint32_t length = 0;
    const EntryStatus status = stream.SkipEntry(length);
    if (status == EntryStatus::kEmpty) {
        out << what << ": empty\n";
        return {};
    }
    if (status == EntryStatus::kTruncated)
        return Truncated(what);
    ArchiveReader reader;
    // The archive is opened as a part of the package file and unmasked as it is read, with no copy
    // made.
    if (reader.OpenPart(stream.Path(), static_cast<std::uint64_t>(start), length, kPackageMask) != kArchiveOk)
        return Status::Failure(what + ": not a readable zip archive");
    auto entries = CheckArchive(reader, what);
    if (!entries)
        return Status::Failure(entries.Error());
    std::uint64_t total = 0;
    for (const auto& entry : *entries)
        total += entry.info.uncompressedSize;
    out << what << ": " << entries->size() << " entries, " << Size(total) << "\n";
    for (const auto& entry : *entries) {
        if (entry.info.symbolicLink)
            out << "  " << entry.info.name << " -> " << entry.linkTarget << "  (link)\n";
        else
            out << "  " << entry.info.name << "  (" << Size(entry.info.uncompressedSize) << ")\n";
    }
    return {};
}

Status ListRuntime(const std::string& path, std::int32_t packageOffset, std::ostream& out)
{
    const auto record = ReadRuntimeRecord(path);
    if (!record)
        return Status::Failure(record.Error());
    if (!*record) {
        out << "runtime: none; the program uses the libraries installed on the user's system\n";
        return {};
    }
    const auto& runtime = **record;
    // The runtime must end at or before the package; e.g. an offset of 1000 and a size of 500
    // against a package at 1400 ends at 1500 and fails.
    if (runtime.offset + runtime.size > static_cast<std::uint64_t>(packageOffset))
        return Status::Failure("the runtime overlaps the package");
    out << "runtime: " << runtime.fileCount << " files, " << Size(runtime.size) << " (" << Size(runtime.unpackedSize)
        << " unpacked into the user's cache as " << plat::runtime::kRuntimePrefix << runtime.key << ")\n";
    return {};
}

}  // namespace

Status ListPackage(const std::string& path, std::ostream& out)
{
    const auto field = ReadPackageOffsetField(path);
    if (!field)
        return Status::Failure(field.Error());
    const std::int32_t offset = field->value;
    // A value of 0 or less is what a host that was never packed holds.
    if (offset <= 0)
        return Status::Failure(path + " carries no package");
    if (auto listed = ListRuntime(path, offset, out); !listed)
        return listed;
    auto opened = PackageStream::Open(path, offset);
    if (!opened)
        return Status::Failure(opened.Error());
    PackageStream& stream = *opened;

    std::uint32_t macroCount = 0;
    if (!stream.ReadUInt32(macroCount))
        return Status::Failure("the package is truncated before its macro count");
    out << "package at offset " << offset << ", " << macroCount << " macro(s)\n";

    std::uint32_t length = 0;
    // SkipEntry moves past both the length and the bytes; only truncation fails here, and the
    // length it reads feeds the size line.
    if (stream.SkipEntry(length) == EntryStatus::kTruncated)
        return Truncated("the configuration");
    out << "configuration: " << Size(length) << "\n";
    for (std::uint32_t i = 1; i <= macroCount; ++i) {
        const std::string what = "macro " + std::to_string(i);
        if (const auto status = stream.SkipEntry(length); status == EntryStatus::kTruncated)
            return Truncated(what);
        out << what << ": " << Size(length) << "\n";
    }
    for (const char* what : {"plug-ins", "window files", "runner"}) {
        if (auto listed = ListArchiveEntry(stream, what, out); !listed)
            return listed;
    }
    // Anything after the runner archive is not part of a package this tool writes.
    if (stream.Remaining() != 0)
        return Status::Failure(std::to_string(stream.Remaining()) + " unexpected bytes follow the package");
    out << "the package reads whole\n";
    return {};
}
