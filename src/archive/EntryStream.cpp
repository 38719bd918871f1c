/*
 * Streams one entry's data: minizip opens the entry raw only to give the position where its data
 * starts, and from there bytes are read straight from the ArchiveStream, deciphered, inflated or
 * copied, and counted into a size and CRC. Open must succeed before Read, which returns pieces
 * until it delivers 0 and then compares the totals with the directory's.
 */
#include "archive/EntryStream.h"

#include <algorithm>
#include <climits>

#include <libdeflate.h>

#include "archive/ArchiveReader.h"

namespace {

constexpr int kStored = 0;
constexpr int kDeflated = Z_DEFLATED;
constexpr std::uint32_t kFlagEncrypted = 0x01;
constexpr std::uint32_t kFlagDataDescriptor = 0x08;

}  // namespace

EntryStream::EntryStream(unzFile archive, ArchiveStream& source)
    : archive_(archive), source_(source)
{
}

EntryStream::~EntryStream()
{
    // Each cleanup runs only for the step that succeeded, as Open can stop between them.
    if (inflating_)
        inflateEnd(&inflater_);
    if (open_)
        unzCloseCurrentFile(archive_);
}

std::uint32_t EntryStream::Open(const unz_file_info64& info, std::string_view password)
{
    const bool encrypted = info.flag & kFlagEncrypted;
    // Other methods are refused before minizip is asked to open anything.
    if (info.compression_method != kStored && info.compression_method != kDeflated)
        return kArchiveInflateFailed;
    int method = 0;
    // The last argument asks minizip for raw data, so it neither inflates nor deciphers; only the
    // data's start position is taken from it.
    if (unzOpenCurrentFile2(archive_, &method, nullptr, 1) != UNZ_OK)
        return source_.ReadFailed() ? kArchiveReadFailed : kArchiveCorrupt;
    // Set here so that the destructor closes the entry even when a later step fails.
    open_ = true;
    rawPosition_ = unzGetCurrentFileZStreamPos64(archive_);
    deflated_ = info.compression_method == kDeflated;
    rawRemaining_ = info.compressed_size;
    expectedSize_ = info.uncompressed_size;
    expectedCrc_ = static_cast<std::uint32_t>(info.crc);
    crc_ = 0;

    if (encrypted) {
        if (password.empty() || rawRemaining_ < ZipCrypto::kHeaderSize)
            return kArchiveWrongPassword;
        std::uint8_t header[ZipCrypto::kHeaderSize];
        // The header is read while crypto_ is still empty, so ReadRaw hands it over as stored;
        // every read after crypto_ is set is deciphered, and the header's bytes count against the
        // compressed size.
        if (const std::uint32_t result = ReadRaw(header, sizeof header); result != kArchiveOk)
            return result;
        // With the sizes behind the data the CRC was not known when the header was made.
        const auto check = static_cast<std::uint8_t>(
            (info.flag & kFlagDataDescriptor) ? info.dosDate >> 8 : info.crc >> 24);
        crypto_.emplace(password);
        if (!crypto_->AcceptHeader(header, check))
            return kArchiveWrongPassword;
    }
    if (deflated_) {
        // Negative window bits select raw deflate data, with no zlib header or trailer.
        if (inflateInit2(&inflater_, -MAX_WBITS) != Z_OK)
            return kArchiveInflateFailed;
        inflating_ = true;
        // An entry with 300 compressed bytes gets a 300-byte input buffer, not kChunkSize.
        input_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, rawRemaining_)));
    }
    return kArchiveOk;
}

std::uint32_t EntryStream::DataFault() const
{
    if (source_.ReadFailed())
        return kArchiveReadFailed;
    // Bad data under a password most likely means the password was wrong after all.
    return crypto_ ? kArchiveWrongPassword : kArchiveInflateFailed;
}

std::uint32_t EntryStream::ReadRaw(std::uint8_t* buffer, std::size_t size)
{
    if (size > rawRemaining_)
        return DataFault();
    if (source_.ReadAt(rawPosition_, buffer, size) != size)
        return DataFault();
    rawPosition_ += size;
    rawRemaining_ -= size;
    if (crypto_)
        crypto_->Decipher(buffer, size);
    return kArchiveOk;
}

std::uint32_t EntryStream::Read(void* buffer, std::size_t size, std::size_t& delivered)
{
    delivered = 0;
    if (!open_)
        return kArchiveBadArguments;
    auto* out = static_cast<std::uint8_t*>(buffer);
    // inflate's output counter is a uInt, so a larger request is cut to what it can count.
    size = std::min<std::size_t>(size, UINT_MAX);
    std::size_t produced = 0;
    const std::uint32_t result = deflated_ ? ReadDeflated(out, size, produced) : ReadStored(out, size, produced);
    if (result != kArchiveOk)
        return result;
    if (produced == 0)
        return Complete();
    total_ += produced;
    // Never more than the directory promised, whatever the data says.
    if (total_ > expectedSize_)
        return DataFault();
    // libdeflate's CRC uses the processor's carry-less multiply: several times zlib's speed.
    crc_ = libdeflate_crc32(crc_, out, produced);
    delivered = produced;
    return kArchiveOk;
}

std::uint32_t EntryStream::ReadStored(std::uint8_t* out, std::size_t size, std::size_t& produced)
{
    produced = static_cast<std::size_t>(std::min<std::uint64_t>(size, rawRemaining_));
    return produced == 0 ? kArchiveOk : ReadRaw(out, produced);
}

std::uint32_t EntryStream::ReadDeflated(std::uint8_t* out, std::size_t size, std::size_t& produced)
{
    inflater_.next_out = out;
    inflater_.avail_out = static_cast<uInt>(size);
    while (inflater_.avail_out > 0 && !streamEnd_) {
        if (inflater_.avail_in == 0) {
            // Refills input only once inflate has used all of it, reading at most what remains of
            // the entry.
            const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(input_.size(), rawRemaining_));
            if (chunk == 0)
                return DataFault();  // the data ends before the deflate stream does
            if (const std::uint32_t result = ReadRaw(input_.data(), chunk); result != kArchiveOk)
                return result;
            inflater_.next_in = input_.data();
            inflater_.avail_in = static_cast<uInt>(chunk);
        }
        const int status = inflate(&inflater_, Z_NO_FLUSH);
        // After the stream end the next call produces 0 bytes, which ends the entry in Read; raw
        // bytes left after it are never read.
        if (status == Z_STREAM_END)
            streamEnd_ = true;
        else if (status != Z_OK)
            return DataFault();
    }
    produced = size - inflater_.avail_out;
    return kArchiveOk;
}

std::uint32_t EntryStream::Complete() const
{
    // An entry of 1000 bytes that delivered 998, or whose running CRC differs from the
    // directory's, fails here even though every read succeeded.
    if (total_ != expectedSize_ || crc_ != expectedCrc_)
        return DataFault();
    return kArchiveOk;
}
