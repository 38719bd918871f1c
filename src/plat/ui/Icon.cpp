/*
 * Loads icons as Bitmaps and caches each id for the rest of the process behind a mutex, so the
 * pointers handed out stay valid. Ids from kFirstSystemIconId up map to the Qt style's standard
 * message-box icons at 32×32; lower ids map to the program's ICON resources. Failed loads are
 * cached too, as null entries, so a missing icon is not looked up again.
 */
#include "plat/ui/Icon.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QStyle>

#include <map>
#include <memory>
#include <mutex>

#include "plat/sys/Resources.h"
#include "plat/ui/BitmapImpl.h"
#include "plat/ui/WindowImpl.h"

namespace plat {

namespace {

constexpr int kSystemIconSize = 32;

std::unique_ptr<Bitmap> LoadSystemIcon(int id) {
    QStyle::StandardPixmap kind;
    switch (id) {
    case IDI_HAND: kind = QStyle::SP_MessageBoxCritical; break;
    case IDI_QUESTION: kind = QStyle::SP_MessageBoxQuestion; break;
    case IDI_EXCLAMATION: kind = QStyle::SP_MessageBoxWarning; break;
    case IDI_ASTERISK: kind = QStyle::SP_MessageBoxInformation; break;
    // IDI_ERROR, IDI_WARNING and IDI_INFORMATION share these ids, so four cases cover all seven
    // names; any other system id yields no icon.
    default: return nullptr;
    }
    detail::EnsureApplication();
    const QPixmap pixmap = QApplication::style()->standardIcon(kind).pixmap(kSystemIconSize, kSystemIconSize);
    if (pixmap.isNull()) return nullptr;
    return std::make_unique<Bitmap>(detail::ToBitmap(pixmap.toImage()));
}

std::unique_ptr<Bitmap> LoadIconResource(int id) {
    auto decoded = Bitmap::Decode(res::Find("ICON", id, res::kLanguageNeutral));
    if (!decoded) return nullptr;
    return std::make_unique<Bitmap>(std::move(*decoded));
}

}  // namespace

const Bitmap* LoadIcon(int id) {
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<Bitmap>> loaded;
    const std::lock_guard lock(mutex);
    const auto found = loaded.find(id);
    if (found != loaded.end()) return found->second.get();
    // The result is stored even when it is nullptr, so a failed id is answered from the map next
    // time.
    auto icon = id >= kFirstSystemIconId ? LoadSystemIcon(id) : LoadIconResource(id);
    return loaded.emplace(id, std::move(icon)).first->second.get();
}

namespace detail {

QIcon ToQIcon(const Bitmap* bitmap) {
    if (!bitmap || bitmap->IsNull()) return QIcon();
    return QIcon(QPixmap::fromImage(ImageView(*bitmap).copy()));
}

}  // namespace detail

}  // namespace plat
