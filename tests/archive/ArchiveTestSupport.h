#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"

// Every regular file below `folder`, as paths relative to it, sorted.
std::vector<std::string> FilesBelow(const std::string& folder);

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
    std::uint32_t flags = 0;  // general-purpose bits to set, such as 0x800 (the name is UTF-8)
    // Stored and enciphered with this password, the CRC's high byte as the check byte and no
    // data descriptor (the layout Info-ZIP never writes).
    std::string password = {};
};

// Writes the entries with minizip's own writer.
bool WriteCraftedZip(const std::string& path, const std::vector<CraftedEntry>& entries);

// A symbolic link made on a Unix host: its data is the target.
CraftedEntry LinkEntry(const std::string& name, const std::string& target);

// An "UT" extra block: flags, then the given Unix times.
std::string UnixTimeExtra(std::uint8_t flags, const std::vector<std::uint32_t>& times);
