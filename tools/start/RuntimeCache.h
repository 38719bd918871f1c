#pragma once

#include <functional>
#include <string>

#include "RuntimeArchive.h"
#include "plat/sys/Result.h"

// The runtime a packed program carries, unpacked once per content into the user's cache.
struct RuntimeRequest {
    std::string cacheFolder;  // "$XDG_CACHE_HOME/talven", created when missing
    std::string key;          // names the runtime there: "runtime-<key>"
    std::uint64_t fileCount = 0;
    RuntimeArchivePlace archive;
    // Told what was found and done on the way (a damaged runtime replaced).
    std::function<void(const std::string&)> notice;
};

// The cache folder for the runtime: $XDG_CACHE_HOME when it is an absolute path, else
// ~/.cache, with "talven" below it.
plat::Result<std::string> RuntimeCacheFolder();

// Whether `folder` holds a whole runtime: its manifest is complete, names `fileCount` files,
// and every file is there with its size. The reason when not.
plat::Status CheckRuntime(const std::string& folder, std::uint64_t fileCount);

// The runtime's folder, ready to run: a whole one found is used as it is; a missing or
// damaged one, or one that is not the user's own (a link, another user's, or open to
// others' writing), is unpacked anew into a folder beside it and renamed into place, and
// runtimes of other versions unused for 30 days are removed then. The cache folder must be
// the user's own and no link; it is made private. Programs that start together take turns
// under a lock in the cache folder, so that one unpacks and the others find its result.
plat::Result<std::string> PrepareRuntime(const RuntimeRequest& request);
