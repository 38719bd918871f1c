// The example skin in skin-examples/report/, filled as its README shows: a report list of
// runs beside a web page, rendered into <build>/skin-shots/report-example.png.
#include <gtest/gtest.h>

#include "plat/ui/TestInput.h"
#include "skin/SkinShots.h"
#include "skin/SkinTestDialog.h"
#include "skin/controls/CUIHtmlFrame.h"
#include "skin/controls/CUIListCtrlEx.h"
#include "skin/controls/PixelScan.h"
#include "support/ScratchFolder.h"

namespace {

using test::Rgb;
using test::RgbOf;

// The trailing slash lets file names be appended directly.
const std::string kExample = std::string(TALVEN_SOURCE_DIR) + "/skin-examples/report/";
// These ids must match the dialog and controls declared by the example's XML; otherwise OpenDialog
// or the asserts below fail.
constexpr int kReportDialog = 120;
constexpr int kRunList = 1201;
constexpr int kRunPage = 1202;

constexpr plat::COLORREF kWhite = plat::RGB(255, 255, 255);
constexpr plat::COLORREF kInk = plat::RGB(3, 44, 66);
constexpr plat::COLORREF kDone = plat::RGB(38, 170, 94);
constexpr plat::COLORREF kFailed = plat::RGB(222, 48, 52);
// Single-line, vertically centred text: left-aligned for the run name, centred for the result.
constexpr plat::UINT kLeft = plat::DT_LEFT | plat::DT_VCENTER | plat::DT_SINGLELINE;
constexpr plat::UINT kCentre = plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE;

TEST(ReportExample, ShowsAListOfRunsBesideTheirPage)
{
    test::UseSkin({{"Skin.xml", test::ReadFileText(kExample + "Skin.xml")},
                   {"ReportDlg.xml", test::ReadFileText(kExample + "ReportDlg.xml")}});
    const auto dialog = test::OpenDialog(kReportDialog);
    // dynamic_pointer_cast gives null if the control at that id has another type, and the asserts
    // catch that.
    const auto list = std::dynamic_pointer_cast<CUIListCtrlEx>(dialog->FindControl(kRunList));
    const auto page = std::dynamic_pointer_cast<CUIHtmlFrame>(dialog->FindControl(kRunPage));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(page, nullptr);

    // The page owns the row styles for as long as the rows show them.
    const ListRowStyle done{{{kWhite, kInk, 12, kLeft}, {kWhite, kDone, 0, kCentre}}};
    // One cell style per column. As the pixel checks below show, the first value is the cell
    // background and the second the text colour. Only the result cell of a failed run differs.
    const ListRowStyle failed{{{kWhite, kInk, 12, kLeft}, {plat::RGB(253, 236, 236), kFailed, 0, kCentre}}};
    list->InsertColumn(0, 200);
    list->InsertColumn(1, 100);
    const struct {
        const char* name;
        const char* result;
        const ListRowStyle* style;
    } runs[] = {{"每日备份  09:00", "完成", &done},
                {"清理下载文件夹  08:30", "失败", &failed},
                {"同步照片  08:00", "完成", &done},
                {"每日备份  昨天", "完成", &done}};
    // Each row is inserted at the current row count, so the returned index must equal row.
    for (int row = 0; row < static_cast<int>(std::size(runs)); ++row) {
        const auto& run = runs[static_cast<std::size_t>(row)];
        ASSERT_EQ(list->InsertRow(row, {run.name, run.result}, run.style), row);
    }
    // Only state and stateMask are set. LVM_SETITEMSTATE with wParam 0 selects row 0.
    plat::LVITEM select;
    select.state = select.stateMask = plat::LVIS_SELECTED;
    list->SendMessage(plat::LVM_SETITEMSTATE, 0, reinterpret_cast<plat::LPARAM>(&select));

    ASSERT_TRUE(page->SetUrl(kExample + "report.htm"));
    // The page loads asynchronously; its title can only be checked once it is loaded.
    ASSERT_TRUE(plat::test::WaitUntil([&] { return page->IsLoaded(); }));
    EXPECT_EQ(page->GetTitle(), "运行详情");

    const plat::Bitmap shot = test::Capture(dialog->GetSafeHwnd());
    test::SaveShot(shot, "report-example.png");
    // The list at (16, 68): the selected first row, then a run that failed.
    const int rowHeight = CUIListCtrlEx::kRowHeight;
    // x = 16 + 100 lies inside the 200-wide name column, and y = 68 + 4 lies inside the first row.
    EXPECT_EQ(Rgb(shot, 16 + 100, 68 + 4), RgbOf(CUIListCtrlEx::kSelectedBackground));
    EXPECT_EQ(Rgb(shot, 16 + 100, 68 + rowHeight + 4), RgbOf(kWhite));
    // x = 226 falls in the result column, which starts at 16 + 200. Its background is the failed
    // style's pink.
    EXPECT_EQ(Rgb(shot, 16 + 210, 68 + rowHeight + 4), RgbOf(plat::RGB(253, 236, 236)));
    // The failed result text is searched for within the second row's result cell, 100 by
    // rowHeight.
    EXPECT_FALSE(test::InkBounds(shot, plat::Rect::FromSize(16 + 200, 68 + rowHeight, 100, rowHeight), RgbOf(kFailed))
                     .IsEmpty());
    // The page at (332, 44): its heading in the selection blue on white.
    const plat::Rect pageArea = plat::Rect::FromSize(332, 44, 292, 340);
    // Near the page's bottom-right corner: right = 332 + 292 = 624 and bottom = 44 + 340 = 384, so
    // the pixel checked is (621, 381).
    EXPECT_EQ(Rgb(shot, pageArea.right - 3, pageArea.bottom - 3), RgbOf(kWhite));
    EXPECT_FALSE(test::InkBounds(shot, pageArea, 0x2D95D2).IsEmpty());
}

}  // namespace
