/*
 * Caches decoded skin pictures by name. Entries come either from the skin archive (Decode, through
 * CResourceManager and DecodePicture) or from a disk file, and are wrapped with their size and a
 * placement rectangle. On high-density screens an "@2x" archive entry is attached to the bitmap
 * when one exists. Entries are added only on success. GetImage hands out shared pointers, so
 * Remove and Clear drop entries while holders keep theirs alive.
 */
#include "skin/resources/CImageManager.h"

#include <span>
#include <vector>

#include "plat/sys/File.h"
#include "plat/ui/DC.h"
#include "plat/ui/SystemMetrics.h"
#include "skin/SkinReport.h"
#include "skin/resources/CResourceManager.h"
#include "skin/resources/PictureDecoder.h"

namespace {

// A package's background picture is read whole; anything larger is no picture of ours.
constexpr std::int64_t kMaxPictureFile = 64ll << 20;

// The rectangle starts at the origin with the bitmap's own size; width and height are read before
// the bitmap is moved in.
std::shared_ptr<CIMageData> MakeImage(plat::Bitmap bitmap, const std::string& name)
{
    auto image = std::make_shared<CIMageData>();
    image->width = bitmap.Width();
    image->height = bitmap.Height();
    image->rect = {0, 0, image->width, image->height};
    image->bitmap = std::move(bitmap);
    image->name = name;
    return image;
}

// "Btn_Normal.png" → "Btn_Normal@2x.png": the same picture with twice the pixels each way.
std::string DetailedName(const std::string& name)
{
    // Only a dot after the last slash marks an extension: "skin.d/Btn" becomes "skin.d/Btn@2x",
    // and a name with no dot gets "@2x" at its end.
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::size_t at = hasExtension ? dot : name.size();
    return name.substr(0, at) + "@2x" + name.substr(at);
}

}  // namespace

CImageManager& CImageManager::Instance()
{
    static CImageManager instance;
    return instance;
}

std::shared_ptr<CIMageData> CImageManager::Decode(const std::string& name) const
{
    std::size_t size = 0;
    const auto bytes = CResourceManager::Instance().ReadFile(name, size);
    if (!bytes)
        return {};
    // The reader's buffer carries trailing zero bytes; passing `size` keeps them out of the
    // decoder.
    auto bitmap = DecodePicture({reinterpret_cast<const std::uint8_t*>(bytes->data()), size});
    if (!bitmap || bitmap->IsNull())
        return {};
    // The companion is looked up only when the pixel ratio is above 1, so ordinary screens make no
    // second read.
    if (plat::DevicePixelRatio() > 1.0)
        AddDetailed(*bitmap, name);
    return MakeImage(std::move(*bitmap), name);
}

void CImageManager::AddDetailed(plat::Bitmap& bitmap, const std::string& name) const
{
    const std::string detailedName = DetailedName(name);
    std::size_t size = 0;
    const auto bytes = CResourceManager::Instance().ReadFile(detailedName, size);
    if (!bytes)
        return;  // scaled up smoothly when drawn
    auto detailed = DecodePicture({reinterpret_cast<const std::uint8_t*>(bytes->data()), size});
    // A companion that fails to decode, or that SetDetailed refuses at ratio 2, is reported; the
    // base picture is still returned.
    if (!detailed || !bitmap.SetDetailed(std::move(*detailed), 2))
        skin::Report({detailedName, {}}, "not a picture of twice the size of \"" + name + "\"; the picture is scaled up instead");
}

bool CImageManager::LoadImage(const std::string& name)
{
    if (images_.contains(name))
        return true;
    auto image = Decode(name);
    if (!image)
        return false;
    images_.emplace(name, std::move(image));
    return true;
}

skin::Reading<std::string> CImageManager::ReadPicture(std::string_view name)
{
    std::string picture(name);
    // An empty name succeeds without loading, so "no picture" is never reported as missing.
    if (picture.empty() || LoadImage(picture))
        return {picture, {}};
    return {std::string(), MissingPictureNote(name)};
}

skin::Note CImageManager::MissingPictureNote(std::string_view name)
{
    return "the picture \"" + std::string(name) + "\" is missing or damaged; not drawn";
}

bool CImageManager::LoadImageRect(const std::string& name, plat::Rect& rect, int frameCount, int frameMode)
{
    if (const auto cached = GetImage(name)) {
        // The cached size wins over whatever the caller's rectangle held.
        rect.right = rect.left + cached->width;
        rect.bottom = rect.top + cached->height;
        return true;
    }
    auto image = Decode(name);
    if (!image)
        return false;
    // A zero right or bottom means the picture's size: {10, 20, 0, 0} for a 32 × 16 picture
    // becomes {10, 20, 42, 36}. Nonzero edges stay as given.
    if (rect.right == 0)
        rect.right = rect.left + image->width;
    if (rect.bottom == 0)
        rect.bottom = rect.top + image->height;
    image->rect = rect;
    image->frameCount = frameCount;
    image->frameMode = frameMode;
    images_.emplace(name, std::move(image));
    return true;
}

bool CImageManager::LoadImageFromFile(const std::string& path, const std::string& name, int channels, int& width,
                                      int& height)
{
    // The old entry goes first, so a failed load leaves nothing under that name rather than the
    // previous picture.
    images_.erase(name);
    auto file = plat::File::OpenRead(path);
    if (!file)
        return false;
    const std::int64_t fileSize = file->Size();
    // Empty files and files over 64 MiB are refused before any buffer is allocated.
    if (fileSize <= 0 || fileSize > kMaxPictureFile)
        return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(fileSize));
    // A short read fails the load rather than decoding a truncated picture.
    if (file->ReadFull(bytes.data(), bytes.size()) != fileSize)
        return false;
    auto bitmap = DecodePicture(bytes, channels);
    if (!bitmap || bitmap->IsNull())
        return false;
    width = bitmap->Width();
    height = bitmap->Height();
    images_.emplace(name, MakeImage(std::move(*bitmap), name));
    return true;
}

std::shared_ptr<CIMageData> CImageManager::GetImage(const std::string& name) const
{
    const auto it = images_.find(name);
    return it == images_.end() ? nullptr : it->second;
}

bool CImageManager::Remove(const std::string& name)
{
    return images_.erase(name) > 0;
}

void CImageManager::Clear()
{
    images_.clear();
}

bool CImageManager::DrawImage(const plat::Bitmap* bitmap, plat::DC* dc, const plat::Rect& target, const plat::Rect& source)
{
    if (!bitmap || bitmap->IsNull() || !dc)
        return false;
    // Constant alpha 255 with per-pixel source alpha, which expects the premultiplied pixels that
    // DecodePicture produces.
    dc->DrawBitmap(target, *bitmap, source, {plat::AC_SRC_OVER, 0, 255, plat::AC_SRC_ALPHA});
    return true;
}
