/*
 * Unpacks a zstd-compressed ustar archive, which lies in a region of an already open file, into
 * folders and regular files below a given folder. UnpackRuntimeArchive reads the region with pread
 * in chunks, decompresses each into a fixed output buffer and hands every piece to
 * TarWriter::Feed. TarWriter is a state machine that does not need blocks to line up with pieces:
 * it gathers header bytes until a 512-byte block is complete, then writes that file's data to an
 * open descriptor, then skips its padding. The first fault recorded sticks and stops further work,
 * and the outcome carries the fault, its reason and the files written. Success needs both the zstd
 * frame and the tar stream to have ended.
 */
#include "RuntimeArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// The ustar block size: a header is one block, and each file's data is padded to a multiple of it.
constexpr std::size_t kBlock = 512;
// Compressed bytes read from the file at a time, 1 MiB.
constexpr std::size_t kReadSize = 1 << 20;

// Lets unique_ptr free the zstd stream on every return path of UnpackRuntimeArchive.
struct DecoderDeleter {
    void operator()(ZSTD_DStream* stream) const { ZSTD_freeDStream(stream); }
};

// Must be called right after the failing call, before anything else can change errno.
std::string ErrnoText(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// An octal field of a ustar header; false for anything else (base-256 sizes are not ours).
bool ReadOctal(const unsigned char* field, std::size_t length, std::uint64_t& value)
{
    value = 0;
    std::size_t i = 0;
    while (i < length && field[i] == ' ')
        ++i;
    bool digits = false;
    for (; i < length && field[i] >= '0' && field[i] <= '7'; ++i) {
        // Refuses before value * 8 could pass 64 bits: below 2^60 the next step stays under 2^63 +
        // 7.
        if (value >> 60)
            return false;
        value = value * 8 + static_cast<unsigned>(field[i] - '0');
        digits = true;
    }
    // After the digits only spaces and NULs may follow: "0000644 \0" reads as 420, "12a" fails.
    for (; i < length; ++i) {
        if (field[i] != ' ' && field[i] != '\0')
            return false;
    }
    // A field of only spaces or NULs has no digits and fails.
    return digits;
}

// Takes bytes up to the first NUL or `length`, whichever comes first, because a full-width field
// has no terminator.
std::string Field(const unsigned char* field, std::size_t length)
{
    const auto* begin = reinterpret_cast<const char*>(field);
    return std::string(begin, strnlen(begin, length));
}

// Refuses empty and absolute paths and any empty, "." or ".." step, so an accepted name stays
// below the target folder: "a/b" passes, "a//b" and "a/../b" do not.
bool IsPlainRelativePath(std::string_view path)
{
    if (path.empty() || path.front() == '/')
        return false;
    while (!path.empty()) {
        // find gives npos when no slash is left; min turns that into the whole remaining step.
        const std::size_t end = std::min(path.find('/'), path.size());
        const std::string_view step = path.substr(0, end);
        if (step.empty() || step == "." || step == "..")
            return false;
        // end + 1 drops the slash too; at the last step end equals the size and the view empties.
        path.remove_prefix(std::min(end + 1, path.size()));
    }
    return true;
}

// Turns the decompressed stream into folders and files, header block by header block.
class TarWriter {
public:
    // `folder` is joined to entry paths by plain concatenation, so it must end with a slash.
    TarWriter(std::string folder, std::uint64_t limit) : folder_(std::move(folder)), limit_(limit) {}
    // Closes a file left open when unpacking stopped in the middle of its data.
    ~TarWriter()
    {
        if (out_ >= 0)
            ::close(out_);
    }

    // Takes the next piece of the stream; false once something went wrong (see Outcome).
    bool Feed(const unsigned char* data, std::size_t size)
    {
        // Each pass consumes a prefix of the piece in the current state: file data first, then its
        // padding, then the next header; a header split over two Feeds is assembled in header_.
        while (size > 0 && outcome_.fault == UnpackFault::kNone) {
            std::size_t used = 0;
            if (fileLeft_ > 0)
                used = WriteData(data, size);
            else if (padLeft_ > 0)
                used = Skip(size);
            else
                used = TakeHeader(data, size);
            data += used;
            size -= used;
        }
        return outcome_.fault == UnpackFault::kNone;
    }

    // Whether the stream ended where a tar archive may end.
    bool Complete() const { return ended_ && fileLeft_ == 0 && padLeft_ == 0; }
    UnpackOutcome& Outcome() { return outcome_; }

    // Keeps only the first fault, so failures that follow from it leave the reason unchanged.
    void Fail(UnpackFault fault, std::string reason)
    {
        if (outcome_.fault == UnpackFault::kNone) {
            outcome_.fault = fault;
            outcome_.reason = std::move(reason);
        }
    }

private:
    std::size_t WriteData(const unsigned char* data, std::size_t size)
    {
        // Writes at most what the current file still needs; the rest of the piece belongs to its
        // padding or the next header.
        const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(size, fileLeft_));
        std::size_t done = 0;
        while (done < piece) {
            const ssize_t written = ::write(out_, data + done, piece - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                Fail(UnpackFault::kCannotWrite, ErrnoText("cannot write " + folder_ + outcome_.files.back().path));
                // Returning the whole size ends Feed's loop; the fault is already set.
                return size;
            }
            done += static_cast<std::size_t>(written);
        }
        fileLeft_ -= piece;
        if (fileLeft_ == 0 && !CloseFile())
            return size;
        return piece;
    }

    bool CloseFile()
    {
        // out_ is cleared before close so the destructor never closes this descriptor again, even
        // if close fails.
        const int fd = out_;
        out_ = -1;
        if (::close(fd) != 0) {
            Fail(UnpackFault::kCannotWrite, ErrnoText("cannot write " + folder_ + outcome_.files.back().path));
            return false;
        }
        return true;
    }

    // Folders an archive does not list on their own come with their first file.
    bool MakeParents(const std::string& path)
    {
        // Creates each leading folder of the path in turn: for "a/b/c" it makes folder_ + "a",
        // then folder_ + "a/b"; folders that already exist are accepted.
        for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
            const std::string parent = folder_ + path.substr(0, slash);
            if (::mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST) {
                Fail(UnpackFault::kCannotWrite, ErrnoText("cannot create " + parent));
                return false;
            }
        }
        return true;
    }

    std::size_t Skip(std::size_t size)
    {
        const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(size, padLeft_));
        padLeft_ -= piece;
        return piece;
    }

    // Copies into header_ until a full block is there; headerFill_ returns to 0 before ReadHeader,
    // ready for the next header.
    std::size_t TakeHeader(const unsigned char* data, std::size_t size)
    {
        const std::size_t piece = std::min(size, kBlock - headerFill_);
        std::memcpy(header_ + headerFill_, data, piece);
        headerFill_ += piece;
        if (headerFill_ == kBlock) {
            headerFill_ = 0;
            ReadHeader();
        }
        return piece;
    }

    void ReadHeader()
    {
        // An all-zero block marks the archive's end; more zero blocks are accepted, but any other
        // header after it is damage.
        if (std::all_of(header_, header_ + kBlock, [](unsigned char c) { return c == 0; })) {
            ended_ = true;
            return;
        }
        if (ended_)
            return Fail(UnpackFault::kDamaged, "data after the archive's end");
        std::uint64_t checksum = 0;
        unsigned sum = 0;
        // The checksum is the byte sum of the whole header with its own 8-byte field counted as
        // spaces.
        for (std::size_t i = 0; i < kBlock; ++i)
            sum += (i >= 148 && i < 156) ? ' ' : header_[i];
        // Only ustar headers are taken, recognised by their magic at offset 257.
        if (std::memcmp(header_ + 257, "ustar", 5) != 0 || !ReadOctal(header_ + 148, 8, checksum) || checksum != sum)
            return Fail(UnpackFault::kDamaged, "an entry header does not check out");

        const std::string prefix = Field(header_ + 345, 155);
        const std::string name = Field(header_ + 0, 100);
        // A long path is split into a prefix and a name, which are joined here with a slash.
        std::string path = prefix.empty() ? name : prefix + "/" + name;
        // Trailing slashes are dropped before the path check, so "dir/" becomes "dir".
        while (!path.empty() && path.back() == '/')
            path.pop_back();
        std::uint64_t size = 0;
        std::uint64_t mode = 0;
        if (!IsPlainRelativePath(path) || !ReadOctal(header_ + 124, 12, size) || !ReadOctal(header_ + 100, 8, mode))
            return Fail(UnpackFault::kDamaged, "an entry has an unusable name or size: " + path);

        const char type = static_cast<char>(header_[156]);
        // Type 5 is a folder: it has no data, gets no entry in files, and one that already exists
        // is accepted.
        if (type == '5') {
            if (::mkdir((folder_ + path).c_str(), 0755) != 0 && errno != EEXIST)
                return Fail(UnpackFault::kCannotWrite, ErrnoText("cannot create " + folder_ + path));
            return;
        }
        // Only regular files ('0', or NUL in older tar headers) remain; links, devices and every
        // other type are damage.
        if (type != '0' && type != '\0')
            return Fail(UnpackFault::kDamaged, "entry " + path + " is neither a file nor a folder");
        // written_ never passes limit_, so the subtraction cannot wrap: with a limit of 100 and 60
        // written, a 50-byte file is refused.
        if (size > limit_ - written_)
            return Fail(UnpackFault::kDamaged, "the files are larger than the runtime's record says");
        written_ += size;
        if (!MakeParents(path))
            return;

        // The folder is new and ours: nothing in it can be a link, and O_EXCL keeps it so.
        out_ = ::open((folder_ + path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      static_cast<mode_t>((mode & 0111) ? 0755 : 0644));
        if (out_ < 0)
            return Fail(UnpackFault::kCannotWrite, ErrnoText("cannot create " + folder_ + path));
        // Recorded only once the file exists, so files.back() names the open file in later write
        // errors.
        outcome_.files.push_back({path, size});
        fileLeft_ = size;
        // Padding fills the data to whole blocks: 1000 bytes need 24, 1024 bytes none.
        padLeft_ = (kBlock - size % kBlock) % kBlock;
        // An empty file has no data to wait for, so it is closed at once.
        if (size == 0)
            CloseFile();
    }

    const std::string folder_;
    const std::uint64_t limit_;
    // Sum of the file sizes accepted so far, checked against limit_ before each file.
    std::uint64_t written_ = 0;
    unsigned char header_[kBlock] {};
    // Bytes of the current header gathered so far, 0 to 511 between calls.
    std::size_t headerFill_ = 0;
    std::uint64_t fileLeft_ = 0;
    std::uint64_t padLeft_ = 0;
    bool ended_ = false;
    // The file being written, or -1 between files.
    int out_ = -1;
    UnpackOutcome outcome_;
};

}  // namespace

UnpackOutcome UnpackRuntimeArchive(const RuntimeArchivePlace& place, const std::string& folder)
{
    TarWriter writer(folder, place.unpackedSize);
    std::unique_ptr<ZSTD_DStream, DecoderDeleter> decoder(ZSTD_createDStream());
    if (!decoder) {
        writer.Fail(UnpackFault::kCannotWrite, "out of memory");
        return std::move(writer.Outcome());
    }
    std::vector<unsigned char> input(kReadSize);
    std::vector<unsigned char> output(ZSTD_DStreamOutSize());
    std::uint64_t position = place.offset;
    const std::uint64_t end = place.offset + place.size;
    // Starts nonzero so that an empty region still goes through the flush below and is reported as
    // cut short.
    std::size_t lastResult = 1;
    while (position < end) {
        // Never reads past the region's end, and at most 1 MiB at a time.
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(input.size(), end - position));
        const ssize_t got = ::pread(place.fd, input.data(), want, static_cast<off_t>(position));
        if (got < 0 && errno == EINTR)
            continue;
        // A read of 0 bytes means the file is shorter than the region says.
        if (got <= 0) {
            writer.Fail(UnpackFault::kDamaged, got < 0 ? ErrnoText("cannot read the program") : "the program ends inside its runtime");
            return std::move(writer.Outcome());
        }
        position += static_cast<std::uint64_t>(got);
        ZSTD_inBuffer in {input.data(), static_cast<std::size_t>(got), 0};
        // Each call fills at most one output buffer, so the same chunk is fed again until zstd has
        // consumed all of it, each output piece going to the writer.
        while (in.pos < in.size) {
            ZSTD_outBuffer out {output.data(), output.size(), 0};
            lastResult = ZSTD_decompressStream(decoder.get(), &out, &in);
            if (ZSTD_isError(lastResult)) {
                writer.Fail(UnpackFault::kDamaged, std::string("the runtime does not decompress: ") + ZSTD_getErrorName(lastResult));
                return std::move(writer.Outcome());
            }
            if (!writer.Feed(output.data(), out.pos))
                return std::move(writer.Outcome());
        }
    }
    // Whatever zstd still holds once the input is used up; 0 means the frame ended.
    while (lastResult != 0) {
        ZSTD_inBuffer in {nullptr, 0, 0};
        ZSTD_outBuffer out {output.data(), output.size(), 0};
        lastResult = ZSTD_decompressStream(decoder.get(), &out, &in);
        if (ZSTD_isError(lastResult)) {
            writer.Fail(UnpackFault::kDamaged, std::string("the runtime does not decompress: ") + ZSTD_getErrorName(lastResult));
            return std::move(writer.Outcome());
        }
        // No output from an empty input means zstd has nothing more to give; lastResult then tells
        // whether the frame was complete.
        if (out.pos == 0)
            break;
        if (!writer.Feed(output.data(), out.pos))
            return std::move(writer.Outcome());
    }
    // A frame cut in the middle of a file leaves lastResult nonzero or data still owed, and either
    // one is reported as cut short.
    if (lastResult != 0 || !writer.Complete())
        writer.Fail(UnpackFault::kDamaged, "the runtime's archive is cut short");
    return std::move(writer.Outcome());
}
