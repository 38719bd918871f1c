/*
 * Exercises the edit, slider, combo box and list view controls as children of a recording parent
 * window. Synthetic typing, keys, clicks, drags and wheel turns drive them. Their state is read
 * back through messages, notifications reaching the parent and captured pixels. The parent's seen
 * list holds the messages it received, and its handler lets a test answer some of them itself. The
 * owner-draw, custom-draw and colour tests use that handler to paint parts of the controls and
 * prove whose painting ended up on screen.
 */
#include <gtest/gtest.h>

#include "RecordingWindow.h"
#include "plat/ui/App.h"
#include "plat/ui/ComboBox.h"
#include "plat/ui/DC.h"
#include "plat/ui/Edit.h"
#include "plat/ui/ListView.h"
#include "plat/ui/Screenshot.h"
#include "plat/ui/Slider.h"
#include "plat/ui/SystemMetrics.h"
#include "plat/ui/TestInput.h"

namespace plat {
namespace {

using testing::RecordingWindow;

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitWindowSystem();
        ASSERT_TRUE(parent_.Create({"", WS_POPUP | WS_VISIBLE, 0, Rect::FromSize(0, 0, 400, 300)}));
    }
    HWND Parent() const { return parent_.GetSafeHwnd(); }
    // Keeps only WM_COMMAND wParams, whose low word is the control id and high word the
    // notification code, as MAKEWPARAM(8, CBN_SELCHANGE) below shows.
    std::vector<WPARAM> Commands() const {
        std::vector<WPARAM> out;
        for (const auto& r : parent_.seen) {
            if (r.message == WM_COMMAND) out.push_back(r.wParam);
        }
        return out;
    }
    RecordingWindow parent_;
};

TEST_F(ControlsTest, EditTakesTypedTextIncludingChineseAndKeepsEnterOutUnlessWanted) {
    struct Case {
        std::uint32_t style;
        const char* typed;
        const char* expected;
    };
    // Enter is dropped unless the edit is multiline with ES_WANTRETURN, which stores it as "\r\n".
    // A read-only edit ignores typing and keeps its text. UTF-8 Chinese passes through typing
    // unchanged.
    const Case cases[] = {
        {ES_MULTILINE | ES_AUTOHSCROLL, "ab中文\nc", "ab中文c"},
        {ES_AUTOHSCROLL, "x\ny", "xy"},
        {ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, "一\n二", "一\r\n二"},
        {ES_MULTILINE | ES_READONLY, "lost", "start"},
    };
    for (const Case& c : cases) {
        Edit edit;
        // Only the read-only case starts with text, so that its unchanged "start" is what gets
        // checked.
        ASSERT_TRUE(edit.Create(c.style & ES_READONLY ? "start" : "", WS_VISIBLE | c.style, Rect::FromSize(0, 0, 200, 60),
                                Parent(), 5));
        edit.SetFocus();
        test::TypeText(edit.GetSafeHwnd(), c.typed);
        EXPECT_EQ(edit.GetWindowText(), c.expected) << c.typed;
    }
    // Typing into the edits (id 5) reached the parent, and the first command it got was EN_CHANGE.
    EXPECT_FALSE(Commands().empty());
    EXPECT_EQ(HIWORD(Commands().front()), EN_CHANGE);
}

TEST_F(ControlsTest, EditFormatRectSelectionAndPassword) {
    Edit edit;
    ASSERT_TRUE(edit.Create("hello", WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL, Rect::FromSize(0, 0, 100, 24), Parent(), 6));
    // A format rectangle inside the 100x24 window must read back unchanged.
    const Rect format{3, 5, 97, 19};
    edit.SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
    Rect got;
    edit.SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got, format);
    // Selecting 1 to 3 covers "el", so replacing it yields "hELlo".
    edit.SendMessage(EM_SETSEL, 1, 3);
    // EM_GETSEL packs the start in the low word and the end in the high word.
    EXPECT_EQ(edit.SendMessage(EM_GETSEL), MAKELPARAM(1, 3));
    edit.SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("EL"));
    EXPECT_EQ(edit.GetWindowText(), "hELlo");
    edit.SetWindowText("新");
    EXPECT_EQ(edit.GetWindowText(), "新");

    Edit password;
    ASSERT_TRUE(password.Create("", WS_VISIBLE | ES_PASSWORD, Rect::FromSize(0, 30, 100, 24), Parent(), 7));
    // The mask character only changes what is drawn. GetWindowText still returns the typed text.
    password.SendMessage(EM_SETPASSWORDCHAR, '*');
    test::TypeText(password.GetSafeHwnd(), "pw");
    EXPECT_EQ(password.GetWindowText(), "pw");
    EXPECT_EQ(password.SendMessage(EM_GETPASSWORDCHAR), '*');
}

TEST_F(ControlsTest, SliderStepsByKeysClicksAndDragging) {
    Slider slider;
    ASSERT_TRUE(slider.Create(WS_VISIBLE | TBS_AUTOTICKS, Rect::FromSize(10, 10, 216, 40), Parent(), 501));
    // Range 0 to 6 with a page of 2. A position of 99 is clamped to the maximum, 6.
    slider.SendMessage(TBM_SETRANGE, 0, MAKELPARAM(0, 6));
    slider.SendMessage(TBM_SETPAGESIZE, 0, 2);
    slider.SendMessage(TBM_SETPOS, 1, 99);
    EXPECT_EQ(slider.SendMessage(TBM_GETPOS), 6);
    slider.SendMessage(TBM_SETPOS, 1, 0);

    // The right arrow steps one line up the range, from 0 to 1.
    test::Key(slider.GetSafeHwnd(), VK_RIGHT);
    EXPECT_EQ(slider.SendMessage(TBM_GETPOS), 1);
    Rect thumb;
    slider.SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    test::Click(slider.GetSafeHwnd(), {200, thumb.top + 5});  // right of the thumb: one page up the range
    // From 1, one page of 2 gives 3.
    EXPECT_EQ(slider.SendMessage(TBM_GETPOS), 3);
    slider.SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    // The grip is the thumb's centre. Dragging it to x 215, the far end of the 216-wide slider,
    // clamps the position to 6.
    const Point grip{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    test::MouseDown(slider.GetSafeHwnd(), grip);
    test::MouseMove(slider.GetSafeHwnd(), {215, grip.y});
    test::MouseUp(slider.GetSafeHwnd(), {215, grip.y});
    EXPECT_EQ(slider.SendMessage(TBM_GETPOS), 6);

    std::vector<UINT> codes;
    for (const auto& r : parent_.seen) {
        // Every mouse move while dragging sends a track; repeats are folded.
        if (r.message == WM_HSCROLL && static_cast<HWND>(r.lParam) == slider.GetSafeHwnd() &&
            (codes.empty() || codes.back() != LOWORD(r.wParam))) {
            codes.push_back(LOWORD(r.wParam));
        }
    }
    // The key gives LINEDOWN, the click PAGEDOWN, and the drag THUMBTRACK and then THUMBPOSITION
    // on release. Each of the three actions ends with ENDTRACK.
    EXPECT_EQ(codes, (std::vector<UINT>{TB_LINEDOWN, TB_ENDTRACK, TB_PAGEDOWN, TB_ENDTRACK, TB_THUMBTRACK, TB_THUMBPOSITION,
                                        TB_ENDTRACK}));
}

TEST_F(ControlsTest, SliderPartsAreLeftToTheParentWhenItSkipsThem) {
    std::vector<std::pair<std::uint32_t, std::uintptr_t>> stages;
    // At prepaint the parent asks for item and postpaint stages. It paints the thumb magenta
    // itself and skips the default drawing, while the tics and channel keep the default drawing.
    parent_.handler = [&](UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_NOTIFY) return std::nullopt;
        auto* nm = reinterpret_cast<NMCUSTOMDRAW*>(l);
        if (nm->hdr.code != NM_CUSTOMDRAW) return std::nullopt;
        stages.emplace_back(nm->dwDrawStage, nm->dwItemSpec);
        if (nm->dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        if (nm->dwDrawStage == CDDS_ITEMPREPAINT && nm->dwItemSpec == TBCD_THUMB) {
            nm->hdc->FillSolidRect(nm->rc, RGB(255, 0, 255));
            return CDRF_SKIPDEFAULT;
        }
        return CDRF_DODEFAULT;
    };
    Slider slider;
    ASSERT_TRUE(slider.Create(WS_VISIBLE, Rect::FromSize(0, 0, 120, 40), Parent(), 502));
    auto shot = CaptureWindow(slider.GetSafeHwnd());
    ASSERT_TRUE(shot);
    Rect thumb;
    slider.SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    // 0xFFFF00FF is the parent's opaque magenta, which shows that the control did not draw its own
    // thumb over it.
    EXPECT_EQ(shot->Pixel(thumb.left + 2, thumb.top + 2), 0xFFFF00FFu);
    const std::vector<std::pair<std::uint32_t, std::uintptr_t>> expected{
        {CDDS_PREPAINT, 0}, {CDDS_ITEMPREPAINT, TBCD_TICS}, {CDDS_ITEMPREPAINT, TBCD_CHANNEL},
        {CDDS_ITEMPREPAINT, TBCD_THUMB}, {CDDS_POSTPAINT, 0}};
    // The stages must run prepaint, tics, channel, thumb, then postpaint. Only the first five are
    // compared because later paints may add more.
    ASSERT_GE(stages.size(), expected.size());
    EXPECT_EQ(std::vector(stages.begin(), stages.begin() + 5), expected);
}

TEST_F(ControlsTest, ComboBoxItemsSelectionAndNotifications) {
    ComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST | CBS_HASSTRINGS, Rect::FromSize(0, 0, 150, 24), Parent(), 8));
    // ADDSTRING appends and returns the new index. The INSERTSTRING at 0 then shifts both, so the
    // second added string sits at index 2, which the item data and the lookups below use.
    EXPECT_EQ(combo.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("普通")), 0);
    EXPECT_EQ(combo.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("增强")), 1);
    EXPECT_EQ(combo.SendMessage(CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("first")), 0);
    combo.SendMessage(CB_SETITEMDATA, 2, 77);
    EXPECT_EQ(combo.SendMessage(CB_GETITEMDATA, 2), 77);
    // An index of 5 with 3 items fails with CB_ERR and leaves no selection, so GETCURSEL gives -1.
    EXPECT_EQ(combo.SendMessage(CB_SETCURSEL, 5), CB_ERR);
    EXPECT_EQ(combo.SendMessage(CB_GETCURSEL), -1);
    EXPECT_EQ(combo.SendMessage(CB_SETCURSEL, 1), 1);
    EXPECT_TRUE(Commands().empty());  // programmatic selection notifies nobody
    const LRESULT length = combo.SendMessage(CB_GETLBTEXTLEN, 2);
    // One byte is added for the terminator, then the string is trimmed to the reported length.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    combo.SendMessage(CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    EXPECT_EQ(text, "增强");
    // A start of -1 searches the whole list.
    EXPECT_EQ(combo.SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("增强")), 2);

    // The down key moves from 1 to 2. Unlike CB_SETCURSEL it notifies, first SELCHANGE and then
    // SELENDOK.
    test::Key(combo.GetSafeHwnd(), VK_DOWN);
    EXPECT_EQ(combo.SendMessage(CB_GETCURSEL), 2);
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{MAKEWPARAM(8, CBN_SELCHANGE), MAKEWPARAM(8, CBN_SELENDOK)}));
    EXPECT_EQ(combo.GetWindowText(), "增强");

    ComboBox editable;
    // A CBS_DROPDOWN combo has an edit field, so typing sets its text and notifies EDITCHANGE.
    ASSERT_TRUE(editable.Create(WS_VISIBLE | CBS_DROPDOWN, Rect::FromSize(0, 40, 150, 24), Parent(), 9));
    test::TypeText(editable.GetSafeHwnd(), "改");
    EXPECT_EQ(editable.GetWindowText(), "改");
    EXPECT_EQ(Commands().back(), MAKEWPARAM(9, CBN_EDITCHANGE));
}

TEST_F(ControlsTest, ListViewRowsColumnsOwnerDrawAndClicks) {
    std::vector<UINT> drawnRows;
    std::vector<std::pair<UINT, int>> notes;
    // Every WM_NOTIFY is logged with its code and item. WM_MEASUREITEM sets rows 40 pixels tall,
    // so row 1 spans y 40 to 80. WM_DRAWITEM fills a list-view row blue when it is selected and
    // light grey otherwise.
    parent_.handler = [&](UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_NOTIFY) {
            const auto* nm = reinterpret_cast<const NMLISTVIEW*>(l);
            notes.emplace_back(nm->hdr.code, nm->iItem);
        }
        if (m == WM_MEASUREITEM) {
            reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemHeight = 40;
            return 1;
        }
        if (m == WM_DRAWITEM) {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
            if (item->CtlType != ODT_LISTVIEW) return std::nullopt;
            drawnRows.push_back(item->itemID);
            item->hDC->FillSolidRect(item->rcItem, (item->itemState & ODS_SELECTED) ? RGB(45, 149, 210) : RGB(240, 240, 240));
            return 1;
        }
        return std::nullopt;
    };
    ListView list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER | LVS_SINGLESEL,
                            Rect::FromSize(0, 0, 300, 200), Parent(), 12));
    for (int c = 0; c < 2; ++c) {
        // Two columns of 150 pixels, the second one right-aligned.
        LVCOLUMN column{LVCF_WIDTH | LVCF_TEXT | LVCF_FMT, c == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT, 150, c ? "设置" : "名称", c};
        EXPECT_EQ(list.SendMessage(LVM_INSERTCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column)), c);
    }
    for (int r = 0; r < 3; ++r) {
        const std::string name = "变量" + std::to_string(r);
        // The row is inserted at index r with lParam 100 + r, and its second column is then set
        // through LVM_SETITEMTEXT.
        LVITEM item{LVIF_TEXT | LVIF_PARAM, r, 0, 0, 0, const_cast<char*>(name.c_str()), 0, 100 + r};
        ASSERT_EQ(list.SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)), r);
        LVITEM cell{LVIF_TEXT, r, 1, 0, 0, const_cast<char*>("值"), 0, 0};
        ASSERT_EQ(list.SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&cell)), 1);
    }
    EXPECT_EQ(list.SendMessage(LVM_GETITEMCOUNT), 3);
    char buffer[32];
    LVITEM get{0, 0, 1, 0, 0, buffer, sizeof buffer, 0};
    // The result is the text's length in bytes, and the one character takes three in UTF-8.
    EXPECT_EQ(list.SendMessage(LVM_GETITEMTEXT, 2, reinterpret_cast<LPARAM>(&get)), 3);
    EXPECT_STREQ(buffer, "值");
    // The request goes in through the rectangle, with LVIR_LABEL in left and subitem 1 in top. Row
    // 1's second cell is then x 150, y 40, 150 by 40.
    Rect cellRect{LVIR_LABEL, 1, 0, 0};
    ASSERT_EQ(list.SendMessage(LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&cellRect)), 1);
    EXPECT_EQ(cellRect, Rect::FromSize(150, 40, 150, 40));

    // y 50 falls in row 1, which spans 40 to 80.
    test::Click(list.GetSafeHwnd(), {20, 50});
    EXPECT_EQ(list.SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    // The click must give exactly one NM_CLICK and one LVN_ITEMCHANGED for row 1.
    EXPECT_EQ(std::count(notes.begin(), notes.end(), std::pair<UINT, int>{NM_CLICK, 1}), 1);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), std::pair<UINT, int>{LVN_ITEMCHANGED, 1}), 1);
    auto shot = CaptureWindow(list.GetSafeHwnd());
    ASSERT_TRUE(shot);
    // 0xFF2D95D2 is the opaque form of RGB(45, 149, 210). y 45 lies in row 1 and y 5 in row 0.
    EXPECT_EQ(shot->Pixel(5, 45), 0xFF2D95D2u);  // the selected second row
    EXPECT_EQ(shot->Pixel(5, 5), 0xFFF0F0F0u);
    EXPECT_FALSE(drawnRows.empty());
}


// Turns a COLORREF into the opaque 0xAARRGGBB that Pixel returns, so RGB(200, 0, 0) becomes
// 0xFFC80000.
constexpr std::uint32_t Argb(COLORREF c) {
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

TEST_F(ControlsTest, EditFrameDrawnAtNcPaintStaysAroundTheFormatRect) {
    constexpr COLORREF kFrame = RGB(200, 0, 0);
    constexpr COLORREF kFill = RGB(0, 160, 0);
    // A single-line edit, a password edit and two multiline forms.
    for (const std::uint32_t style : {ES_AUTOHSCROLL, ES_PASSWORD, ES_MULTILINE | ES_AUTOHSCROLL, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN}) {
        Edit edit;
        ASSERT_TRUE(edit.Create("text", WS_VISIBLE | style, Rect::FromSize(10, 10, 120, 40), Parent(), 20));
        // The format rectangle leaves a 6-pixel margin inside the 120x40 window.
        const Rect format{6, 6, 114, 34};
        edit.SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
        // As the skin's edits do: fill everything, then frame the window; the DC keeps the
        // format rectangle out.
        edit.Subclass([&](HWND hwnd, UINT m, WPARAM w, LPARAM l, const auto& next) -> LRESULT {
            if (m != WM_NCPAINT) return next(m, w, l);
            PaintDC dc(hwnd);
            // The fill is inset 2 pixels and the frame sits on the outer edge, so the frame and
            // the fill meet around the format rectangle.
            const Rect all = Window::FromHandle(hwnd)->GetClientRect();
            dc->FillSolidRect(all.Deflate(2, 2), kFill);
            dc->FrameRect(all, kFrame);
            return 0;
        });
        edit.InvalidateRect(nullptr);
        auto shot = CaptureWindow(edit.GetSafeHwnd());
        ASSERT_TRUE(shot);
        // The corners show the frame. The points (3, 20) and (116, 20) lie between the frame and
        // the format rectangle and show the fill.
        EXPECT_EQ(shot->Pixel(0, 0), Argb(kFrame)) << style;
        EXPECT_EQ(shot->Pixel(119, 39), Argb(kFrame)) << style;
        EXPECT_EQ(shot->Pixel(3, 20), Argb(kFill)) << style;
        EXPECT_EQ(shot->Pixel(116, 20), Argb(kFill)) << style;
        // Inside the format rectangle the edit's own white, where no text is.
        EXPECT_EQ(shot->Pixel(100, 30), Argb(GetSysColor(COLOR_WINDOW))) << style;
    }
}

// Whether any pixel of the rectangle is mostly `colour` (text is drawn anti-aliased).
bool HasPixelNear(const Bitmap& shot, const Rect& r, COLORREF colour) {
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const std::uint32_t p = shot.Pixel(x, y);
            const int dr = static_cast<int>((p >> 16) & 0xFF) - GetRValue(colour);
            const int dg = static_cast<int>((p >> 8) & 0xFF) - GetGValue(colour);
            const int db = static_cast<int>(p & 0xFF) - GetBValue(colour);
            if (dr * dr + dg * dg + db * db < 80 * 80) return true;
        }
    }
    return false;
}

TEST_F(ControlsTest, EditsTakeTheirColoursFromTheParent) {
    const Brush yellow = Brush::Solid(RGB(255, 255, 0));
    std::vector<std::pair<UINT, HWND>> asked;
    // Both colour messages are answered with blue text and a yellow brush, and each one is logged
    // with the asking window.
    parent_.handler = [&](UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_CTLCOLOREDIT && m != WM_CTLCOLORSTATIC) return std::nullopt;
        asked.emplace_back(m, static_cast<HWND>(l));
        DC::FromWParam(w)->SetTextColor(RGB(0, 0, 255));
        return yellow.ToResult();
    };
    Edit edit;
    ASSERT_TRUE(edit.Create("IIII", WS_VISIBLE, Rect::FromSize(0, 0, 100, 24), Parent(), 21));
    Edit readOnly;
    ASSERT_TRUE(readOnly.Create("x", WS_VISIBLE | ES_READONLY, Rect::FromSize(0, 30, 100, 24), Parent(), 22));
    auto shot = CaptureWindow(edit.GetSafeHwnd());
    ASSERT_TRUE(shot);
    // The right end of the edit holds no text, so it shows the parent's yellow background.
    EXPECT_EQ(shot->Pixel(95, 20), Argb(RGB(255, 255, 0)));
    EXPECT_TRUE(HasPixelNear(*shot, {0, 0, 50, 24}, RGB(0, 0, 255)));
    // No near-black pixels remain, so the default text colour was replaced.
    EXPECT_FALSE(HasPixelNear(*shot, {0, 0, 50, 24}, RGB(0, 0, 0)));
    ASSERT_TRUE(CaptureWindow(readOnly.GetSafeHwnd()));
    // An editable edit asks with WM_CTLCOLOREDIT. A read-only one asks with WM_CTLCOLORSTATIC and
    // never with WM_CTLCOLOREDIT.
    EXPECT_NE(std::find(asked.begin(), asked.end(), std::pair{WM_CTLCOLOREDIT, edit.GetSafeHwnd()}), asked.end());
    EXPECT_NE(std::find(asked.begin(), asked.end(), std::pair{WM_CTLCOLORSTATIC, readOnly.GetSafeHwnd()}), asked.end());
    EXPECT_EQ(std::find(asked.begin(), asked.end(), std::pair{WM_CTLCOLOREDIT, readOnly.GetSafeHwnd()}), asked.end());
}

TEST_F(ControlsTest, ComboBoxHeightIsFacePlusListAndItsEditPartIsAWindow) {
    const Brush green = Brush::Solid(RGB(0, 200, 0));
    HWND colouredFor = 0;
    parent_.handler = [&](UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_CTLCOLOREDIT) return std::nullopt;
        colouredFor = static_cast<HWND>(l);
        return green.ToResult();
    };
    ComboBox combo;
    // A face of 24 and room for the list below it, as the skin asks for.
    const int total = 24 + 8 * 11 + 30;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWN, Rect::FromSize(10, 10, 150, total), Parent(), 30));
    // The client area covers only the face.
    EXPECT_LT(combo.GetClientRect().Height(), total);  // the face only
    // Item height -1 reads back as 18, yet the face below keeps its 24 pixels.
    combo.SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 18);
    EXPECT_EQ(combo.SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(-1)), 18);
    EXPECT_EQ(combo.GetRectInParent(), Rect::FromSize(10, 10, 150, 24));
    Rect dropped;
    ASSERT_EQ(combo.SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped)), 1);
    const Rect face = combo.GetWindowRect();
    // The dropped rectangle starts at the face's top and is the full 142 pixels tall.
    EXPECT_EQ(dropped, (Rect{face.left, face.top, face.right, face.top + total}));
    // Moving it with a new total keeps the face; a height of the face alone keeps the list.
    combo.MoveWindow(Rect::FromSize(10, 12, 160, 200));
    EXPECT_EQ(combo.GetRectInParent(), Rect::FromSize(10, 12, 160, 24));
    combo.MoveWindow(Rect::FromSize(10, 12, 160, 24));
    combo.SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    // Moving to the face height alone keeps the 200 from the previous move as the list's height.
    EXPECT_EQ(dropped.Height(), 200);

    // The edit part is a real child window, found by its id and known to Window::FromHandle.
    const HWND editHwnd = combo.EditPart();
    ASSERT_NE(editHwnd, 0u);
    EXPECT_EQ(combo.GetDlgItem(ComboBox::kEditPartId), editHwnd);
    Window* editPart = Window::FromHandle(editHwnd);
    ASSERT_NE(editPart, nullptr);
    std::vector<WPARAM> typed;
    editPart->Subclass([&](HWND, UINT m, WPARAM w, LPARAM l, const auto& next) {
        if (m == WM_CHAR) typed.push_back(w);
        return next(m, w, l);
    });
    combo.SetFocus();
    // Typing at the combo reaches the edit part as WM_CHAR, one per character.
    test::TypeText(combo.GetSafeHwnd(), "ab");
    EXPECT_EQ(typed, (std::vector<WPARAM>{'a', 'b'}));
    EXPECT_EQ(combo.GetWindowText(), "ab");
    EXPECT_EQ(Commands().back(), MAKEWPARAM(30, CBN_EDITCHANGE));

    // The edit part can be placed, e.g. centred vertically in the face.
    editPart->MoveWindow(Rect::FromSize(4, 3, 100, 18));
    // Pumps so that the move is applied before it is read back.
    test::Pump(10);
    EXPECT_EQ(editPart->GetRectInParent(), Rect::FromSize(4, 3, 100, 18));
    auto shot = CaptureWindow(combo.GetSafeHwnd());
    ASSERT_TRUE(shot);
    // The edit part asks the parent for its colour under its own handle. (100, 12) lies inside the
    // moved edit (x 4 to 104, y 3 to 21), so it shows green.
    EXPECT_EQ(colouredFor, editHwnd);
    EXPECT_EQ(shot->Pixel(100, 12), Argb(RGB(0, 200, 0)));

    ComboBox list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | CBS_DROPDOWNLIST, Rect::FromSize(10, 50, 150, 100), Parent(), 31));
    // A drop-down list has no edit part, which is reported as 0.
    EXPECT_EQ(list.EditPart(), 0u);
}

TEST_F(ControlsTest, ListViewTellsItselfWhenItScrolls) {
    ListView list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | WS_VSCROLL | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL,
                            Rect::FromSize(0, 0, 200, 100), Parent(), 40));
    // One column and 40 rows in a list 100 pixels tall, so it can scroll.
    LVCOLUMN column{LVCF_WIDTH, LVCFMT_LEFT, 150, nullptr, 0};
    list.SendMessage(LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    for (int r = 0; r < 40; ++r) {
        const std::string text = "row " + std::to_string(r);
        LVITEM item{LVIF_TEXT, r, 0, 0, 0, const_cast<char*>(text.c_str()), 0, 0};
        list.SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    }
    std::vector<UINT> codes;
    list.Subclass([&](HWND, UINT m, WPARAM w, LPARAM l, const auto& next) {
        if (m == WM_VSCROLL) codes.push_back(LOWORD(w));
        return next(m, w, l);
    });
    // The list lays out its rows later, then shows its scroll bar: a few rounds, however slow.
    for (int round = 0; round < 5; ++round) test::Pump();

    // One wheel notch down makes the list send itself WM_VSCROLL with SB_LINEDOWN, which the
    // subclass sees.
    test::Wheel(list.GetSafeHwnd(), {50, 50}, -120);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), SB_LINEDOWN);
    EXPECT_GT(list.SendMessage(LVM_GETTOPINDEX), 0);

    codes.clear();
    list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0));
    EXPECT_EQ(list.SendMessage(LVM_GETTOPINDEX), 0);
    EXPECT_EQ(codes, (std::vector<UINT>{SB_TOP}));  // the program's own message, not a second one
    list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0));
    EXPECT_EQ(list.SendMessage(LVM_GETTOPINDEX), 1);

    codes.clear();
    // x 192 of the 200-pixel list is on the scroll bar, and with the top index at 1 the point y 70
    // is below the thumb.
    test::Click(list.GetSafeHwnd(), {192, 70});  // the scroll bar's track below its thumb
    EXPECT_EQ(codes, (std::vector<UINT>{SB_PAGEDOWN}));

    codes.clear();
    // Row 30 is selected, then Home moves to row 0. The list scrolls back to the top and reports
    // it as SB_THUMBPOSITION.
    LVITEM select{0, 0, 0, LVIS_SELECTED, LVIS_SELECTED, nullptr, 0, 0};
    list.SendMessage(LVM_SETITEMSTATE, 30, reinterpret_cast<LPARAM>(&select));
    list.SetFocus();
    test::Key(list.GetSafeHwnd(), VK_HOME);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), SB_THUMBPOSITION);
    EXPECT_EQ(list.SendMessage(LVM_GETTOPINDEX), 0);
}

}  // namespace
}  // namespace plat
