#pragma once

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <memory>
#include <optional>
#include <vector>

#include "plat/ui/DC.h"

namespace plat::detail {

// What a DC draws on: a live painter (a window's paint) of the given size.
struct DCTarget {
    QPainter* painter = nullptr;
    QSize size;
};

}  // namespace plat::detail

namespace plat {

struct DC::Impl {
    struct State {
        COLORREF text = RGB(0, 0, 0);
        COLORREF bk = RGB(255, 255, 255);
        int bkMode = OPAQUE;
        const Font* font = nullptr;
        Point origin;
        std::optional<QRegion> clip;  // device coordinates
    };

    std::unique_ptr<QImage> image;  // a memory DC's view of its bitmap; outlives its painter
    bool readable = false;          // a memory DC that blits may copy from
    std::unique_ptr<QPainter> ownPainter;
    QPainter* painter = nullptr;
    Bitmap* bitmap = nullptr;
    QSize size;
    State state;
    std::vector<State> saved;
    // What the DC may reach at all, whatever its clip (a native control's non-client paint
    // leaves out the part the control paints itself); device coordinates.
    std::optional<QRegion> visible;

    // Puts the DC's origin and clip on the painter before drawing.
    QPainter& Prepare();
    // Replaces the painter (a window's paint restarts after the Qt class painted).
    void Retarget(QPainter* p) { painter = p; }
};

}  // namespace plat
