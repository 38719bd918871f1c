#include "DialogPreview.h"

#include <memory>
#include <vector>

#include "plat/sys/Language.h"
#include "plat/ui/MessageLoop.h"
#include "plat/ui/Screenshot.h"
#include "plat/ui/TestInput.h"
#include "skin/builder/CChildDialogBuilder.h"
#include "skin/builder/CSkinnedDialog.h"
#include "skin/builder/DialogTemplates.h"
#include "skin/controls/CVirtualTabCtrl.h"
#include "ui/CTalvenDlg.h"
#include "ui/ScriptPageLayout.h"

namespace {

// The main window's tab strip.
constexpr int kMainTabStripId = 2001;
// The script page, whose button groups the page places by its size.
constexpr int kScriptPageSkin = 104;

// Page titles of different lengths, so that the tabs show how their widths follow them.
// Macro names as authors write them, in the language the preview shows.
constexpr const char* kChineseSampleTitles[] = {"自动签到", "批量重命名文件", "每日备份", "连点器", "整理下载文件夹", "定时提醒"};
constexpr const char* kEnglishSampleTitles[] = {"Daily check-in", "Rename files in bulk", "Daily backup", "Auto clicker", "Tidy the downloads folder", "Timed reminder"};
static_assert(std::size(kChineseSampleTitles) == std::size(kEnglishSampleTitles));

// Posted once the dialog shows on the desktop.
constexpr plat::UINT kShown = plat::WM_APP + 1;

// The dialog under preview. On the desktop it closes as the program's windows close, and
// says when it shows and when it is gone.
class PreviewDialog : public CSkinnedDialog<CIDialogBuilder> {
public:
    explicit PreviewDialog(int skinId) : CSkinnedDialog(kTemplatePopup, 0, skinId) {}

    std::function<void()> shown;
    std::function<void()> closed;

protected:
    int OnSkinReady() override
    {
        SetNotifyCallback([this](plat::UINT message, int code, int controlId, std::shared_ptr<CControlUI>,
                                 plat::LPARAM) { return message == plat::WM_COMMAND ? OnCommand(code, controlId) : 0; },
                          0);
        return 1;
    }

    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override
    {
        switch (message) {
        case kShown:
            if (shown)
                shown();
            return 0;
        case plat::WM_COMMAND:
            // Esc; a modeless dialog leaves it to its own procedure.
            if (plat::LOWORD(wParam) == plat::IDCANCEL) {
                PostMessage(plat::WM_CLOSE);
                return 0;
            }
            break;
        case plat::WM_DESTROY:
            if (closed)
                closed();
            break;
        default:
            break;
        }
        return CSkinnedDialog::WindowProc(message, wParam, lParam);
    }

private:
    plat::LRESULT OnCommand(int code, int controlId)
    {
        if (code != 0)
            return 0;
        if (controlId == CTalvenDlg::kCloseButton)
            PostMessage(plat::WM_CLOSE);
        else if (controlId == CTalvenDlg::kMinimiseButton)
            ShowWindow(plat::SW_SHOWMINIMIZED);
        return 1;
    }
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
    constexpr int kCount = static_cast<int>(std::size(kChineseSampleTitles));
    const bool chinese = plat::res::UiLanguage() == plat::res::Language::kChinese;
    const char* const* titles = chinese ? kChineseSampleTitles : kEnglishSampleTitles;
    std::string title = titles[index % kCount];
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

// The dialog with its sample pages; their windows go with it.
class Preview {
public:
    Preview() = default;
    Preview(const Preview&) = delete;
    Preview& operator=(const Preview&) = delete;
    ~Preview()
    {
        for (const auto& page : pages_)
            page->DestroyWindow();
        if (dialog_)
            dialog_->DestroyWindow();
    }

    plat::Status Build(const PreviewRequest& request);
    PreviewDialog& Dialog() { return *dialog_; }

private:
    plat::Status AddSamplePages(const PreviewRequest& request);

    std::shared_ptr<PreviewDialog> dialog_;
    std::vector<std::shared_ptr<PreviewPage>> pages_;
};

plat::Status Preview::Build(const PreviewRequest& request)
{
    using Failure = plat::Status;
    RegisterSkinDialogTemplates();
    dialog_ = std::make_shared<PreviewDialog>(request.skinId);
    if (!dialog_->CreateModeless(0))
        return Failure::Failure("the window of dialog " + std::to_string(request.skinId) + " cannot be made");
    if (!dialog_->GetRootControl())
        return Failure::Failure("dialog " + std::to_string(request.skinId) + " has no controls: its description "
                                "needs a <Container> as the first element under <Dialog>");
    if (!request.title.empty())
        dialog_->SetCaptionText(request.title);

    const plat::Rect client = dialog_->GetClientRect();
    PlaceScriptPageButtons(*dialog_, {client.Width(), client.Height()});
    return request.tabs > 0 ? AddSamplePages(request) : plat::Status();
}

plat::Status Preview::AddSamplePages(const PreviewRequest& request)
{
    using Failure = plat::Status;
    auto strip = std::dynamic_pointer_cast<CVirtualTabCtrl>(dialog_->FindControl(kMainTabStripId));
    if (!strip)
        strip = FirstTabStrip(dialog_->GetRootControl());
    if (!strip || !strip->GetSafeHwnd())
        return Failure::Failure("dialog " + std::to_string(request.skinId) + " has no tab strip (TabCtrl)");
    // One page needs no strip; with more the strip shows above them and the window grows
    // by its height.
    const plat::Rect client = dialog_->GetClientRect();
    const bool showStrip = request.tabs > 1;
    const int stripHeight = showStrip ? strip->GetRectInParent().Height() : 0;
    Grow(*dialog_, stripHeight);
    for (int i = 0; i < request.tabs; ++i) {
        auto page = std::make_shared<PreviewPage>(request.pageSkinId, dialog_->GetSafeHwnd());
        if (!page->CreateModeless(dialog_->GetSafeHwnd()))
            return Failure::Failure("the page " + std::to_string(request.pageSkinId) + " cannot be made");
        // The page fills the dialog from its offset to the border, below the strip.
        const plat::Point offset = page->GetChildOffset();
        const plat::Size size{client.Width() - offset.x - dialog_->GetBorderSize(),
                              client.Height() - offset.y - dialog_->GetBorderSize()};
        page->SetSize(size.cx, size.cy);
        page->MoveWindow(plat::Rect::FromSize(offset.x, offset.y + stripHeight, size.cx, size.cy), false);
        PlaceScriptPageButtons(*page, size);
        strip->AddTab(SampleTitle(i), page->GetSafeHwnd());
        pages_.push_back(std::move(page));
    }
    strip->SelectTab(0);
    if (!showStrip)
        strip->ShowWindow(plat::SW_HIDE);
    return {};
}

}  // namespace

plat::Result<plat::Bitmap> RenderDialog(const PreviewRequest& request)
{
    Preview preview;
    if (auto built = preview.Build(request); !built)
        return plat::Result<plat::Bitmap>::Failure(built.Error());
    preview.Dialog().ShowWindow(plat::SW_SHOW);
    plat::test::Pump(50);
    return plat::CaptureWindow(preview.Dialog().GetSafeHwnd());
}

plat::Status ShowDialog(const PreviewRequest& request, const std::function<void(plat::HWND)>& shown)
{
    // The loop outlives the dialog, which ends it when its window goes.
    plat::MessageLoop loop;
    Preview preview;
    if (auto built = preview.Build(request); !built)
        return built;
    PreviewDialog& dialog = preview.Dialog();
    const plat::HWND window = dialog.GetSafeHwnd();
    dialog.shown = [&shown, window] {
        if (shown)
            shown(window);
    };
    dialog.closed = [&loop] { loop.Exit(0); };
    dialog.CenterWindow();
    dialog.ShowWindow(plat::SW_SHOW);
    dialog.SetForegroundWindow();
    dialog.PostMessage(kShown);
    loop.Run();
    return {};
}

