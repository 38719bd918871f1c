#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fresh folder for one test, removed with everything in it afterwards. Ends with "/".
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }
    // Every regular file below the folder, as paths relative to it, sorted.
    std::vector<std::string> Files() const;

private:
    std::string path_;
};

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
// Bytes that deflate well but not trivially, so that several chunks are needed.
std::string SampleText(std::size_t size);

// Runs Info-ZIP `zip` with `arguments` inside `folder`; true when it succeeded.
bool RunZip(const std::string& folder, const std::string& arguments);

// An entry for archives that `zip` will not make (hostile names, chosen hosts and extras).
struct CraftedEntry {
    std::string name;
    std::string content;
    std::uint32_t versionMadeBy = 0x031E;  // Unix host
    std::uint32_t externalAttributes = 0100644u << 16;
    std::string centralExtra = {};
    std::string localExtra = {};
    bool stored = false;
    // Stored and enciphered with this password, the CRC's high byte as the check byte and no
    // data descriptor (the layout Info-ZIP never writes).
    std::string password = {};
};

// Writes the entries with minizip's own writer.
bool WriteCraftedZip(const std::string& path, const std::vector<CraftedEntry>& entries);

// An "UT" extra block: flags, then the given Unix times.
std::string UnixTimeExtra(std::uint8_t flags, const std::vector<std::uint32_t>& times);
