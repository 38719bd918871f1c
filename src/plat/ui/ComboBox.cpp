/*
 * Puts a Windows-style combo box message interface over a QComboBox created in CreateWidget.
 * ClassProc turns CB_* messages into QComboBox calls and returns Windows-style results, such as
 * CB_ERR for a bad index. The widget's popup and activation come back to the parent as CBN_*
 * notifications. The window is held to the closed face's height: FaceHeight derives it, FitFace
 * resizes to it, and SizeList turns the remembered full height droppedHeight_ into a count of
 * visible list rows. With CBS_OWNERDRAWFIXED, both the list rows (through OwnerDrawDelegate) and
 * the closed face are drawn by the parent through DrawItem. A CBS_DROPDOWN combo adopts a separate
 * Edit window's QLineEdit as its field.
 */
#include "plat/ui/ComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cstring>

#include "plat/ui/DC.h"
#include "plat/ui/DCImpl.h"
#include "plat/ui/WindowImpl.h"

namespace plat {

namespace {

// Sends CBN_DROPDOWN before the list opens and CBN_CLOSEUP only after it has closed, using the
// owner's id and handle.
class ComboWidget : public detail::Bridged<QComboBox> {
public:
    ComboWidget(detail::WindowImpl* impl, ComboBox& owner) : Bridged(impl), owner_(owner) {}
    void showPopup() override {
        plat::SendMessage(owner_.GetParent(), WM_COMMAND, MAKEWPARAM(owner_.GetDlgCtrlID(), CBN_DROPDOWN),
                          static_cast<LPARAM>(owner_.GetSafeHwnd()));
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        plat::SendMessage(owner_.GetParent(), WM_COMMAND, MAKEWPARAM(owner_.GetDlgCtrlID(), CBN_CLOSEUP),
                          static_cast<LPARAM>(owner_.GetSafeHwnd()));
    }

private:
    ComboBox& owner_;
};

// Paints the open list's items through the parent when the combo box is owner-drawn.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(ComboBox& owner, QObject* parent) : QStyledItemDelegate(parent), owner_(owner) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The DC borrows the delegate's painter, and the rectangle keeps the row's position inside
        // it.
        DC dc(detail::DCTarget{painter, option.rect.size()});
        const Rect rect = Rect::FromSize(option.rect.x(), option.rect.y(), option.rect.width(), option.rect.height());
        // Only selection is taken from Qt's state; DrawItem adds ODS_DISABLED itself.
        owner_.DrawItem(dc, index.row(), rect, (option.state & QStyle::State_Selected) ? ODS_SELECTED : 0);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The width stays Qt's. The height is the parent-measured item height once that is
        // positive, or Qt's own otherwise.
        return {size.width(), owner_.ItemHeight() > 0 ? owner_.ItemHeight() : size.height()};
    }

private:
    ComboBox& owner_;
};

// Returns null when the widget is missing or is not a QComboBox, and every caller here checks for
// that.
QComboBox* Combo(detail::WindowImpl& impl) { return dynamic_cast<QComboBox*>(impl.widget.data()); }

// Windows' frame around the selection field: 3 pixels above and below.
constexpr int kFaceFrame = 6;

}  // namespace

bool ComboBox::Create(std::uint32_t style, const Rect& rect, HWND parent, int id) {
    // A combo box has no initial text and no class style.
    return Window::Create({"", style | WS_CHILD, 0, rect, parent, id, 0});
}

void ComboBox::CreateWidget() {
    detail::WindowImpl& impl = Impl();
    impl.native = true;
    auto* w = new ComboWidget(&impl, *this);
    // NoInsert keeps Enter in the editable field from adding an item, so the list changes only
    // through CB_* messages.
    w->setInsertPolicy(QComboBox::NoInsert);
    // The delegate is parented to the widget, so Qt deletes it along with the widget.
    if (impl.style & CBS_OWNERDRAWFIXED) w->setItemDelegate(new OwnerDrawDelegate(*this, w));
    // activated fires only on a user's choice, even an unchanged one, so CB_SETCURSEL sends no
    // notification. Tying the connection to impl.connections drops it when that object goes.
    QObject::connect(w, &QComboBox::activated, &impl.connections, [this](int) {
        NotifyParent(CBN_SELCHANGE);
        NotifyParent(CBN_SELENDOK);
    });
    impl.widget = w;
}

void ComboBox::CreateEditPart() {
    auto edit = std::make_unique<Edit>();
    QComboBox* combo = Combo(Impl());
    // The edit window is a child of the combo window covering its client area. On any failure
    // editPart_ stays empty, and EditPart returns 0.
    if (!combo || !edit->Create("", WS_VISIBLE | ES_AUTOHSCROLL, GetClientRect(), GetSafeHwnd(), kEditPartId)) return;
    auto* line = dynamic_cast<QLineEdit*>(edit->Impl().widget.data());
    if (!line) return;
    combo->setLineEdit(line);  // the combo box lays it out and forwards keys to it
    // The Edit is kept only after its line edit has been handed to the combo.
    editPart_ = std::move(edit);
}

HWND ComboBox::EditPart() const { return editPart_ ? editPart_->GetSafeHwnd() : 0; }

int ComboBox::FaceHeight() const {
    const QComboBox* combo = Combo(const_cast<ComboBox*>(this)->Impl());
    // The field is fieldHeight_ when set, or else the font height + 2, or 16 before a widget
    // exists. For example, a 13-pixel font gives 15 + 6 = 21.
    const int field = fieldHeight_ > 0 ? fieldHeight_ : (combo ? combo->fontMetrics().height() + 2 : 16);
    return field + kFaceFrame;
}

void ComboBox::FitFace() {
    const Rect r = GetRectInParent();
    // A resize is requested only when the height differs. WM_WINDOWPOSCHANGING below clamps any
    // requested height to the face in any case.
    if (r.Height() != FaceHeight()) SetWindowPos(0, 0, 0, r.Width(), FaceHeight(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SizeList();
}

void ComboBox::SizeList() {
    QComboBox* combo = Combo(Impl());
    if (!combo) return;
    // Example: droppedHeight_ 200, face 21 and row 15 give a list of 200 - 21 - 2 = 177 and 177 /
    // 15 = 11 visible rows. The max calls keep the count at least 1 and the divisor non-zero.
    const int row = itemHeight_ > 0 ? itemHeight_ : combo->fontMetrics().height() + 2;
    const int list = droppedHeight_ - FaceHeight() - 2;
    combo->setMaxVisibleItems(std::max(1, list / std::max(1, row)));
}

void ComboBox::DrawItem(DC& dc, int index, const Rect& rect, UINT state) {
    QComboBox* combo = Combo(Impl());
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID());
    item.itemID = static_cast<UINT>(index);
    item.itemAction = ODA_DRAWENTIRE;
    // ODS_DISABLED follows the window, on top of the state the caller passed in.
    item.itemState = state | (IsWindowEnabled() ? 0 : ODS_DISABLED);
    item.hwndItem = GetSafeHwnd();
    item.hDC = &dc;
    item.rcItem = rect;
    // Index -1, meaning nothing selected, sends item data 0.
    item.itemData = combo && index >= 0 ? combo->itemData(index).value<qulonglong>() : 0;
    plat::SendMessage(GetParent(), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

LRESULT ComboBox::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    QComboBox* combo = Combo(Impl());
    // Until the QComboBox exists, every message goes to the base class.
    if (!combo) return Window::ClassProc(message, wParam, lParam);
    // lParam is read as a UTF-8 string only when text() is called, and a null lParam gives an
    // empty string.
    const auto text = [lParam] { return QString::fromUtf8(lParam ? reinterpret_cast<const char*>(lParam) : ""); };
    // wParam is cast to int first, so (WPARAM)-1 counts as -1 and is invalid, as is any index at
    // or past count.
    const auto valid = [combo](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < combo->count(); };
    switch (message) {
    case WM_CREATE: {
        const LRESULT r = Window::ClassProc(message, wParam, lParam);
        if (GetStyle() & CBS_OWNERDRAWFIXED) {
            // The parent measures the selection field (item -1) and the list's items.
            const auto measure = [this](UINT item) {
                // The parent writes itemHeight. A zero result leaves the field falling back to the
                // font.
                MEASUREITEMSTRUCT m{ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID()), item, 0, 0, 0};
                plat::SendMessage(GetParent(), WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
                return static_cast<int>(m.itemHeight);
            };
            fieldHeight_ = measure(static_cast<UINT>(-1));
            itemHeight_ = measure(0);
        }
        // The creation height is kept as the dropped height before FitFace shrinks the window to
        // the face.
        if (const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam)) droppedHeight_ = cs->rect.Height();
        // Only CBS_DROPDOWN gets an edit part; a drop-down list has none.
        if ((GetStyle() & 0x3) == CBS_DROPDOWN) CreateEditPart();
        FitFace();
        return r;
    }
    case WM_WINDOWPOSCHANGING: {
        // A height beyond the face's is the open list's.
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        // Example: SetWindowPos to height 200 with a face of 21 records droppedHeight_ = 200 and
        // gives the window 21. A height of 21 or less leaves droppedHeight_ as it was. A move
        // without SWP_NOSIZE also has its height clamped.
        if (pos && !(pos->flags & SWP_NOSIZE)) {
            if (pos->cy > FaceHeight()) droppedHeight_ = pos->cy;
            pos->cy = FaceHeight();
        }
        break;
    }
    case WM_SETFONT: {
        const LRESULT r = Window::ClassProc(message, wParam, lParam);
        // The face height follows the font while fieldHeight_ is unset, so the window is refitted
        // after a font change.
        if (editPart_) editPart_->SendMessage(message, wParam, lParam);
        FitFace();
        return r;
    }
    case WM_ENABLE:
        if (editPart_) editPart_->EnableWindow(wParam != 0);
        break;
    case WM_COMMAND:
        // Notifications from the edit part stop here after the base handler has seen them.
        // EN_CHANGE is re-sent to the parent as CBN_EDITCHANGE.
        if (editPart_ && static_cast<HWND>(lParam) == editPart_->GetSafeHwnd()) {
            Window::ClassProc(message, wParam, lParam);
            if (HIWORD(wParam) == EN_CHANGE) NotifyParent(CBN_EDITCHANGE);
            return 0;
        }
        break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        // The edit part's colours are the parent's to choose, as for any edit.
        Window::ClassProc(message, wParam, lParam);
        // The edit part's colour request is answered with whatever the parent returns.
        return plat::SendMessage(GetParent(), message, wParam, lParam);
    case CB_GETDROPPEDCONTROLRECT: {
        Window::ClassProc(message, wParam, lParam);
        if (!lParam) return 0;
        const Rect face = GetWindowRect();
        *reinterpret_cast<Rect*>(lParam) = {face.left, face.top, face.right, face.top + std::max(droppedHeight_, face.Height())};
        return 1;
    }
    case WM_PAINT: {
        const LRESULT r = Window::ClassProc(message, wParam, lParam);
        // An editable combo shows its line edit as the face, so only a non-editable owner-drawn
        // face is drawn over the base painting. The face is inset by 2 on three sides and by 20 on
        // the right.
        if ((GetStyle() & CBS_OWNERDRAWFIXED) && !combo->isEditable()) {
            PaintDC dc(GetSafeHwnd());
            const Rect client = GetClientRect();
            DrawItem(*dc, combo->currentIndex(), {client.left + 2, client.top + 2, client.right - 20, client.bottom - 2},
                     ODS_COMBOBOXEDIT);
        }
        return r;
    }
    case WM_GETDLGCODE:
        Window::ClassProc(message, wParam, lParam);
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case CB_ADDSTRING:
        combo->addItem(text());
        return combo->count() - 1;
    case CB_INSERTSTRING: {
        // A negative index appends, and an index past the end is clamped to the end. The position
        // actually used is returned.
        const int at = static_cast<int>(wParam) < 0 ? combo->count() : std::min(static_cast<int>(wParam), combo->count());
        combo->insertItem(at, text());
        return at;
    }
    case CB_DELETESTRING:
        if (!valid(wParam)) return CB_ERR;
        combo->removeItem(static_cast<int>(wParam));
        // Returns the count left after removal, as Windows does.
        return combo->count();
    case CB_RESETCONTENT:
        combo->clear();
        return 0;
    case CB_GETCOUNT:
        return combo->count();
    case CB_GETCURSEL:
        return combo->currentIndex();
    case CB_SETCURSEL:
        if (!valid(wParam)) {
            // An invalid index clears the selection and still returns CB_ERR, so -1 deselects.
            combo->setCurrentIndex(-1);
            return CB_ERR;
        }
        combo->setCurrentIndex(static_cast<int>(wParam));
        return static_cast<LRESULT>(wParam);
    case CB_GETLBTEXTLEN:
        // The length is in UTF-8 bytes, not characters.
        return valid(wParam) ? combo->itemText(static_cast<int>(wParam)).toUtf8().size() : CB_ERR;
    case CB_GETLBTEXT: {
        // As in Windows the buffer must hold CB_GETLBTEXTLEN bytes and the terminator.
        if (!valid(wParam) || !lParam) return CB_ERR;
        const QByteArray bytes = combo->itemText(static_cast<int>(wParam)).toUtf8();
        // The + 1 copies QByteArray's terminating zero.
        std::memcpy(reinterpret_cast<char*>(lParam), bytes.constData(), static_cast<std::size_t>(bytes.size()) + 1);
        return bytes.size();
    }
    case CB_SETITEMDATA:
        if (!valid(wParam)) return CB_ERR;
        // The value is stored as a qulonglong in the item's data, which is how DrawItem and
        // CB_GETITEMDATA read it back.
        combo->setItemData(static_cast<int>(wParam), QVariant::fromValue<qulonglong>(static_cast<qulonglong>(lParam)));
        return 0;
    case CB_GETITEMDATA:
        return valid(wParam) ? static_cast<LRESULT>(combo->itemData(static_cast<int>(wParam)).value<qulonglong>()) : CB_ERR;
    case CB_FINDSTRINGEXACT: {
        // Qt::MatchFixedString compares case-insensitively and returns the first match.
        const int found = combo->findText(text(), Qt::MatchFixedString);
        return found < 0 ? CB_ERR : found;
    }
    case CB_SHOWDROPDOWN:
        // showPopup and hidePopup are virtual, so ComboWidget's notifications are sent here too.
        if (wParam) combo->showPopup();
        else combo->hidePopup();
        return 1;
    case CB_GETDROPPEDSTATE:
        return combo->view() && combo->view()->isVisible() ? 1 : 0;
    case CB_SETITEMHEIGHT:
        Window::ClassProc(message, wParam, lParam);
        // Heights must lie in 1 to 65535; for example, 0 is rejected.
        if (lParam <= 0 || lParam > 0xFFFF) return CB_ERR;
        // wParam -1 sets the field and refits the window. Any other index sets the one height
        // shared by all list rows.
        if (static_cast<int>(wParam) == -1) {
            fieldHeight_ = static_cast<int>(lParam);
            FitFace();
        } else {
            itemHeight_ = static_cast<int>(lParam);
            SizeList();
        }
        return 0;
    case CB_GETITEMHEIGHT:
        Window::ClassProc(message, wParam, lParam);
        // This gives back the field height alone, whether it was set or derived from the font.
        if (static_cast<int>(wParam) == -1) return FaceHeight() - kFaceFrame;
        return itemHeight_ > 0 ? itemHeight_ : combo->fontMetrics().height() + 2;
    case WM_SETTEXT: {
        const LRESULT r = Window::ClassProc(message, wParam, lParam);
        // An editable combo also puts the text into its line edit.
        if (combo->isEditable()) combo->setEditText(text());
        return r;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        // The cached window text is refreshed from the widget before the base handler answers from
        // it.
        Impl().text = combo->currentText().toStdString();
        break;
    default:
        break;
    }
    return Window::ClassProc(message, wParam, lParam);
}

}  // namespace plat
