#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "plat/ui/Types.h"
#include "skin/SkinValues.h"
#include "skin/resources/CIMageData.h"

namespace plat {
class DC;
}

// Decodes the skin's pictures once and keeps them, by exact name, for the life of the
// process. One per process.
class CImageManager {
public:
    static CImageManager& Instance();
    CImageManager(const CImageManager&) = delete;
    CImageManager& operator=(const CImageManager&) = delete;

    // Reads and decodes the archive entry `name` unless it is cached. False when it is
    // missing or no picture; nothing is cached then, so a later call tries again.
    bool LoadImage(const std::string& name);
    // As LoadImage, and completes `rect`: for a cached picture right and bottom become
    // left + width and top + height; for a new one only zero right and bottom are filled in,
    // and the picture records that rectangle with the two extra values.
    bool LoadImageRect(const std::string& name, plat::Rect& rect, int frameCount, int frameMode);
    // Replaces the cached picture `name` with the disk file `path` decoded with `channels`.
    bool LoadImageFromFile(const std::string& path, const std::string& name, int channels, int& width, int& height);

    // What a control keeps of a picture attribute: `name` when its picture is cached (loaded
    // now when needed), else empty with a note, so that a missing picture is simply not
    // drawn. An empty name asks for no picture.
    skin::Reading<std::string> ReadPicture(std::string_view name);
    // The note about a picture that cannot be had.
    static skin::Note MissingPictureNote(std::string_view name);

    std::shared_ptr<CIMageData> GetImage(const std::string& name) const;
    bool Remove(const std::string& name);
    void Clear();

    // Blends `source` (x, y, width, height of the picture) onto `target` of the DC with the
    // picture's own alpha, stretching when the sizes differ. False when either is missing.
    static bool DrawImage(const plat::Bitmap* bitmap, plat::DC* dc, const plat::Rect& target, const plat::Rect& source);

private:
    CImageManager() = default;
    std::shared_ptr<CIMageData> Decode(const std::string& name) const;
    // Gives `bitmap` its "NAME@2x" companion from the skin when the skin has one.
    void AddDetailed(plat::Bitmap& bitmap, const std::string& name) const;

    std::map<std::string, std::shared_ptr<CIMageData>> images_;
};
