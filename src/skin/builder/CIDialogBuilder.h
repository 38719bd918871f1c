#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plat/ui/Types.h"
#include "skin/SkinValues.h"
#include "skin/builder/CShadowWindow.h"
#include "skin/builder/IDialogBuilderCallback.h"
#include "skin/builder/PictureRecord.h"

namespace plat {
class DC;
class Window;
}  // namespace plat
struct _tagXMLNode;

// Where a page lies in its parent dialog (matched exactly): x,y.
constexpr std::string_view kChildOffsetAttribute = "ChildDialogOffest";

// The dialog's answer to a control's notification: message (always WM_COMMAND), code,
// control id, the control, extra (0).
using NotifyCallback = std::function<plat::LRESULT(plat::UINT message, int code, int controlId,
                                                   std::shared_ptr<CControlUI> control, plat::LPARAM extra)>;

// Takes a dialog window over from its skin: the dialog's XML description (found through the
// skin index "Skin.xml" by the dialog's skin id) gives its size, colours, bands, border,
// pictures and caption text, which it paints at WM_ERASEBKGND, and the tree of its controls,
// which it creates at WM_INITDIALOG. A dialog class derives from a platform dialog and from
// this class (see CSkinnedDialog), is owned by a shared pointer, and offers every message
// its own procedure does not handle to ProcessWindowMessage before default processing.
class CIDialogBuilder : public std::enable_shared_from_this<CIDialogBuilder> {
public:
    explicit CIDialogBuilder(int skinId);
    virtual ~CIDialogBuilder();
    CIDialogBuilder(const CIDialogBuilder&) = delete;
    CIDialogBuilder& operator=(const CIDialogBuilder&) = delete;

    // Loads the index and the dialog's description and applies the dialog's attributes.
    // What is wrong with them goes to the log for the skin's author.
    virtual bool LoadSkin(int skinId);
    // Resizes the window to the skin's size without moving it.
    virtual void ApplySize();
    // The description's file name of `skinId`, searched depth-first from `node`.
    virtual std::string FindXmlFileName(int skinId, const _tagXMLNode& node) const;
    // The index element of `skinId` itself (mode 1) or a copy of its first `Dialog` child.
    virtual std::shared_ptr<_tagXMLNode> FindSkinNode(int skinId, int mode, const _tagXMLNode& node) const;
    virtual std::shared_ptr<_tagXMLNode> GetSkinNode(int skinId, int mode) const;
    // Creates the control tree from the description (its first element under `Dialog`),
    // which must be a container.
    virtual std::shared_ptr<CControlUI> BuildControlTree();
    // Creates and sets up the windows of `container`'s controls and their descendants.
    virtual bool CreateControls(const std::shared_ptr<CControlUI>& container);
    // Which border colour the frame uses (0 to 5).
    virtual int GetBorderState() const { return 0; }
    // Applies one attribute of the description's root and says what the skin's author should
    // hear about it.
    virtual skin::Note OnDialogAttribute(std::string_view name, std::string_view value);
    virtual plat::LRESULT Notify(plat::UINT message, int code, int controlId, std::shared_ptr<CControlUI> control,
                                 plat::LPARAM extra);
    // `context` is the caller's own; the callback is all the builder keeps.
    virtual void SetNotifyCallback(NotifyCallback callback, std::intptr_t context);
    virtual plat::LRESULT ProcessWindowMessage(plat::HWND window, plat::UINT message, plat::WPARAM wParam,
                                               plat::LPARAM lParam, bool& handled);
    virtual int OnCreateChildDialogs() { return 0; }
    // Makes the first page the callback gives for the index's children of this dialog.
    virtual int CreateChildDialogs(IChildDialogBuilderCallback& callback);
    // Places `window` by the `Ex` element's child named `elementName` with that `ControlId`.
    virtual bool PositionControl(plat::HWND window, std::string_view elementName, int controlId);
    // Adds the cached "BackGround.png" to the caption band when the dialog asked for it.
    virtual bool AddCaptionPicture(plat::HWND owner);
    // The dialog's own initialisation once its controls exist.
    virtual int OnSkinReady() { return 1; }
    virtual void SetSize(int width, int height) { size_ = {width, height}; }
    virtual plat::Size GetSize() const { return size_; }
    virtual int GetBorderSize() const { return borderSize_; }
    virtual void DrawCaptionText(plat::DC& dc, plat::Rect& rect);

    std::shared_ptr<CControlUI> FindControl(int controlId) const;
    plat::HWND FindControlWindow(int controlId) const;
    bool MoveControl(int x, int y, int controlId, int width, int height) const;
    std::shared_ptr<CChildDialogBuilder> FindChildDialog(int skinId) const;
    const std::vector<std::shared_ptr<CChildDialogBuilder>>& GetChildDialogs() const { return childDialogs_; }
    void AddChildDialog(std::shared_ptr<CChildDialogBuilder> page) { childDialogs_.push_back(std::move(page)); }

    int GetSkinId() const { return skinId_; }
    plat::HWND GetHwnd() const { return hwnd_; }
    std::shared_ptr<CControlUI> GetRootControl() const { return rootControl_; }
    const std::shared_ptr<_tagXMLNode>& GetDialogXml() const { return dialogXml_; }
    // The archive entry of the loaded description; empty before one loaded.
    const std::string& GetDescriptionFile() const { return descriptionFile_; }
    int GetCaptionHeight() const { return captionHeight_; }
    int GetBottomHeight() const { return bottomHeight_; }
    plat::Size GetRoundCorner() const { return roundCorner_; }
    int GetHideShadow() const { return hideShadow_; }
    plat::COLORREF GetBackgroundColor() const { return backgroundColor_; }
    plat::COLORREF GetTitleColor() const { return titleColor_; }
    plat::COLORREF GetBottomColor() const { return bottomColor_; }
    plat::COLORREF GetBorderColor(int state) const { return borderColors_.at(static_cast<std::size_t>(state)); }
    const std::string& GetCaptionText() const { return captionText_; }
    void SetCaptionText(std::string text) { captionText_ = std::move(text); }
    const std::vector<ColorRect>& GetColorRects() const { return colorRects_; }
    std::vector<PictureRecord>& Pictures() { return pictures_; }
    void SetUseCaptionPicture(bool use) { useCaptionPicture_ = use; }
    const CShadowWindow* GetShadow() const { return shadow_.get(); }

    // Paints the whole dialog into `dc` as WM_ERASEBKGND does.
    void PaintBackground(plat::DC& dc);

protected:
    // The dialog's own initialisation (the platform dialog's OnInitDialog); CSkinnedDialog
    // connects it.
    virtual bool RunDialogInitialisation() { return false; }

    // Message handlers: each returns the message's result and sets `handled` when it took
    // the message. Messages without one are left to the dialog's default processing.
    virtual plat::LRESULT HandleCreate(plat::WPARAM wParam, plat::LPARAM lParam, bool& handled);
    virtual plat::LRESULT HandleInitDialog(plat::WPARAM wParam, plat::LPARAM lParam, bool& handled);
    virtual plat::LRESULT HandleSetText(plat::WPARAM wParam, plat::LPARAM lParam, bool& handled);
    virtual plat::LRESULT HandleNcHitTest(plat::WPARAM wParam, plat::LPARAM lParam, bool& handled);
    virtual plat::LRESULT HandleEraseBackground(plat::WPARAM wParam, plat::LPARAM lParam, bool& handled);
    virtual plat::LRESULT HandleDestroy(plat::WPARAM wParam, plat::LPARAM lParam, bool& handled);

    // The window behind the dialog, or null when it is gone.
    plat::Window* DialogWindow() const;
    // The decorations that need the window and a loaded skin: the rounded region, the shadow.
    void ApplyWindowShape();
    void ApplyRoundRegion();

    int borderSize_ = 0;
    plat::Size roundCorner_;

private:
    // Makes the windows of `control` and its descendants; false at the first that fails.
    bool CreateWindows(CControlUI& control);
    skin::Note AddPicture(int kind, std::string_view value, std::size_t shortForm);
    skin::Note AddColorRect(std::string_view value);
    void PaintPictures(plat::DC& dc, const plat::Rect& inner, int kind);

    int skinId_;
    std::shared_ptr<_tagXMLNode> dialogXml_;
    std::string descriptionFile_;
    std::shared_ptr<CControlUI> rootControl_;
    std::vector<std::shared_ptr<CChildDialogBuilder>> childDialogs_;
    plat::Point captionTextOffset_{4, 4};
    std::string captionText_;
    plat::Rect captionTextRect_;
    plat::Size size_{640, 480};
    int captionHeight_ = 100;
    int bottomHeight_ = 0;
    std::array<plat::COLORREF, 6> borderColors_{};
    plat::COLORREF backgroundColor_;
    plat::COLORREF titleColor_ = 0;
    plat::COLORREF bottomColor_;
    int hideShadow_ = 1;
    bool useCaptionPicture_ = false;
    std::vector<ColorRect> colorRects_;
    std::vector<PictureRecord> pictures_;
    std::unique_ptr<CShadowWindow> shadow_;
    bool regionApplied_ = false;
    plat::HWND hwnd_ = 0;
    NotifyCallback notifyCallback_;
};
