/*
 * Implements the skin-driven dialog builder. ProcessWindowMessage records the window handle and
 * sends messages to handlers. At WM_INITDIALOG these load the skin, size and shape the window, run
 * the dialog's own initialisation, build the control tree from the description and create its
 * windows. BuildChildren turns XML elements into controls through ControlFactory and reports each
 * rejected element or attribute. WM_DESTROY releases the tree, so a later initialisation can build
 * it anew.
 */
#include "skin/builder/CIDialogBuilder.h"

#include "plat/ui/DC.h"
#include "plat/ui/Dialog.h"
#include "plat/ui/Region.h"
#include "skin/SkinReport.h"
#include "skin/SkinValues.h"
#include "skin/builder/CChildDialogBuilder.h"
#include "skin/controls/CControlUI.h"
#include "skin/controls/ControlFactory.h"
#include "skin/resources/CImageManager.h"
#include "skin/xml/XMLNode.h"

namespace {

// Control trees deeper than this are cut: a hostile description must not exhaust the stack.
constexpr int kMaxControlDepth = 64;

// Makes the controls of `node`'s child elements, with their attributes, and what lies
// below them. `file` is the description, named in what the skin's author is told.
void BuildChildren(const std::shared_ptr<CIDialogBuilder>& owner, std::string_view file, const _tagXMLNode& node,
                   const std::shared_ptr<CControlUI>& parent, std::shared_ptr<CControlUI>& root, int depth)
{
    for (const auto& child : node.children) {
        if (child->type != kXmlElement || child->name == "#COMMENT" || child->name == "Ex")
            continue;
        const std::string element = skin::ElementName(*child);
        // A null parent with a root already set means another top-level element after the first
        // control.
        if (!parent && root) {
            skin::Report({file, element}, "only the first element under <Dialog> holds controls; left out");
            continue;
        }
        // Depth is 0 for the children of <Dialog>, so elements at depth 65 and deeper are cut,
        // along with their subtrees.
        if (depth > kMaxControlDepth) {
            skin::Report({file, element},
                         "nested deeper than " + std::to_string(kMaxControlDepth) + " controls; left out with all below it");
            continue;
        }
        auto control = ControlFactory::Instance().CreateControl(child->name, owner);
        if (!control) {
            skin::Report({file, element}, "no such control; left out with all below it");
            continue;
        }
        // The control is linked into the tree, or becomes the root, before its attributes are
        // applied.
        if (parent)
            parent->AppendChild(control);
        else
            root = control;
        control->SetParentControl(parent);
        for (const auto& attribute : child->attributes) {
            const skin::Note note = control->SetAttribute(attribute->name, attribute->value);
            if (!note.empty())
                skin::Report({file, element, attribute->name, attribute->value}, note);
        }
        if (!child->children.empty())
            BuildChildren(owner, file, *child, control, root, depth + 1);
    }
}

}  // namespace

CIDialogBuilder::CIDialogBuilder(int skinId)
    : skinId_(skinId), backgroundColor_(plat::RGB(231, 231, 231)), bottomColor_(plat::RGB(231, 231, 231))
{
}

CIDialogBuilder::~CIDialogBuilder() = default;

plat::Window* CIDialogBuilder::DialogWindow() const { return plat::Window::FromHandle(hwnd_); }

void CIDialogBuilder::ApplySize()
{
    if (plat::Window* window = DialogWindow())
        window->SetWindowPos(0, 0, 0, size_.cx, size_.cy, plat::SWP_NOMOVE | plat::SWP_NOZORDER);
}

std::shared_ptr<CControlUI> CIDialogBuilder::BuildControlTree()
{
    // One tree per window: the next is built once WM_DESTROY dropped this one.
    if (!dialogXml_ || rootControl_)
        return rootControl_;
    if (dialogXml_->name != "Dialog") {
        skin::Report({descriptionFile_, skin::ElementName(*dialogXml_)},
                     "the root element must be <Dialog>; the dialog gets no controls");
        return rootControl_;
    }
    // shared_from_this needs the builder to be owned by a shared_ptr; otherwise it throws
    // std::bad_weak_ptr.
    BuildChildren(shared_from_this(), descriptionFile_, *dialogXml_, nullptr, rootControl_, 0);
    if (!rootControl_)
        skin::Report({descriptionFile_, "<Dialog>"}, "holds no controls (a Container)");
    else if (rootControl_->GetControlType() != kControlContainer)
        skin::Report({descriptionFile_, "<Dialog>"},
                     "its first control must be a Container, so that the dialog gets its controls");
    return rootControl_;
}

bool CIDialogBuilder::CreateControls(const std::shared_ptr<CControlUI>& container)
{
    // For a null or non-container root, HandleInitDialog returns 0 with handled left false.
    if (!container || container->GetControlType() != kControlContainer)
        return false;
    return CreateWindows(*container);
}

bool CIDialogBuilder::CreateWindows(CControlUI& control)
{
    // Stops at the first failure: later siblings get no window, while the windows already made
    // remain.
    if (!control.CreateControlWindow() || !control.InitWindow()) {
        skin::Report({descriptionFile_, {}},
                     "the window of control " + std::to_string(control.GetControlId()) + " could not be made");
        return false;
    }
    for (const auto& child : control.GetChildren()) {
        if (!CreateWindows(*child))
            return false;
    }
    return true;
}

plat::LRESULT CIDialogBuilder::Notify(plat::UINT message, int code, int controlId,
                                      std::shared_ptr<CControlUI> control, plat::LPARAM extra)
{
    if (!notifyCallback_)
        return 0;
    return notifyCallback_(message, code, controlId, std::move(control), extra);
}

void CIDialogBuilder::SetNotifyCallback(NotifyCallback callback, std::intptr_t)
{
    notifyCallback_ = std::move(callback);
}

plat::LRESULT CIDialogBuilder::ProcessWindowMessage(plat::HWND window, plat::UINT message, plat::WPARAM wParam,
                                                    plat::LPARAM lParam, bool& handled)
{
    handled = false;
    // A handle that is no longer a window gets 0 and stays unhandled.
    if (!plat::IsWindow(window))
        return 0;
    switch (message) {
    case plat::WM_NCCREATE:
        // Both WM_NCCREATE and WM_CREATE record the handle, so DialogWindow works from the
        // earliest handled messages.
        hwnd_ = window;
        return 0;
    case plat::WM_CREATE:
        hwnd_ = window;
        return HandleCreate(wParam, lParam, handled);
    case plat::WM_INITDIALOG:
        return HandleInitDialog(wParam, lParam, handled);
    case plat::WM_SETTEXT:
        return HandleSetText(wParam, lParam, handled);
    case plat::WM_SIZE:
        // A rounded window keeps its corners at its new size.
        if (regionApplied_)
            ApplyRoundRegion();
        return 0;
    case plat::WM_NCHITTEST:
        return HandleNcHitTest(wParam, lParam, handled);
    case plat::WM_ERASEBKGND:
        return HandleEraseBackground(wParam, lParam, handled);
    case plat::WM_DESTROY:
        return HandleDestroy(wParam, lParam, handled);
    default:
        return 0;
    }
}

plat::LRESULT CIDialogBuilder::HandleCreate(plat::WPARAM, plat::LPARAM, bool& handled)
{
    if (plat::Window* window = DialogWindow()) {
        window->ModifyStyle(plat::WS_CAPTION, 0);
        window->ModifyStyleEx(plat::WS_EX_DLGMODALFRAME | plat::WS_EX_WINDOWEDGE, 0);
        ApplyWindowShape();
    }
    handled = true;
    return 0;
}

void CIDialogBuilder::ApplyWindowShape()
{
    plat::Window* window = DialogWindow();
    if (!window || (window->GetStyle() & plat::WS_CHILD))
        return;
    // hideShadow_ starts at 1, so there is a shadow only when the skin sets it to 0.
    if (hideShadow_ == 0 && !shadow_) {
        shadow_ = std::make_unique<CShadowWindow>();
        // A failed create leaves shadow_ null, so the WM_INITDIALOG call tries again.
        if (!shadow_->Create(hwnd_))
            shadow_.reset();
    }
    // Both corner sizes must be nonzero. Once regionApplied_ is set, WM_SIZE reapplies the region.
    if (roundCorner_.cx != 0 && roundCorner_.cy != 0 && !regionApplied_) {
        regionApplied_ = true;
        ApplyRoundRegion();
    }
}

void CIDialogBuilder::ApplyRoundRegion()
{
    plat::Window* window = DialogWindow();
    if (!window)
        return;
    const plat::Rect whole = window->GetWindowRect();
    // The region starts at 0,0 and spans the whole window rect. For example, a 640x480 window with
    // 8,8 corners gives RoundRect(0, 0, 640, 480, 8, 8).
    const plat::Region region =
        plat::Region::RoundRect({0, 0, whole.Width(), whole.Height()}, roundCorner_.cx, roundCorner_.cy);
    window->SetWindowRgn(&region, true);
}

plat::LRESULT CIDialogBuilder::HandleInitDialog(plat::WPARAM, plat::LPARAM, bool& handled)
{
    // weak_from_this is used instead of shared_from_this, so a builder not owned by a shared_ptr,
    // or not also a plat::Dialog, returns 0 unhandled instead of throwing.
    const auto self = weak_from_this().lock();
    if (!self || !dynamic_cast<plat::Dialog*>(self.get()))
        return 0;
    LoadSkin(skinId_);
    // ApplySize runs after LoadSkin, so size_ holds the skin's size.
    ApplySize();
    // A skin loads only now, after WM_CREATE: its window shape is applied here, once.
    ApplyWindowShape();
    // If the dialog's own initialisation fails, no controls are built and handled stays false.
    if (!RunDialogInitialisation())
        return 0;
    OnCreateChildDialogs();
    BuildControlTree();
    if (!CreateControls(rootControl_))
        return 0;
    // handled becomes true only once every control window exists.
    handled = true;
    AddCaptionPicture(hwnd_);
    return OnSkinReady();
}

plat::LRESULT CIDialogBuilder::HandleSetText(plat::WPARAM, plat::LPARAM, bool&) { return 0; }

plat::LRESULT CIDialogBuilder::HandleNcHitTest(plat::WPARAM, plat::LPARAM lParam, bool& handled)
{
    handled = true;
    plat::Window* window = DialogWindow();
    if (!window)
        return plat::HTCLIENT;
    plat::Rect band = window->GetClientRect();
    // The band runs from the client top down to captionHeight_, which is 100 unless the skin sets
    // it.
    band.bottom = captionHeight_;
    // lParam holds screen coordinates. Inside the band, HTCAPTION lets the system drag the window.
    const plat::Point p = window->ScreenToClient({plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam)});
    return band.Contains(p) ? plat::HTCAPTION : plat::HTCLIENT;
}

plat::LRESULT CIDialogBuilder::HandleEraseBackground(plat::WPARAM wParam, plat::LPARAM, bool& handled)
{
    handled = true;
    if (plat::DC* dc = plat::DC::FromWParam(wParam))
        PaintBackground(*dc);
    return 0;
}

plat::LRESULT CIDialogBuilder::HandleDestroy(plat::WPARAM, plat::LPARAM, bool&)
{
    // The tree is released before the pointer is dropped. A null rootControl_ lets
    // BuildControlTree build again.
    if (rootControl_)
        rootControl_->ReleaseTree();
    rootControl_.reset();
    return 0;
}

int CIDialogBuilder::CreateChildDialogs(IChildDialogBuilderCallback& callback)
{
    // Mode 1 gives the index element of this dialog's skin id itself.
    const auto element = GetSkinNode(skinId_, 1);
    if (!element)
        return 0;
    const auto self = shared_from_this();
    for (const auto& child : element->children) {
        const std::string* id = child->GetAttributeValue("WndControlID");
        // A child with a missing id, or one that parses to 0, is skipped.
        const int childId = id ? skin::ParseInt(*id) : 0;
        if (child->type != kXmlElement || childId == 0)
            continue;
        auto page = callback.CreateChildDialog(childId, self);
        if (!page)
            continue;
        // The page is kept even if CreateModeless fails. Only the first page the callback gives is
        // made, and the result is 1 only when it was created with this dialog as parent.
        childDialogs_.push_back(page);
        auto* dialog = dynamic_cast<plat::Dialog*>(page.get());
        return dialog && dialog->CreateModeless(hwnd_) ? 1 : 0;
    }
    return 0;
}

bool CIDialogBuilder::PositionControl(plat::HWND window, std::string_view elementName, int controlId)
{
    plat::Window* target = plat::Window::FromHandle(window);
    if (!target)
        return false;
    const _tagXMLNode* extra = dialogXml_ ? dialogXml_->FindChild("Ex") : nullptr;
    // With no Ex element, the window is left where it is and the result is still true.
    if (!extra)
        return true;
    for (const auto& child : extra->children) {
        const std::string* id = child->GetAttributeValue("ControlId");
        // Every Ex child with this element name and id is applied in order, so a later match
        // overrides an earlier one.
        if (child->name != elementName || !id || skin::ParseInt(*id) != controlId)
            continue;
        const std::string* position = child->GetAttributeValue("Postion");
        if (!position)
            continue;
        const auto r = skin::ReadNumbers(*position, 4, skin::NumberRange::kCoordinate);
        if (!r.note.empty())
            skin::Report({descriptionFile_, skin::ElementName(*child), "Postion", *position}, r.note);
        // The note is reported even when the four numbers are used; with the wrong count nothing
        // moves.
        if (r.value)
            target->MoveWindow({(*r.value)[0], (*r.value)[1], (*r.value)[2], (*r.value)[3]}, true);
    }
    return true;
}

bool CIDialogBuilder::AddCaptionPicture(plat::HWND owner)
{
    const auto picture = CImageManager::Instance().GetImage("BackGround.png");
    plat::Window* window = plat::Window::FromHandle(owner);
    if (!useCaptionPicture_ || !picture || !window)
        return false;
    PictureRecord record;
    record.kind = PictureRecord::kBelowCaption;
    record.name = "BackGround.png";
    record.rect = {0, 0, picture->width, picture->height};
    // The clip is the client width less one border on each side. For example, a 640-wide client
    // with border 2 gives 636 by captionHeight_.
    record.clip = {0, 0, window->GetClientRect().Width() - 2 * borderSize_, captionHeight_};
    pictures_.push_back(std::move(record));
    return true;
}

std::shared_ptr<CControlUI> CIDialogBuilder::FindControl(int controlId) const
{
    return rootControl_ ? rootControl_->FindControl(controlId) : nullptr;
}

plat::HWND CIDialogBuilder::FindControlWindow(int controlId) const
{
    const auto control = FindControl(controlId);
    return control ? control->GetControlHwnd() : 0;
}

bool CIDialogBuilder::MoveControl(int x, int y, int controlId, int width, int height) const
{
    const auto control = FindControl(controlId);
    plat::Window* window = control ? control->GetControlWindow() : nullptr;
    if (!window || !window->GetSafeHwnd() || !plat::IsWindow(window->GetParent()))
        return false;
    plat::Rect place = window->GetRectInParent();
    // Both x and y must be nonzero to move the control. For example, x=0,y=50 keeps its position.
    // Width and height likewise need both to be nonzero.
    if (x != 0 && y != 0)
        place = plat::Rect::FromSize(x, y, place.Width(), place.Height());
    if (width != 0 && height != 0)
        place = plat::Rect::FromSize(place.left, place.top, width, height);
    window->MoveWindow(place, true);
    return true;
}

std::shared_ptr<CChildDialogBuilder> CIDialogBuilder::FindChildDialog(int skinId) const
{
    // Returns the first page with that skin id.
    for (const auto& page : childDialogs_) {
        if (page->GetSkinId() == skinId)
            return page;
    }
    return nullptr;
}
