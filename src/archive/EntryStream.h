#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <minizip/unzip.h>
#include <zlib.h>

#include "archive/ArchiveStream.h"
#include "archive/ZipCrypto.h"

// The inflated bytes of the archive's current entry. Every entry takes the same way: raw
// bytes read in large blocks straight from the source (minizip finds where they start),
// deciphered when the entry has a password, inflated or copied, and
// checked against the directory's size and CRC at the end.
class EntryStream {
public:
    // What one read of an extraction asks for; larger pieces mean fewer system calls.
    static constexpr std::size_t kChunkSize = 256 * 1024;

    EntryStream(unzFile archive, ArchiveStream& source);
    ~EntryStream();
    EntryStream(const EntryStream&) = delete;
    EntryStream& operator=(const EntryStream&) = delete;

    // Opens the current entry of the archive, described by `info`. An empty password means none.
    std::uint32_t Open(const unz_file_info64& info, std::string_view password);
    // Puts up to `size` bytes into `buffer`. At the end of the entry `delivered` is 0 and the
    // result tells whether the data was whole.
    std::uint32_t Read(void* buffer, std::size_t size, std::size_t& delivered);

private:
    std::uint32_t ReadRaw(std::uint8_t* buffer, std::size_t size);
    std::uint32_t ReadStored(std::uint8_t* out, std::size_t size, std::size_t& produced);
    std::uint32_t ReadDeflated(std::uint8_t* out, std::size_t size, std::size_t& produced);
    std::uint32_t Complete() const;
    std::uint32_t DataFault() const;

    unzFile archive_;
    ArchiveStream& source_;
    bool open_ = false;
    bool deflated_ = false;
    bool inflating_ = false;
    bool streamEnd_ = false;
    std::optional<ZipCrypto> crypto_;
    std::uint64_t rawPosition_ = 0;
    std::uint64_t rawRemaining_ = 0;
    std::uint64_t expectedSize_ = 0;
    std::uint32_t expectedCrc_ = 0;
    std::uint64_t total_ = 0;
    std::uint32_t crc_ = 0;
    z_stream inflater_{};
    // Raw bytes waiting to be inflated; made for deflated entries only.
    std::vector<std::uint8_t> input_;
};
