/*
 * Turns macro text into the encoded form and back, and reads macro files from disk in either form.
 * Encode deflates the text raw, then fills the 16-byte header with the magic, version, length and
 * CRC-32. Decode checks the magic, header size, version and claimed length, inflates into a buffer
 * one byte larger than claimed, and then compares the checksum. ReadMacroFile caps the file size
 * before reading anything, and ReadMacroText passes the bytes it returns on to Decode when they
 * are to be decoded.
 */
#include "engine/MacroCodec.h"

#include <zlib.h>

#include <cstring>

#include "plat/sys/File.h"
#include "plat/sys/LittleEndian.h"

namespace VornMacro {

namespace {

using TextResult = plat::Result<std::string>;

// The caller must have sized `out` to hold offset + 4 bytes; Encode calls this only after resizing
// to the header plus the deflated bytes.
void PutUInt32(std::string& out, std::size_t offset, std::uint32_t value)
{
    plat::StoreLittle32(reinterpret_cast<std::uint8_t*>(out.data() + offset), value);
}

// Decode calls this at offsets 8 and 12 only after checking that the bytes hold a full header.
std::uint32_t GetUInt32(std::string_view in, std::size_t offset)
{
    return plat::LoadLittle32(reinterpret_cast<const std::uint8_t*>(in.data() + offset));
}

// crc32(0, nullptr, 0) gives zlib's starting value, so the result is the CRC-32 of the whole text
// taken in one pass.
std::uint32_t Crc32(std::string_view text)
{
    return static_cast<std::uint32_t>(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

}  // namespace

// Only the four magic bytes are compared: a 10-byte input that starts with them passes here, and
// Decode then refuses it for a short header.
bool IsEncoded(std::string_view bytes)
{
    return bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

plat::Result<std::string> Encode(std::string_view text)
{
    // Checked before deflating, so whatever Encode writes stays within the length that Decode
    // accepts.
    if (text.size() > kMaxTextSize)
        return TextResult::Failure("the macro is larger than 1 MiB");
    z_stream stream {};
    // Negative window bits give a raw deflate stream with no zlib wrapper or Adler checksum; the
    // CRC-32 in the header does that checking instead.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return TextResult::Failure("cannot start deflating");
    // deflateBound is the most that deflate can write for this input, so one Z_FINISH call must
    // fit. The zero fill leaves bytes 5 to 7 of the header at zero.
    std::string out(kHeaderSize + deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + kHeaderSize);
    stream.avail_out = static_cast<uInt>(out.size() - kHeaderSize);
    const int status = deflate(&stream, Z_FINISH);
    // total_out is read before deflateEnd frees the stream state, which happens on both the
    // success and the failure path.
    const std::size_t written = stream.total_out;
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        return TextResult::Failure("cannot deflate the macro");
    // For example, 1000 bytes of text that deflate to 300 give a 316-byte result whose offset 8
    // holds 1000.
    out.resize(kHeaderSize + written);
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    out[4] = static_cast<char>(kVersion);
    PutUInt32(out, 8, static_cast<std::uint32_t>(text.size()));
    PutUInt32(out, 12, Crc32(text));
    return out;
}

plat::Result<std::string> Decode(std::string_view bytes)
{
    if (!IsEncoded(bytes))
        return TextResult::Failure("not an encoded macro (no MVMC mark)");
    if (bytes.size() < kHeaderSize)
        return TextResult::Failure("damaged encoded macro: the header is cut short");
    if (static_cast<std::uint8_t>(bytes[4]) != kVersion)
        return TextResult::Failure("encoded macro of unknown version " + std::to_string(static_cast<unsigned char>(bytes[4])));
    const std::uint32_t length = GetUInt32(bytes, 8);
    // Checked before allocating, so a damaged header cannot ask for a huge buffer.
    if (length > kMaxTextSize)
        return TextResult::Failure("damaged encoded macro: it claims " + std::to_string(length) + " bytes");

    // One byte of room past the claimed length shows a stream that holds more than it says.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    z_stream stream {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return TextResult::Failure("cannot start inflating");
    const std::string_view packed = bytes.substr(kHeaderSize);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(text.data());
    stream.avail_out = static_cast<uInt>(text.size());
    const int status = inflate(&stream, Z_FINISH);
    const std::size_t produced = stream.total_out;
    // Bytes left after the end of the deflate stream make the input count as damaged.
    const bool allInputUsed = stream.avail_in == 0;
    inflateEnd(&stream);
    // A header that claims 100 bytes over a stream that inflates to 101 bytes is caught here: the
    // spare byte takes the extra, so produced is 101.
    if (status != Z_STREAM_END || produced != length || !allInputUsed)
        return TextResult::Failure("damaged encoded macro: the deflated text does not inflate to its length");
    // Drops the spare byte, which is still zero.
    text.resize(length);
    if (Crc32(text) != GetUInt32(bytes, 12))
        return TextResult::Failure("damaged encoded macro: checksum mismatch");
    return text;
}

plat::Result<std::string> ReadMacroFile(const std::string& path)
{
    // Deflate never grows data by more than a few bytes per 16 KiB block.
    constexpr std::int64_t kMaxFileSize = kHeaderSize + kMaxTextSize + kMaxTextSize / 1024 + 64;
    auto file = plat::File::OpenRead(path);
    if (!file)
        return TextResult::Failure(file.Error());
    const std::int64_t size = file->Size();
    if (size < 0)
        return TextResult::Failure("cannot read " + path);
    if (size > kMaxFileSize)
        return TextResult::Failure(path + " is too large for a macro");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // A short read fails the whole call rather than returning part of a macro.
    if (file->ReadFull(bytes.data(), bytes.size()) != size)
        return TextResult::Failure("cannot read " + path);
    return bytes;
}

plat::Result<MacroFileText> ReadMacroText(const std::string& path, std::optional<bool> encoded)
{
    using Failure = plat::Result<MacroFileText>;
    auto bytes = ReadMacroFile(path);
    if (!bytes)
        return Failure::Failure(bytes.Error());
    // With no flag, the magic decides. True forces a decode, which fails without the MVMC mark.
    // False returns the raw bytes even when they start with the mark.
    if (!encoded.value_or(IsEncoded(*bytes)))
        return MacroFileText {std::move(*bytes), false};
    auto decoded = Decode(*bytes);
    if (!decoded)
        return Failure::Failure(decoded.Error());
    return MacroFileText {std::move(*decoded), true};
}

}  // namespace VornMacro
