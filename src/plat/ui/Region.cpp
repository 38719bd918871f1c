/*
 * Holds a pixel set as one-pixel-high horizontal runs, each covering the columns from left up to
 * but not including right on row y. FromRect and RoundRect build the runs row by row, already in
 * row order. Union appends another region's runs and then sorts and merges them back into
 * row-then-left order with no overlaps. Offset, Contains and Bounds read or shift the runs and
 * never reorder them.
 */
#include "plat/ui/Region.h"

#include <cmath>

namespace plat {

Region Region::FromRect(const Rect& rect) {
    Region region;
    if (rect.IsEmpty()) return region;
    // One run per row, so a rectangle of height h gives h runs; an empty rectangle gives an empty
    // region.
    for (int y = rect.top; y < rect.bottom; ++y) region.runs_.push_back({y, rect.left, rect.right});
    return region;
}

Region Region::RoundRect(const Rect& rect, int ellipseWidth, int ellipseHeight) {
    Region region;
    if (rect.IsEmpty()) return region;
    // Radii are half the ellipse size, capped at half the rectangle's side, so corners never cross
    // each other; negative sizes count as their magnitude.
    const double rx = std::min(std::abs(ellipseWidth), rect.Width()) / 2.0;
    const double ry = std::min(std::abs(ellipseHeight), rect.Height()) / 2.0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        // Distance of the row's centre from the nearest corner ellipse's centre line.
        const double centre = y + 0.5;
        double dy = 0;
        if (centre < rect.top + ry) dy = rect.top + ry - centre;
        else if (centre > rect.bottom - ry) dy = centre - (rect.bottom - ry);
        int inset = 0;
        if (ry > 0 && dy > 0) {
            const double t = std::min(1.0, dy / ry);
            // The inset is how far the ellipse curve lies inside the edge on this row. With rx =
            // ry = 2, row top+0 has dy = 1.5 and t = 0.75, so 2 - 2·0.661 ≈ 0.68 rounds to 1; row
            // top+1 has dy = 0.5, so 0.06 rounds to 0.
            inset = static_cast<int>(std::lround(rx - rx * std::sqrt(1.0 - t * t)));
        }
        // A row whose insets meet or cross adds no run.
        if (rect.left + inset < rect.right - inset) region.runs_.push_back({y, rect.left + inset, rect.right - inset});
    }
    return region;
}

void Region::Union(const Region& other) {
    runs_.insert(runs_.end(), other.runs_.begin(), other.runs_.end());
    // Appending alone would break the sorted, non-overlapping order kept in runs_.
    Normalise();
}

// Every run moves by the same amount, so the sorted order and lack of overlap stay as they were
// and no Normalise is needed.
void Region::Offset(int dx, int dy) {
    for (auto& run : runs_) {
        run.y += dy;
        run.left += dx;
        run.right += dx;
    }
}

bool Region::Contains(Point p) const {
    for (const auto& run : runs_) {
        if (run.y == p.y && p.x >= run.left && p.x < run.right) return true;
    }
    return false;
}

Rect Region::Bounds() const {
    if (runs_.empty()) return {};
    // Seeded from the first run rather than zeros, so a region far from the origin gets tight
    // bounds.
    Rect r{runs_.front().left, runs_.front().y, runs_.front().right, runs_.front().y + 1};
    for (const auto& run : runs_) {
        r.left = std::min(r.left, run.left);
        r.right = std::max(r.right, run.right);
        r.top = std::min(r.top, run.y);
        r.bottom = std::max(r.bottom, run.y + 1);
    }
    return r;
}

void Region::Normalise() {
    std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) {
        return a.y != b.y ? a.y < b.y : a.left < b.left;
    });
    std::vector<Run> merged;
    for (const auto& run : runs_) {
        // Runs that touch (left equal to the previous right) are merged as well as overlapping
        // ones, because right is exclusive: [0,5) and [5,9) become [0,9).
        if (!merged.empty() && merged.back().y == run.y && run.left <= merged.back().right) {
            merged.back().right = std::max(merged.back().right, run.right);
        } else {
            merged.push_back(run);
        }
    }
    runs_ = std::move(merged);
}

}  // namespace plat
