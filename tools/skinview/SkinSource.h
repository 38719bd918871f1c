#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plat/sys/Result.h"

struct _tagXMLNode;

// The skin being looked at: a folder (zipped in memory), a zip archive, or the skin built
// into the program. Once opened it is the process's skin (CResourceManager), so that
// dialogs build from it.
class SkinSource {
public:
    // `path` empty: the built-in skin. `password` unlocks encrypted entries (pictures).
    static plat::Result<SkinSource> Open(const std::string& path, const std::string& password);

    // Where the skin came from, for messages.
    const std::string& Origin() const { return origin_; }
    const std::vector<std::string>& EntryNames() const { return names_; }
    // Entries that are in the archive but cannot be unpacked (most often a wrong password).
    std::vector<std::string> UnreadableEntries() const;
    // The archive entry `name` parsed as a skin file, or why it cannot be had.
    plat::Result<std::shared_ptr<_tagXMLNode>> ReadXml(const std::string& name) const;

private:
    SkinSource() = default;
    plat::Status Use(std::vector<std::uint8_t> archive, const std::string& password);

    std::string origin_;
    std::vector<std::string> names_;
};
