/*
 * Checks a runner archive before it is packed. It finds the runner by its exact name at the
 * archive's top and reads just the entry's first bytes to compare its ELF header with the host's.
 * For a self-contained host it also notes a loader field too small for a cache path. A fault
 * refuses the archive unless force turns it into a note. When the runner lacks the owner's execute
 * bit, the archive is unpacked into the work folder and zipped again so the copy carries it.
 */
#include "RunnerArchive.h"

#include <elf.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "RuntimeRecord.h"
#include "ZipFolder.h"
#include "app/MacroList.h"
#include "archive/ArchiveReader.h"
#include "archive/UnzipToFolder.h"
#include "plat/sys/ElfInterpreter.h"
#include "plat/sys/File.h"
#include "plat/sys/Text.h"

namespace {

using Failure = plat::Result<std::string>;

// The owner execute bit of a Unix mode, in octal.
constexpr unsigned kOwnerExecutable = 0100;

// The first bytes of an ELF file: what it is and which machine runs it.
struct ElfHeader {
    // Large enough for a 64-bit ELF header; size records how much was actually read, so short
    // files are never read past their end.
    unsigned char bytes[sizeof(Elf64_Ehdr)] {};
    std::size_t size = 0;

    // Needs the whole identification block, with the ELF magic at its start.
    bool IsElf() const { return size >= EI_NIDENT && std::memcmp(bytes, ELFMAG, SELFMAG) == 0; }
    // Type and machine lie at the same place in 32- and 64-bit headers.
    std::uint16_t Field(std::size_t offset) const
    {
        // Returns 0 when the header is too short; that value then stands for the field.
        if (size < offset + 2)
            return 0;
        // Byte order follows the file's own data encoding: big-endian only when the file says so.
        return bytes[EI_DATA] == ELFDATA2MSB ? static_cast<std::uint16_t>(bytes[offset] << 8 | bytes[offset + 1])
                                             : static_cast<std::uint16_t>(bytes[offset + 1] << 8 | bytes[offset]);
    }
    std::uint16_t Type() const { return Field(offsetof(Elf64_Ehdr, e_type)); }
    std::uint16_t Machine() const { return Field(offsetof(Elf64_Ehdr, e_machine)); }
    // Class, byte order and machine must all match, so a 32-bit runner for the same machine as a
    // 64-bit host is refused.
    bool SameMachineAs(const ElfHeader& other) const
    {
        return bytes[EI_CLASS] == other.bytes[EI_CLASS] && bytes[EI_DATA] == other.bytes[EI_DATA] &&
               Machine() == other.Machine();
    }
};

plat::Result<ElfHeader> ReadHostHeader(const std::string& path)
{
    auto file = plat::File::OpenRead(path);
    if (!file)
        return plat::Result<ElfHeader>::Failure(file.Error());
    ElfHeader header;
    const std::int64_t got = file->ReadFull(header.bytes, sizeof header.bytes);
    // A failed read counts as no bytes, so the header then does not pass IsElf.
    header.size = got > 0 ? static_cast<std::size_t>(got) : 0;
    return header;
}

// The entry's first bytes, as many as the unpacking may rewrite.
std::vector<std::uint8_t> ReadEntryHead(ArchiveReader& reader, int index)
{
    // Reads until kRewrittenHeadSize bytes are in or extraction stops reporting more data; the
    // vector is cut to what arrived, so a short entry gives a short head.
    std::vector<std::uint8_t> head(kRewrittenHeadSize);
    std::size_t size = 0;
    std::size_t delivered = 0;
    while (size < head.size() &&
           reader.ExtractToMemory(index, head.data() + size, head.size() - size, delivered) == kArchiveMoreData)
        size += delivered;
    head.resize(size);
    return head;
}

ElfHeader HeaderOf(const std::vector<std::uint8_t>& head)
{
    ElfHeader header;
    // Only a header's worth of the head is copied; a short head leaves the rest zeroed, and size
    // tells IsElf and Field how far to trust the bytes.
    header.size = std::min(head.size(), sizeof header.bytes);
    std::memcpy(header.bytes, head.data(), header.size);
    return header;
}

// A self-contained program's engine names the carried loader, whose path lies in the user's
// cache folder: a field with room for the system's loader alone cannot take it.
std::string LoaderFieldNote(const std::vector<std::uint8_t>& head)
{
    // Fields of this many bytes or more count as roomy enough; no note is given either when no
    // interpreter field is found.
    constexpr std::size_t kRoomForACachePath = 256;
    const auto field = plat::FindInterpreterField(head);
    if (!field || field->size >= kRoomForACachePath)
        return {};
    return std::string(kRunnerFileName) + " names its loader in a field of " + std::to_string(field->size) +
           " bytes, too small for the path of the loader the packed program carries: on the user's machine it "
           "starts with the system's libraries, and fails where they are missing (link it as the reference engine "
           "is, with a roomy interpreter field)";
}

// Why the runner cannot be started, or empty when it can.
std::string RunnerFault(const ElfHeader& runner, const ElfHeader& host)
{
    // Checked in this order so the message names the most basic problem; a host that is not ELF
    // skips the machine check.
    if (!runner.IsElf())
        return std::string(kRunnerFileName) + " in the runner archive is not an ELF executable";
    if (runner.Type() != ET_EXEC && runner.Type() != ET_DYN)
        return std::string(kRunnerFileName) + " in the runner archive is an ELF file but not a program";
    if (host.IsElf() && !runner.SameMachineAs(host))
        return std::string(kRunnerFileName) + " in the runner archive is built for another machine than the host";
    return {};
}

// Unpacks the archive as the packed program would, Morvane.exe made executable, and zips it again.
Failure RepackExecutable(const std::string& archivePath, const std::string& workFolder,
                         std::vector<std::string>& notes)
{
    const std::string folder = workFolder + "runner-with-modes/";
    const auto failures = UnzipToFolder(archivePath, folder, "", kRunnerFileName);
    if (!failures.empty()) {
        const UnzipFailure& first = failures.front();
        return Failure::Failure("cannot repack the runner archive: " + (first.name.empty() ? "the archive" : first.name) +
                                ": " + first.reason);
    }
    const std::string repacked = workFolder + "runner-with-modes.zip";
    if (auto zipped = ZipFolder(folder, repacked, notes); !zipped)
        return Failure::Failure(zipped.Error());
    return repacked;
}

}  // namespace

plat::Result<std::string> PrepareRunnerArchive(const std::string& archivePath, const std::string& hostPath,
                                               const std::string& workFolder, bool force,
                                               std::vector<std::string>& notes)
{
    ArchiveReader reader;
    if (const std::uint32_t code = reader.Open(archivePath); code != kArchiveOk)
        return Failure::Failure("the runner archive: " + ArchiveResultText(code));
    ArchiveEntryInfo count;
    // Index -1 asks for the archive's summary, whose index field holds the entry count.
    reader.GetEntry(-1, count);
    int runnerIndex = -1;
    std::string nearMiss;
    ArchiveEntryInfo runner;
    // Stops at the first exact match; a match that differs only in case is remembered to explain a
    // miss.
    for (int i = 0; i < count.index && runnerIndex < 0; ++i) {
        ArchiveEntryInfo info;
        if (reader.GetEntry(i, info) != kArchiveOk)
            continue;
        const std::string path = EntryPathBelow(info.name);
        // A folder entry whose path matches the runner's name does not count as the runner.
        if (path == kRunnerFileName && (info.attributes & plat::kAttributeDirectory) == 0) {
            runnerIndex = i;
            runner = info;
        } else if (plat::EqualsIgnoringAsciiCase(path, kRunnerFileName)) {
            nearMiss = info.name;
        }
    }

    std::string fault;
    if (runnerIndex < 0) {
        fault = std::string("the runner archive holds no ") + kRunnerFileName +
                " at its top: the packed program starts <data folder>/Talven/" + kRunnerFileName;
        if (!nearMiss.empty())
            fault += " (it holds " + nearMiss + ": names differ in case on Linux)";
    } else {
        const auto host = ReadHostHeader(hostPath);
        if (!host)
            return Failure::Failure("the host: " + host.Error());
        // Only the entry's first bytes are unpacked: enough for the header and the interpreter
        // field.
        const auto head = ReadEntryHead(reader, runnerIndex);
        fault = RunnerFault(HeaderOf(head), *host);
        const auto runtime = ReadRuntimeRecord(hostPath);
        // The loader note is given only for a runner that is otherwise fine and a host that
        // carries a runtime record; an unreadable record just skips the note.
        if (const std::string note = LoaderFieldNote(head); fault.empty() && runtime && *runtime && !note.empty())
            notes.push_back(note);
    }
    reader.Close();
    if (!fault.empty()) {
        if (!force)
            return Failure::Failure(fault + " (--force packs it anyway)");
        notes.push_back(fault + "; packed anyway (--force)");
    }
    // Nothing to change when there is no runner (possible only under force) or when it already has
    // the owner's execute bit.
    if (runnerIndex < 0 || (runner.unixPermissions & kOwnerExecutable) != 0)
        return archivePath;

    // On failure the error is returned unchanged and no note is added.
    auto repacked = RepackExecutable(archivePath, workFolder, notes);
    if (repacked)
        notes.push_back(std::string(kRunnerFileName) +
                        " in the runner archive carried no executable mode (a zip made on Windows?); "
                        "packed a copy of the archive in which it is executable");
    return repacked;
}
