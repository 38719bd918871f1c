/*
 * Builds Qt fonts from GDI-style font specs and supplies the default GUI font and the screen's
 * vertical dpi. Font's constructor makes sure the Qt application exists before MakeQFont measures
 * anything, then stores the result in its Impl. The default font is a function-local static,
 * created on first use and shared for the rest of the process.
 */
#include "plat/ui/Font.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include "plat/ui/FontImpl.h"
#include "plat/ui/WindowImpl.h"

namespace plat {

namespace {

QFont MakeQFont(const FontSpec& spec) {
    QFont font(QString::fromStdString(spec.face));
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setWeight(spec.weight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    // A height of 0 is taken as 12 pixels and treated as a cell height.
    const int height = spec.height == 0 ? 12 : spec.height;
    if (height < 0) {
        font.setPixelSize(-height);
    } else {
        // A cell height: choose the em size whose ascent plus descent gives that height.
        font.setPixelSize(height);
        const int cell = QFontMetrics(font).height();
        if (cell > 0 && cell != height) {
            // Example: asked for 20, with Qt giving a cell of 23 at pixel size 20, the estimate is
            // 20 × 20 / 23 = 17. Sizes 15 to 19 are then tried, and the one whose cell height is
            // nearest 20 is kept; on a tie the smaller size wins.
            const int estimate = std::max(1, height * height / cell);
            int best = estimate;
            int bestError = 1 << 20;
            for (int size = std::max(1, estimate - 2); size <= estimate + 2; ++size) {
                font.setPixelSize(size);
                const int error = std::abs(QFontMetrics(font).height() - height);
                if (error < bestError) best = size, bestError = error;
            }
            font.setPixelSize(best);
        }
    }
    return font;
}

}  // namespace

Font::Font(FontSpec spec) : spec_(std::move(spec)), impl_(std::make_unique<Impl>()) {
    detail::EnsureApplication();
    impl_->font = MakeQFont(spec_);
}

Font::~Font() = default;

FontSpec DefaultGuiFontSpec() { return FontSpec{"Microsoft Sans Serif", -11, FW_NORMAL, false, false}; }

const Font& DefaultGuiFont() {
    static const Font font(DefaultGuiFontSpec());
    return font;
}

int ScreenLogPixelsY() {
    detail::EnsureApplication();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Rounds the logical dpi to the nearest integer; with no primary screen, 96 is assumed.
    return screen ? static_cast<int>(screen->logicalDotsPerInchY() + 0.5) : 96;
}

}  // namespace plat
