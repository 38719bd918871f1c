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
        DC dc(detail::DCTarget{painter, option.rect.size()});
        const Rect rect = Rect::FromSize(option.rect.x(), option.rect.y(), option.rect.width(), option.rect.height());
        owner_.DrawItem(dc, index.row(), rect, (option.state & QStyle::State_Selected) ? ODS_SELECTED : 0);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        return {size.width(), owner_.ItemHeight() > 0 ? owner_.ItemHeight() : size.height()};
    }

private:
    ComboBox& owner_;
};

QComboBox* Combo(detail::WindowImpl& impl) { return dynamic_cast<QComboBox*>(impl.widget.data()); }

}  // namespace

bool ComboBox::Create(std::uint32_t style, const Rect& rect, HWND parent, int id) {
    return Window::Create({"", style | WS_CHILD, 0, rect, parent, id, 0});
}

void ComboBox::CreateWidget() {
    detail::WindowImpl& impl = Impl();
    impl.native = true;
    auto* w = new ComboWidget(&impl, *this);
    const std::uint32_t type = impl.style & 0x3;
    w->setEditable(type == CBS_DROPDOWN);
    w->setInsertPolicy(QComboBox::NoInsert);
    if (impl.style & CBS_OWNERDRAWFIXED) w->setItemDelegate(new OwnerDrawDelegate(*this, w));
    QObject::connect(w, &QComboBox::activated, w, [this](int) {
        NotifyParent(CBN_SELCHANGE);
        NotifyParent(CBN_SELENDOK);
    });
    if (QLineEdit* edit = w->lineEdit()) {
        QObject::connect(edit, &QLineEdit::textEdited, w, [this] { NotifyParent(CBN_EDITCHANGE); });
    }
    impl.widget = w;
}

void ComboBox::DrawItem(DC& dc, int index, const Rect& rect, UINT state) {
    QComboBox* combo = Combo(Impl());
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID());
    item.itemID = static_cast<UINT>(index);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = state | (IsWindowEnabled() ? 0 : ODS_DISABLED);
    item.hwndItem = GetSafeHwnd();
    item.hDC = &dc;
    item.rcItem = rect;
    item.itemData = combo && index >= 0 ? combo->itemData(index).value<qulonglong>() : 0;
    plat::SendMessage(GetParent(), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

LRESULT ComboBox::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    QComboBox* combo = Combo(Impl());
    if (!combo) return Window::ClassProc(message, wParam, lParam);
    const auto text = [lParam] { return QString::fromUtf8(lParam ? reinterpret_cast<const char*>(lParam) : ""); };
    const auto valid = [combo](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < combo->count(); };
    switch (message) {
    case WM_CREATE: {
        const LRESULT r = Window::ClassProc(message, wParam, lParam);
        if (GetStyle() & CBS_OWNERDRAWFIXED) {
            MEASUREITEMSTRUCT measure{ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID()), 0, 0, 0, 0};
            plat::SendMessage(GetParent(), WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
            itemHeight_ = static_cast<int>(measure.itemHeight);
        }
        return r;
    }
    case WM_PAINT: {
        const LRESULT r = Window::ClassProc(message, wParam, lParam);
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
        const int at = static_cast<int>(wParam) < 0 ? combo->count() : std::min(static_cast<int>(wParam), combo->count());
        combo->insertItem(at, text());
        return at;
    }
    case CB_DELETESTRING:
        if (!valid(wParam)) return CB_ERR;
        combo->removeItem(static_cast<int>(wParam));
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
            combo->setCurrentIndex(-1);
            return CB_ERR;
        }
        combo->setCurrentIndex(static_cast<int>(wParam));
        return static_cast<LRESULT>(wParam);
    case CB_GETLBTEXTLEN:
        return valid(wParam) ? combo->itemText(static_cast<int>(wParam)).toUtf8().size() : CB_ERR;
    case CB_GETLBTEXT: {
        // As in Windows the buffer must hold CB_GETLBTEXTLEN bytes and the terminator.
        if (!valid(wParam) || !lParam) return CB_ERR;
        const QByteArray bytes = combo->itemText(static_cast<int>(wParam)).toUtf8();
        std::memcpy(reinterpret_cast<char*>(lParam), bytes.constData(), static_cast<std::size_t>(bytes.size()) + 1);
        return bytes.size();
    }
    case CB_SETITEMDATA:
        if (!valid(wParam)) return CB_ERR;
        combo->setItemData(static_cast<int>(wParam), QVariant::fromValue<qulonglong>(static_cast<qulonglong>(lParam)));
        return 0;
    case CB_GETITEMDATA:
        return valid(wParam) ? static_cast<LRESULT>(combo->itemData(static_cast<int>(wParam)).value<qulonglong>()) : CB_ERR;
    case CB_FINDSTRINGEXACT: {
        const int found = combo->findText(text(), Qt::MatchFixedString);
        return found < 0 ? CB_ERR : found;
    }
    case CB_SHOWDROPDOWN:
        if (wParam) combo->showPopup();
        else combo->hidePopup();
        return 1;
    case CB_GETDROPPEDSTATE:
        return combo->view() && combo->view()->isVisible() ? 1 : 0;
    case CB_SETITEMHEIGHT:
        itemHeight_ = static_cast<int>(lParam);
        return 0;
    case CB_GETITEMHEIGHT:
        return itemHeight_ > 0 ? itemHeight_ : combo->fontMetrics().height() + 2;
    case WM_SETTEXT: {
        const LRESULT r = Window::ClassProc(message, wParam, lParam);
        if (combo->isEditable()) combo->setEditText(text());
        return r;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        Impl().text = combo->currentText().toStdString();
        break;
    default:
        break;
    }
    return Window::ClassProc(message, wParam, lParam);
}

}  // namespace plat
