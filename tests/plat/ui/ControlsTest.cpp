#include <gtest/gtest.h>

#include "RecordingWindow.h"
#include "plat/ui/App.h"
#include "plat/ui/ComboBox.h"
#include "plat/ui/DC.h"
#include "plat/ui/Edit.h"
#include "plat/ui/ListView.h"
#include "plat/ui/Screenshot.h"
#include "plat/ui/Slider.h"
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
    const Case cases[] = {
        {ES_MULTILINE | ES_AUTOHSCROLL, "ab中文\nc", "ab中文c"},
        {ES_AUTOHSCROLL, "x\ny", "xy"},
        {ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, "一\n二", "一\r\n二"},
        {ES_MULTILINE | ES_READONLY, "lost", "start"},
    };
    for (const Case& c : cases) {
        Edit edit;
        ASSERT_TRUE(edit.Create(c.style & ES_READONLY ? "start" : "", WS_VISIBLE | c.style, Rect::FromSize(0, 0, 200, 60),
                                Parent(), 5));
        edit.SetFocus();
        test::TypeText(edit.GetSafeHwnd(), c.typed);
        EXPECT_EQ(edit.GetWindowText(), c.expected) << c.typed;
    }
    EXPECT_FALSE(Commands().empty());
    EXPECT_EQ(HIWORD(Commands().front()), EN_CHANGE);
}

TEST_F(ControlsTest, EditFormatRectSelectionAndPassword) {
    Edit edit;
    ASSERT_TRUE(edit.Create("hello", WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL, Rect::FromSize(0, 0, 100, 24), Parent(), 6));
    const Rect format{3, 5, 97, 19};
    edit.SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
    Rect got;
    edit.SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got, format);
    edit.SendMessage(EM_SETSEL, 1, 3);
    EXPECT_EQ(edit.SendMessage(EM_GETSEL), MAKELPARAM(1, 3));
    edit.SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("EL"));
    EXPECT_EQ(edit.GetWindowText(), "hELlo");
    edit.SetWindowText("新");
    EXPECT_EQ(edit.GetWindowText(), "新");

    Edit password;
    ASSERT_TRUE(password.Create("", WS_VISIBLE | ES_PASSWORD, Rect::FromSize(0, 30, 100, 24), Parent(), 7));
    password.SendMessage(EM_SETPASSWORDCHAR, '*');
    test::TypeText(password.GetSafeHwnd(), "pw");
    EXPECT_EQ(password.GetWindowText(), "pw");
    EXPECT_EQ(password.SendMessage(EM_GETPASSWORDCHAR), '*');
}

TEST_F(ControlsTest, SliderStepsByKeysClicksAndDragging) {
    Slider slider;
    ASSERT_TRUE(slider.Create(WS_VISIBLE | TBS_AUTOTICKS, Rect::FromSize(10, 10, 216, 40), Parent(), 501));
    slider.SendMessage(TBM_SETRANGE, 0, MAKELPARAM(0, 6));
    slider.SendMessage(TBM_SETPAGESIZE, 0, 2);
    slider.SendMessage(TBM_SETPOS, 1, 99);
    EXPECT_EQ(slider.SendMessage(TBM_GETPOS), 6);
    slider.SendMessage(TBM_SETPOS, 1, 0);

    test::Key(slider.GetSafeHwnd(), VK_RIGHT);
    EXPECT_EQ(slider.SendMessage(TBM_GETPOS), 1);
    Rect thumb;
    slider.SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    test::Click(slider.GetSafeHwnd(), {200, thumb.top + 5});  // right of the thumb: one page up the range
    EXPECT_EQ(slider.SendMessage(TBM_GETPOS), 3);
    slider.SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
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
    EXPECT_EQ(codes, (std::vector<UINT>{TB_LINEDOWN, TB_ENDTRACK, TB_PAGEDOWN, TB_ENDTRACK, TB_THUMBTRACK, TB_THUMBPOSITION,
                                        TB_ENDTRACK}));
}

TEST_F(ControlsTest, SliderPartsAreLeftToTheParentWhenItSkipsThem) {
    std::vector<std::pair<std::uint32_t, std::uintptr_t>> stages;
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
    EXPECT_EQ(shot->Pixel(thumb.left + 2, thumb.top + 2), 0xFFFF00FFu);
    const std::vector<std::pair<std::uint32_t, std::uintptr_t>> expected{
        {CDDS_PREPAINT, 0}, {CDDS_ITEMPREPAINT, TBCD_TICS}, {CDDS_ITEMPREPAINT, TBCD_CHANNEL},
        {CDDS_ITEMPREPAINT, TBCD_THUMB}, {CDDS_POSTPAINT, 0}};
    ASSERT_GE(stages.size(), expected.size());
    EXPECT_EQ(std::vector(stages.begin(), stages.begin() + 5), expected);
}

TEST_F(ControlsTest, ComboBoxItemsSelectionAndNotifications) {
    ComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST | CBS_HASSTRINGS, Rect::FromSize(0, 0, 150, 24), Parent(), 8));
    EXPECT_EQ(combo.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("普通")), 0);
    EXPECT_EQ(combo.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("增强")), 1);
    EXPECT_EQ(combo.SendMessage(CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("first")), 0);
    combo.SendMessage(CB_SETITEMDATA, 2, 77);
    EXPECT_EQ(combo.SendMessage(CB_GETITEMDATA, 2), 77);
    EXPECT_EQ(combo.SendMessage(CB_SETCURSEL, 5), CB_ERR);
    EXPECT_EQ(combo.SendMessage(CB_GETCURSEL), -1);
    EXPECT_EQ(combo.SendMessage(CB_SETCURSEL, 1), 1);
    EXPECT_TRUE(Commands().empty());  // programmatic selection notifies nobody
    const LRESULT length = combo.SendMessage(CB_GETLBTEXTLEN, 2);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    combo.SendMessage(CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    EXPECT_EQ(text, "增强");
    EXPECT_EQ(combo.SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("增强")), 2);

    test::Key(combo.GetSafeHwnd(), VK_DOWN);
    EXPECT_EQ(combo.SendMessage(CB_GETCURSEL), 2);
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{MAKEWPARAM(8, CBN_SELCHANGE), MAKEWPARAM(8, CBN_SELENDOK)}));
    EXPECT_EQ(combo.GetWindowText(), "增强");

    ComboBox editable;
    ASSERT_TRUE(editable.Create(WS_VISIBLE | CBS_DROPDOWN, Rect::FromSize(0, 40, 150, 24), Parent(), 9));
    test::TypeText(editable.GetSafeHwnd(), "改");
    EXPECT_EQ(editable.GetWindowText(), "改");
    EXPECT_EQ(Commands().back(), MAKEWPARAM(9, CBN_EDITCHANGE));
}

TEST_F(ControlsTest, ListViewRowsColumnsOwnerDrawAndClicks) {
    std::vector<UINT> drawnRows;
    std::vector<std::pair<UINT, int>> notes;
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
        LVCOLUMN column{LVCF_WIDTH | LVCF_TEXT | LVCF_FMT, c == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT, 150, c ? "设置" : "名称", c};
        EXPECT_EQ(list.SendMessage(LVM_INSERTCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column)), c);
    }
    for (int r = 0; r < 3; ++r) {
        const std::string name = "变量" + std::to_string(r);
        LVITEM item{LVIF_TEXT | LVIF_PARAM, r, 0, 0, 0, const_cast<char*>(name.c_str()), 0, 100 + r};
        ASSERT_EQ(list.SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)), r);
        LVITEM cell{LVIF_TEXT, r, 1, 0, 0, const_cast<char*>("值"), 0, 0};
        ASSERT_EQ(list.SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&cell)), 1);
    }
    EXPECT_EQ(list.SendMessage(LVM_GETITEMCOUNT), 3);
    char buffer[32];
    LVITEM get{0, 0, 1, 0, 0, buffer, sizeof buffer, 0};
    EXPECT_EQ(list.SendMessage(LVM_GETITEMTEXT, 2, reinterpret_cast<LPARAM>(&get)), 3);
    EXPECT_STREQ(buffer, "值");
    Rect cellRect{LVIR_LABEL, 1, 0, 0};
    ASSERT_EQ(list.SendMessage(LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&cellRect)), 1);
    EXPECT_EQ(cellRect, Rect::FromSize(150, 40, 150, 40));

    test::Click(list.GetSafeHwnd(), {20, 50});
    EXPECT_EQ(list.SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), std::pair<UINT, int>{NM_CLICK, 1}), 1);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), std::pair<UINT, int>{LVN_ITEMCHANGED, 1}), 1);
    auto shot = CaptureWindow(list.GetSafeHwnd());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Pixel(5, 45), 0xFF2D95D2u);  // the selected second row
    EXPECT_EQ(shot->Pixel(5, 5), 0xFFF0F0F0u);
    EXPECT_FALSE(drawnRows.empty());
}

}  // namespace
}  // namespace plat
