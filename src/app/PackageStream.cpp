/*
 * Reads a package from a file starting at an offset, and tracks its own position against the file
 * size so that no stored length can send a read or seek past the end. Open checks the offset and
 * positions the file. Callers then read the leading count with ReadUInt32 and go entry by entry
 * with ExtractEntry or SkipEntry, each of which starts with ReadLength. On a failed create or
 * write, ExtractEntry still seeks past the entry so that the next length is read from the right
 * place.
 */
#include "app/PackageStream.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "archive/ByteMask.h"
#include "plat/sys/FileAttributes.h"
#include "plat/sys/LittleEndian.h"

namespace {

// This caps the buffer ExtractEntry allocates: a 3-byte entry gets a 3-byte buffer, while a 5 MiB
// entry is copied in five 1 MiB pieces.
constexpr std::size_t kBlockSize = 1 << 20;

}  // namespace

void TogglePackageMask(std::uint8_t* bytes, std::size_t size)
{
    ApplyByteMask(bytes, size, kPackageMask);
}

plat::Result<PackageStream> PackageStream::Open(const std::string& path, std::int64_t offset)
{
    auto file = plat::File::OpenRead(path);
    if (!file)
        return plat::Result<PackageStream>::Failure(file.Error());
    const std::int64_t size = file->Size();
    // A negative size means it could not be read. An offset equal to the size is accepted and
    // leaves Remaining() at zero, so the first ReadUInt32 fails.
    if (size < 0 || offset > size || !file->Seek(offset))
        return plat::Result<PackageStream>::Failure(path + ": the package offset lies beyond the file");
    return PackageStream(path, std::move(*file), offset, size);
}

PackageStream::PackageStream(std::string path, plat::File file, std::int64_t offset, std::int64_t size)
    : path_(std::move(path)), file_(std::move(file)), position_(offset), size_(size)
{
}

bool PackageStream::ReadUInt32(std::uint32_t& value)
{
    std::uint8_t bytes[4];
    if (Remaining() < 4 || file_.ReadFull(bytes, sizeof bytes) != 4)
        return false;
    position_ += 4;
    value = plat::LoadLittle32(bytes);
    return true;
}

EntryStatus PackageStream::ReadLength(std::uint32_t& length)
{
    // The length is compared with what is left after its own four bytes, so an entry claiming more
    // than the file holds is reported truncated before any file is created.
    if (!ReadUInt32(length) || length > Remaining())
        return EntryStatus::kTruncated;
    return length == 0 ? EntryStatus::kEmpty : EntryStatus::kWritten;
}

EntryStatus PackageStream::SkipEntry(std::uint32_t& length)
{
    const EntryStatus status = ReadLength(length);
    if (status != EntryStatus::kWritten)
        return status;
    return SkipTo(position_ + length) ? EntryStatus::kWritten : EntryStatus::kTruncated;
}

EntryStatus PackageStream::ExtractEntry(const std::string& target)
{
    // The old target is removed first, with read-only cleared so the delete can work. This happens
    // even when the entry turns out empty or truncated, so those cases leave no file.
    plat::SetFileAttributes(target, plat::kAttributeNormal);
    plat::DeleteFile(target);

    std::uint32_t length = 0;
    const EntryStatus status = ReadLength(length);
    if (status != EntryStatus::kWritten)
        return status;
    const std::int64_t end = position_ + length;

    auto out = plat::File::Create(target, 0600);
    if (!out) {
        writeError_ = errno;
        // Skipping the content keeps the stream on the next entry; only a failed seek turns this
        // into kTruncated.
        return SkipTo(end) ? EntryStatus::kCannotCreate : EntryStatus::kTruncated;
    }

    std::vector<std::uint8_t> block(std::min<std::size_t>(kBlockSize, length));
    while (position_ < end) {
        const auto piece = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), end - position_));
        if (file_.ReadFull(block.data(), piece) != static_cast<std::int64_t>(piece)) {
            out->Close();
            plat::DeleteFile(target);
            return EntryStatus::kTruncated;
        }
        position_ += static_cast<std::int64_t>(piece);
        TogglePackageMask(block.data(), piece);
        if (!out->WriteAll(block.data(), piece)) {
            writeError_ = errno;
            out->Close();
            plat::DeleteFile(target);
            // The rest of the entry is passed over, so that the following entries stay in step.
            return SkipTo(end) ? EntryStatus::kWriteFailed : EntryStatus::kTruncated;
        }
    }
    // Close can report a failed write that WriteAll did not, so the target is removed here too.
    if (!out->Close()) {
        writeError_ = errno;
        plat::DeleteFile(target);
        return EntryStatus::kWriteFailed;
    }
    return EntryStatus::kWritten;
}

bool PackageStream::SkipTo(std::int64_t position)
{
    if (!file_.Seek(position))
        return false;
    position_ = position;
    return true;
}
