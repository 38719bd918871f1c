#pragma once

#include <string>
#include <string_view>

// What an archive's symbolic links may do: nothing that is written or read through them may
// leave the folder the archive is extracted to. `base` is that folder, ending with "/";
// paths below it use "/" and hold no ".." (the reader refuses such entry names).

// Whether a link at `linkPath` with `target` leads to a place inside `base`. The target is
// resolved from the link's own folder step by step as the system would, following links
// already on the disk (a bounded number of times); steps that do not exist yet are taken
// as written. A target that is absolute, empty, or leaves `base` at any step is refused.
bool LinkStaysInside(const std::string& base, std::string_view linkPath, std::string_view target);

// The same by the names alone, as if nothing were on the disk yet: for archives not yet
// extracted.
bool LinkTargetStaysInside(std::string_view linkPath, std::string_view target);

// Creates `relativeFolder` below `base` level by level. A symbolic link on the way (left by an
// earlier extraction) is replaced by a real folder rather than followed; a file on the way
// fails.
bool MakeFoldersInside(const std::string& base, std::string_view relativeFolder);
