#pragma once

#include <vector>

#include "plat/ui/Types.h"

namespace plat {

// A set of pixels kept as horizontal runs, like a GDI region.
class Region {
public:
    Region() = default;
    static Region FromRect(const Rect& rect);
    // CreateRoundRectRgn: corners are quarter ellipses of the given width and height.
    static Region RoundRect(const Rect& rect, int ellipseWidth, int ellipseHeight);

    void Union(const Region& other);
    void Offset(int dx, int dy);
    bool Contains(Point p) const;
    bool IsEmpty() const { return runs_.empty(); }
    Rect Bounds() const;

    struct Run {
        int y;
        int left;
        int right;
    };
    const std::vector<Run>& Runs() const { return runs_; }

private:
    void Normalise();
    std::vector<Run> runs_;  // sorted by y, then left; runs of one row never overlap
};

}  // namespace plat
