#pragma once

#include <array>
#include <string>
#include <vector>

#include "skin/controls/CUILabel.h"

// One run of text of a CUILabelEx with its own colour per state (0: the control's colour).
struct LabelSegment {
    std::string text;
    std::array<plat::COLORREF, kStateCount> colors{};
};

// A label made of coloured text segments side by side (element `LabelEx`). Its window text
// is the segments' texts joined; the label draws the segments itself.
class CUILabelEx : public CUILabel {
public:
    explicit CUILabelEx(std::weak_ptr<CIDialogBuilder> owner);

    skin::Note SetAttribute(std::string_view name, std::string_view value) override;
    bool InitWindow() override;

    // Replaces the text of segment `index` (and its colour of `state` when the state is 0
    // to 5 and the colour not 0), or appends a segment when `index` is the segment count;
    // larger indexes change nothing. The label is then sized and drawn at once.
    virtual void SetSegment(std::size_t index, std::string_view text, int state, plat::COLORREF color);
    const std::vector<LabelSegment>& GetSegments() const { return segments_; }

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    // "text,state,R,G,B,..." with up to six groups of four numbers adds a segment.
    skin::Note AddSegmentValue(std::string_view value);
    void ShowJoinedText();
    void PaintSegments();

    std::vector<LabelSegment> segments_;
};
