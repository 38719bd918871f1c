/*
 * Builds a packed executable: every input is checked first, folders are zipped and plain macros
 * encoded into a private work folder, and only then is the output written. The output is the
 * host's image (without any package it already carried), then a little-endian 32-bit macro count,
 * then the configuration, each macro, and the plug-ins, window-files and runner archives. Each of
 * these entries is a 32-bit length followed by its masked bytes. The copy's package offset field
 * is then patched to the image length, which is where the package begins. The work folder lives
 * only while BuildPackage runs, so every prepared path must be used before it returns.
 */
#include "PackageBuilder.h"

#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "ArchiveCheck.h"
#include "ConfigurationCheck.h"
#include "PackageOffsetField.h"
#include "RunnerArchive.h"
#include "ZipFolder.h"
#include "app/PackageStream.h"
#include "MacroScript.h"
#include "engine/MacroCodec.h"
#include "plat/sys/File.h"
#include "plat/sys/Folders.h"
#include "plat/sys/LittleEndian.h"
#include "plat/sys/PendingFile.h"

namespace fs = std::filesystem;

namespace {

// The largest piece CopyBytes moves at once: 1 MiB.
constexpr std::size_t kBlockSize = 1 << 20;

using plat::Status;

// A private folder for the archives zipped from folders, removed when packing ends.
class WorkFolder {
public:
    // Borrows a fresh temporary file's unique name, deletes that file and makes a private folder
    // named after it with ".d". Any failure leaves the path empty, and each user checks for that
    // before writing into it.
    WorkFolder()
    {
        if (auto file = plat::MakeTempFile(plat::TempFolder(), "pak")) {
            path_ = *file + ".d/";
            plat::DeleteFile(*file);
            // The trailing slash is dropped for the folder call; Path() keeps it so names can be
            // appended directly.
            if (!plat::EnsurePrivateFolder(path_.substr(0, path_.size() - 1)))
                path_.clear();
        }
    }
    // Removes the folder with all it holds; errors are ignored because nothing can be reported
    // from a destructor.
    ~WorkFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            fs::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Checks existence, kind and openability in that order, so the message names the first thing
// wrong, e.g. "the macro m.txt is not a file" for a folder.
Status CheckReadableFile(const std::string& path, const std::string& what)
{
    std::error_code error;
    if (!fs::exists(path, error))
        return Status::Failure(what + " " + path + " does not exist");
    if (!fs::is_regular_file(path, error))
        return Status::Failure(what + " " + path + " is not a file");
    if (auto file = plat::File::OpenRead(path); !file)
        return Status::Failure(file.Error());
    return {};
}

// A folder is zipped into the work folder; a zip file is checked and taken as it is.
plat::Result<std::string> PrepareArchive(const std::string& input, const std::string& what,
                                         const WorkFolder& work, std::vector<std::string>& notes)
{
    using Failure = plat::Result<std::string>;
    std::error_code error;
    // The error code keeps a missing path from throwing; such a path falls through to
    // CheckReadableFile, which reports it as missing.
    if (fs::is_directory(input, error)) {
        if (work.Path().empty())
            return Failure::Failure("cannot make a private work folder");
        // Named after the folder and the archive's role, e.g. a folder "assets" given as plug-ins
        // becomes "<work>/assets-plug-ins.zip", so the three archives get distinct names.
        const std::string zipPath = work.Path() + fs::path(input).filename().string() + "-" + what + ".zip";
        if (auto zipped = ZipFolder(input, zipPath, notes); !zipped)
            return Failure::Failure(zipped.Error());
        return zipPath;
    }
    if (auto readable = CheckReadableFile(input, "the " + what + " archive"); !readable)
        return Failure::Failure(readable.Error());
    if (auto checked = CheckArchive(input); !checked)
        return Failure::Failure("the " + what + " archive: " + checked.Error());
    return input;
}

// The host hands every packaged macro to the engine as an encoded one, so a plain macro is
// encoded into the work folder; an encoded one is checked and taken as it is.
plat::Result<std::string> PrepareMacro(const std::string& input, std::size_t index, const WorkFolder& work)
{
    using Failure = plat::Result<std::string>;
    auto macro = VornMacro::ReadMacroText(input);
    if (!macro)
        return Failure::Failure("the macro " + input + ": " + macro.Error());
    // A macro the engine would refuse is no use in a package.
    if (const auto mistakes = Morvane::CheckMacro(macro->text); !mistakes.empty()) {
        std::string reason = "the macro " + input + " has a mistake: " + mistakes.front();
        // Only the first mistake is spelt out; e.g. three mistakes give "...: <first> (and 2 more:
        // ...)".
        if (mistakes.size() > 1)
            reason += " (and " + std::to_string(mistakes.size() - 1) + " more: Morvane.exe --check lists them)";
        return Failure::Failure(reason);
    }
    if (macro->wasEncoded)
        return input;
    auto encoded = VornMacro::Encode(macro->text);
    if (!encoded)
        return Failure::Failure("the macro " + input + ": " + encoded.Error());
    if (work.Path().empty())
        return Failure::Failure("cannot make a private work folder");
    // The index keeps several macros apart: the first macro, if plain, is written as macro0.mvmc,
    // the second as macro1.mvmc.
    const std::string path = work.Path() + "macro" + std::to_string(index) + ".mvmc";
    auto file = plat::File::Create(path, 0600);
    // Mode 0600 keeps the encoded macro private; a failure to create, write or close the file
    // fails the macro.
    if (!file || !file->WriteAll(encoded->data(), encoded->size()) || !file->Close())
        return Failure::Failure("cannot write the encoded macro " + path);
    return path;
}

// Moves exactly count bytes in pieces of at most kBlockSize; with mask set, each piece is toggled
// with the package mask before it is written. A short read fails rather than padding. Example: a
// count of 2.5 MiB gives pieces of 1, 1 and 0.5 MiB; a count of 0 allocates nothing and copies
// nothing.
Status CopyBytes(plat::File& from, std::int64_t count, plat::File& to, bool mask, const std::string& what)
{
    std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min<std::int64_t>(kBlockSize, count)));
    while (count > 0) {
        const auto piece = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), count));
        if (from.ReadFull(block.data(), piece) != static_cast<std::int64_t>(piece))
            return Status::Failure("cannot read " + what);
        if (mask)
            TogglePackageMask(block.data(), piece);
        if (!to.WriteAll(block.data(), piece))
            return Status::Failure("cannot write the output (disk full?)");
        count -= static_cast<std::int64_t>(piece);
    }
    return {};
}

// Writes value as four little-endian bytes, the form of every length and offset in the package.
Status WriteUInt32(plat::File& to, std::uint32_t value)
{
    std::uint8_t bytes[4];
    plat::StoreLittle32(bytes, value);
    return to.WriteAll(bytes, sizeof bytes) ? Status() : Status::Failure("cannot write the output (disk full?)");
}

// Writes one package entry: its size as a 32-bit length, then its bytes masked. Files of 4 GiB or
// more are refused because the length field could not hold their size.
Status AppendEntry(plat::File& to, const std::string& path)
{
    auto from = plat::File::OpenRead(path);
    if (!from)
        return Status::Failure(from.Error());
    const std::int64_t size = from->Size();
    if (size < 0 || size > std::numeric_limits<std::uint32_t>::max())
        return Status::Failure(path + " is too large for a package entry (4 GiB at most)");
    if (auto written = WriteUInt32(to, static_cast<std::uint32_t>(size)); !written)
        return written;
    return CopyBytes(*from, size, to, true, path);
}

// The length of the host's image proper: a host that already carries a package keeps only
// what lies before it.
plat::Result<std::int64_t> HostImageLength(const PackageOffsetField& field, std::int64_t hostSize)
{
    // A field value within the host marks an earlier package, so only the bytes before it are
    // kept; 0, a negative value or one beyond the file means there is none. Example: a
    // 5,000,000-byte host whose field says 3,000,000 keeps 3,000,000 bytes; a field of 0 keeps all
    // 5,000,000.
    const std::int64_t length = field.value > 0 && field.value <= hostSize ? field.value : hostSize;
    // The length becomes the new package offset, a signed 32-bit field, hence the 2 GiB limit.
    if (length > std::numeric_limits<std::int32_t>::max())
        return plat::Result<std::int64_t>::Failure("the host is larger than 2 GiB");
    return length;
}

}  // namespace

// Every check and preparation comes before the output is created, so a failing input leaves no
// partial output behind.
Status BuildPackage(const PackRequest& request, std::vector<std::string>& notes)
{
    if (auto checked = CheckReadableFile(request.configuration, "the configuration"); !checked)
        return checked;
    for (std::string& note : CheckConfiguration(request.configuration))
        notes.push_back(std::move(note));
    // An empty macro list is allowed and only noted.
    if (request.macros.empty())
        notes.push_back("the package carries no macro: its window will show no script page");
    for (const std::string& macro : request.macros) {
        if (auto checked = CheckReadableFile(macro, "the macro"); !checked)
            return checked;
    }
    std::error_code error;
    // Both checks pass when the output does not exist; the second refuses, even under --force, an
    // output that is the host being read.
    if (fs::exists(request.output, error) && !request.force)
        return Status::Failure(request.output + " exists (use --force to replace it)");
    if (fs::exists(request.output, error) && fs::equivalent(request.output, request.host, error))
        return Status::Failure("the output must not be the host itself");

    // Read before anything is prepared: both the old package's start and the place to patch the
    // new offset come from this field.
    const auto field = ReadPackageOffsetField(request.host);
    if (!field)
        return Status::Failure("the host: " + field.Error());

    WorkFolder work;
    const struct {
        const std::string& input;
        const char* what;
    } archiveInputs[] = {{request.plugins, "plug-ins"}, {request.windowFiles, "window-files"}, {request.runner, "runner"}};
    std::vector<std::string> archives;
    for (const auto& archive : archiveInputs) {
        auto prepared = PrepareArchive(archive.input, archive.what, work, notes);
        if (!prepared)
            return Status::Failure(prepared.Error());
        archives.push_back(*prepared);
    }
    // Checked here as well because a zip file input never touches the work folder, yet the
    // runner's preparation may write a copy into it.
    if (work.Path().empty())
        return Status::Failure("cannot make a private work folder");
    auto runner = PrepareRunnerArchive(archives.back(), request.host, work.Path(), request.force, notes);
    if (!runner)
        return Status::Failure(runner.Error());
    // Replaced by either the same path or a repacked copy in the work folder.
    archives.back() = *runner;

    std::vector<std::string> macros;
    for (const std::string& macro : request.macros) {
        // macros.size() is this macro's position, which gives each encoded copy its own file name.
        auto prepared = PrepareMacro(macro, macros.size(), work);
        if (!prepared)
            return Status::Failure(prepared.Error());
        macros.push_back(*prepared);
    }

    auto host = plat::File::OpenRead(request.host);
    if (!host)
        return Status::Failure(host.Error());
    const auto imageLength = HostImageLength(*field, host->Size());
    if (!imageLength)
        return Status::Failure(imageLength.Error());

    // Written under a temporary name beside the output and renamed over it once whole.
    auto output = plat::PendingFile::Create(request.output, 0600);
    if (!output)
        return Status::Failure(output.Error());
    plat::File& out = output->Stream();
    // Copying starts from the host's first byte.
    if (!host->Seek(0))
        return Status::Failure("cannot read the host");
    // The host image is copied unmasked; only package entries are masked.
    if (auto copied = CopyBytes(*host, *imageLength, out, false, "the host"); !copied)
        return copied;

    // Entry order is configuration, macros, then plug-ins, window-files and runner; the listing
    // reads them back in this order and uses the count to know where the macros end.
    std::vector<std::string> entries{request.configuration};
    entries.insert(entries.end(), macros.begin(), macros.end());
    entries.insert(entries.end(), archives.begin(), archives.end());
    if (auto written = WriteUInt32(out, static_cast<std::uint32_t>(request.macros.size())); !written)
        return written;
    for (const std::string& entry : entries) {
        if (auto appended = AppendEntry(out, entry); !appended)
            return appended;
    }

    // The field lies in the copied image at the same file offset as in the host; writing the image
    // length there tells the program where its package starts.
    if (!out.Seek(static_cast<std::int64_t>(field->fileOffset)))
        return Status::Failure("cannot patch the package offset");
    if (auto patched = WriteUInt32(out, static_cast<std::uint32_t>(*imageLength)); !patched)
        return patched;
    // Synced before Commit renames the file over the output, so the final name never points at
    // unwritten data.
    if (!out.Sync())
        return Status::Failure("cannot finish writing " + request.output);
    // Makes the packed program executable by everyone and writable only by its owner.
    fs::permissions(output->Path(), fs::perms(0755), error);
    return output->Commit();
}
