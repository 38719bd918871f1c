#include "DialogPreview.h"

#include <memory>
#include <vector>

#include "plat/ui/Screenshot.h"
#include "plat/ui/TestInput.h"
#include "skin/builder/CChildDialogBuilder.h"
#include "skin/builder/CSkinnedDialog.h"
#include "skin/builder/DialogTemplates.h"
#include "skin/controls/CVirtualTabCtrl.h"
#include "ui/ScriptPageLayout.h"

namespace {

// The main window's tab strip.
constexpr int kMainTabStripId = 2001;
// The script page, whose button groups the page places by its size.
constexpr int kScriptPageSkin = 104;

// Page titles of different lengths, so that the tabs show how their widths follow them.
constexpr const char* kSampleTitles[] = {"自动签到", "批量重命名文件", "每日备份", "连点器", "整理下载文件夹", "定时提醒"};

class PreviewDialog : public CSkinnedDialog<CIDialogBuilder> {
public:
    explicit PreviewDialog(int skinId) : CSkinnedDialog(kTemplatePopup, 0, skinId) {}
};

class PreviewPage : public CSkinnedDialog<CChildDialogBuilder> {
public:
    PreviewPage(int skinId, plat::HWND parent) : CSkinnedDialog(kTemplateChildPage, parent, skinId, kTemplateChildPage, parent) {}
};

std::shared_ptr<CVirtualTabCtrl> FirstTabStrip(const std::shared_ptr<CControlUI>& control)
{
    if (!control)
        return nullptr;
    if (auto strip = std::dynamic_pointer_cast<CVirtualTabCtrl>(control))
        return strip;
    for (const auto& child : control->GetChildren()) {
        if (auto strip = FirstTabStrip(child))
            return strip;
    }
    return nullptr;
}

std::string SampleTitle(int index)
{
    constexpr int kCount = static_cast<int>(std::size(kSampleTitles));
    std::string title = kSampleTitles[index % kCount];
    if (index >= kCount)
        title += " " + std::to_string(index / kCount + 1);
    return title;
}

// Places the script page's button groups for a page of `size`, as the page does.
void PlaceScriptPageButtons(const CIDialogBuilder& page, plat::Size size)
{
    if (page.GetSkinId() == kScriptPageSkin)
        script_page::PlaceButtonGroups(page, script_page::kSkinPlacedFor, size);
}

// Grows the window by `height` (a rounded window keeps its corners at its new size).
void Grow(PreviewDialog& dialog, int height)
{
    const plat::Rect whole = dialog.GetWindowRect();
    dialog.SetWindowPos(0, 0, 0, whole.Width(), whole.Height() + height, plat::SWP_NOMOVE | plat::SWP_NOZORDER);
}

}  // namespace

plat::Result<plat::Bitmap> RenderDialog(const PreviewRequest& request)
{
    using Picture = plat::Result<plat::Bitmap>;
    RegisterSkinDialogTemplates();
    auto dialog = std::make_shared<PreviewDialog>(request.skinId);
    if (!dialog->CreateModeless(0))
        return Picture::Failure("the window of dialog " + std::to_string(request.skinId) + " cannot be made");
    if (!dialog->GetRootControl())
        return Picture::Failure("dialog " + std::to_string(request.skinId) + " has no controls: its description "
                                "needs a <Container> as the first element under <Dialog>");
    if (!request.title.empty())
        dialog->SetCaptionText(request.title);

    const plat::Rect client = dialog->GetClientRect();
    PlaceScriptPageButtons(*dialog, {client.Width(), client.Height()});

    std::vector<std::shared_ptr<PreviewPage>> pages;
    if (request.tabs > 0) {
        auto strip = std::dynamic_pointer_cast<CVirtualTabCtrl>(dialog->FindControl(kMainTabStripId));
        if (!strip)
            strip = FirstTabStrip(dialog->GetRootControl());
        if (!strip || !strip->GetSafeHwnd())
            return Picture::Failure("dialog " + std::to_string(request.skinId) + " has no tab strip (TabCtrl)");
        // One page needs no strip; with more the strip shows above them and the window grows
        // by its height.
        const bool showStrip = request.tabs > 1;
        const int stripHeight = showStrip ? strip->GetRectInParent().Height() : 0;
        Grow(*dialog, stripHeight);
        for (int i = 0; i < request.tabs; ++i) {
            auto page = std::make_shared<PreviewPage>(request.pageSkinId, dialog->GetSafeHwnd());
            if (!page->CreateModeless(dialog->GetSafeHwnd()))
                return Picture::Failure("the page " + std::to_string(request.pageSkinId) + " cannot be made");
            // The page fills the dialog from its offset to the border, below the strip.
            const plat::Point offset = page->GetChildOffset();
            const plat::Size size{client.Width() - offset.x - dialog->GetBorderSize(),
                                  client.Height() - offset.y - dialog->GetBorderSize()};
            page->SetSize(size.cx, size.cy);
            page->MoveWindow(plat::Rect::FromSize(offset.x, offset.y + stripHeight, size.cx, size.cy), false);
            PlaceScriptPageButtons(*page, size);
            strip->AddTab(SampleTitle(i), page->GetSafeHwnd());
            pages.push_back(std::move(page));
        }
        strip->SelectTab(0);
        if (!showStrip)
            strip->ShowWindow(plat::SW_HIDE);
    }
    dialog->ShowWindow(plat::SW_SHOW);
    plat::test::Pump(50);
    auto picture = plat::CaptureWindow(dialog->GetSafeHwnd());
    for (const auto& page : pages)
        page->DestroyWindow();
    dialog->DestroyWindow();
    return picture;
}
