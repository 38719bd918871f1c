/*
 * Gives minizip a read-only, seekable byte source over a whole file, a masked part of a file or a
 * memory block. Callbacks passes this object as minizip's stream handle, so each static callback
 * turns into Read or Seek, which move position_ over ReadAt. File reads are unmasked after
 * reading, and any failure is kept in readFailed_ for ErrorCallback and ReadFailed.
 */
#include "archive/ArchiveStream.h"

#include "archive/ByteMask.h"

#include <algorithm>
#include <cstring>
#include <utility>

ArchiveStream::ArchiveStream(plat::File file) : file_(std::move(file))
{
    // A size the file cannot report (negative) leaves an empty stream, where every read gives 0
    // bytes.
    const std::int64_t size = file_.Size();
    size_ = size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

ArchiveStream::ArchiveStream(plat::File file, std::uint64_t offset, std::uint64_t size, std::uint8_t mask)
    : file_(std::move(file)), base_(offset), mask_(mask), size_(size)
{
}

ArchiveStream::ArchiveStream(const void* data, std::size_t size)
    : data_(static_cast<const std::uint8_t*>(data)), size_(size)
{
}

std::size_t ArchiveStream::ReadAt(std::uint64_t offset, void* buffer, std::size_t size)
{
    // Clamps the read to the bytes before size_; an offset at or past the end gives 0, so no
    // branch below reads beyond the end.
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - std::min(offset, size_)));
    if (count == 0)
        return 0;
    if (data_) {
        std::memcpy(buffer, data_ + offset, count);
        return count;
    }
    // Reads under a quarter of the window, 4096 bytes, go through the window; larger ones go
    // straight into the caller's buffer.
    if (count < kWindowSize / 4)
        return ReadFromWindow(offset, buffer, count);
    const std::int64_t got = ReadFile(offset, buffer, count);
    return got < 0 ? 0 : static_cast<std::size_t>(got);
}

std::size_t ArchiveStream::ReadFromWindow(std::uint64_t offset, void* buffer, std::size_t count)
{
    // Refills only when the requested range is not wholly inside the window: after a window loaded
    // at 0, a 22-byte read at 1000 is served from it, while one at 20000 reloads 16384 bytes from
    // 20000, or fewer near the end.
    const bool inside = offset >= windowStart_ && offset + count <= windowStart_ + window_.size();
    if (!inside) {
        window_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kWindowSize, size_ - offset)));
        const std::int64_t got = ReadFile(offset, window_.data(), window_.size());
        // A short or failed read shrinks the window, so `delivered` below can be less than
        // `count`.
        window_.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        windowStart_ = offset;
    }
    const std::size_t from = static_cast<std::size_t>(offset - windowStart_);
    const std::size_t delivered = std::min(count, window_.size() - std::min(from, window_.size()));
    std::memcpy(buffer, window_.data() + from, delivered);
    return delivered;
}

// Unmasked bytes of the part, or -1 when the file cannot be read.
std::int64_t ArchiveStream::ReadFile(std::uint64_t offset, void* buffer, std::size_t count)
{
    // base_ turns part offsets into file offsets; the mask is undone only on bytes actually read,
    // and a failure stays recorded for ErrorCallback.
    const std::int64_t got = file_.ReadAt(static_cast<std::int64_t>(base_ + offset), buffer, count);
    if (got < 0) {
        readFailed_ = true;
        return -1;
    }
    if (mask_ != 0)
        ApplyByteMask(static_cast<std::uint8_t*>(buffer), static_cast<std::size_t>(got), mask_);
    return got;
}

std::size_t ArchiveStream::Read(void* buffer, std::size_t size)
{
    const std::size_t got = ReadAt(position_, buffer, size);
    position_ += got;
    return got;
}

bool ArchiveStream::Seek(std::uint64_t offset, int origin)
{
    if (origin == ZLIB_FILEFUNC_SEEK_SET) {
        position_ = offset;
        return true;
    }
    // Relative offsets may step backwards: minizip passes them as wrapped unsigned values.
    const auto step = static_cast<std::int64_t>(offset);
    std::uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = position_;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = size_;
    else
        return false;
    // Refuses a move before byte 0 or past the 64-bit range. From position 100, a step of -10
    // arrives as 2^64-10: 9 < 100, so the wrapped addition below gives 90; a step of -101 gives
    // 100 >= 100 and is refused.
    if (step < 0 ? static_cast<std::uint64_t>(-(step + 1)) >= base : offset > UINT64_MAX - base)
        return false;
    // Positions past the end are allowed, as with a file; reads there give nothing.
    position_ = base + offset;
    return true;
}

zlib_filefunc64_def ArchiveStream::Callbacks()
{
    zlib_filefunc64_def callbacks{};
    callbacks.zopen64_file = &OpenCallback;
    callbacks.zread_file = &ReadCallback;
    callbacks.zwrite_file = &WriteCallback;
    callbacks.ztell64_file = &TellCallback;
    callbacks.zseek64_file = &SeekCallback;
    callbacks.zclose_file = &CloseCallback;
    callbacks.zerror_file = &ErrorCallback;
    callbacks.opaque = this;
    return callbacks;
}

voidpf ArchiveStream::OpenCallback(voidpf opaque, const void*, int mode)
{
    // The handle minizip gets is the stream itself; opening for writing fails.
    return (mode & ZLIB_FILEFUNC_MODE_WRITE) ? nullptr : opaque;
}

uLong ArchiveStream::ReadCallback(voidpf, voidpf stream, void* buffer, uLong size)
{
    return static_cast<ArchiveStream*>(stream)->Read(buffer, size);
}

uLong ArchiveStream::WriteCallback(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ArchiveStream::TellCallback(voidpf, voidpf stream)
{
    return static_cast<ArchiveStream*>(stream)->position_;
}

long ArchiveStream::SeekCallback(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    return static_cast<ArchiveStream*>(stream)->Seek(offset, origin) ? 0 : -1;
}

int ArchiveStream::CloseCallback(voidpf, voidpf)
{
    // The reader owns the stream and closes the file with it.
    return 0;
}

int ArchiveStream::ErrorCallback(voidpf, voidpf stream)
{
    return static_cast<ArchiveStream*>(stream)->readFailed_ ? 1 : 0;
}
