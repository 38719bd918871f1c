/*
 * Keeps a process-wide registry of dialog templates keyed by id and converts dialog units to
 * pixels. RegisterDialogTemplate replaces any earlier template with the same id, and
 * FindDialogTemplate returns a copy, or a default-constructed template when the id is unknown.
 * DialogBaseUnits measures a font through Qt, and MapDialogRect scales each edge with MulDiv using
 * those base units.
 */
#include "plat/ui/DialogTemplate.h"

#include <QFontMetrics>

#include <cstdlib>
#include <map>

#include "plat/ui/FontImpl.h"

namespace plat {

namespace {

// A function-local static, so the map is built on first use whatever order static initialisers run
// in.
std::map<int, DialogTemplate>& Templates() {
    static std::map<int, DialogTemplate> templates;
    return templates;
}

}  // namespace

void RegisterDialogTemplate(int id, DialogTemplate dialogTemplate) { Templates()[id] = std::move(dialogTemplate); }

DialogTemplate FindDialogTemplate(int id) {
    const auto it = Templates().find(id);
    return it == Templates().end() ? DialogTemplate{} : it->second;
}

Size DialogBaseUnits(const Font& font) {
    const QFontMetrics metrics(QtFont(&font));
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Example: if the 52 letters are 312 pixels wide, 312 / 26 = 12 and (12 + 1) / 2 = 6, so the
    // halved average is rounded up.
    return {(width / 26 + 1) / 2, metrics.height()};
}

// Example: MulDiv(6, 1, 4) has product 6 and half 2, and (6 + 2) / 4 = 2, so 1.5 rounds to 2;
// MulDiv(-6, 1, 4) works on the magnitudes and gives -2.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const long long product = static_cast<long long>(a) * b;
    const long long half = std::llabs(c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const long long magnitude = (std::llabs(product) + half) / std::llabs(c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

Rect MapDialogRect(const Rect& r, Size base) {
    return {MulDiv(r.left, base.cx, 4), MulDiv(r.top, base.cy, 8), MulDiv(r.right, base.cx, 4),
            MulDiv(r.bottom, base.cy, 8)};
}

}  // namespace plat
