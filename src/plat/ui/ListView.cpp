/*
 * Implements the list-view control over a QTreeWidget that uses only top-level rows, answering
 * LVM_ messages about columns, items, selection and rectangles. Each row keeps its LPARAM under
 * kDataRole in column 0, and Notify and DrawRow pass it to the parent. With LVS_OWNERDRAWFIXED the
 * parent paints rows through WM_DRAWITEM, at a height asked once with WM_MEASUREITEM during
 * WM_CREATE. Scrolling is mirrored both ways: scroll-bar moves become WM_VSCROLL sent to the list
 * itself, and WM_VSCROLL from others moves the bar. reportingScroll_ and scrollingByMessage_ keep
 * the two directions from feeding each other.
 */
#include "plat/ui/ListView.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <cstring>

#include "plat/ui/DC.h"
#include "plat/ui/DCImpl.h"
#include "plat/ui/WindowImpl.h"

namespace plat {

namespace {

// Holds the item's LPARAM as a qlonglong in column 0.
constexpr int kDataRole = Qt::UserRole + 1;

class ListWidget : public detail::Bridged<QTreeWidget> {
public:
    ListWidget(detail::WindowImpl* impl, ListView& owner) : Bridged(impl), owner_(owner) {}

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Without owner-draw, Qt's own row painting is used unchanged.
        if (!(owner_.GetStyle() & LVS_OWNERDRAWFIXED)) {
            QTreeWidget::drawRow(painter, option, index);
            return;
        }
        // save and restore keep painter state changed through the DC from leaking into the next
        // row.
        painter->save();
        DC dc(detail::DCTarget{painter, viewport()->size()});
        const QRect r = option.rect;
        // The rectangle spans the whole viewport width rather than only the columns, so the parent
        // paints the full row.
        owner_.DrawRow(dc, index.row(), Rect::FromSize(r.x(), r.y(), viewport()->width(), r.height()),
                       selectionModel()->isRowSelected(index.row(), index.parent()));
        painter->restore();
    }

private:
    ListView& owner_;
};

class RowHeightDelegate : public QStyledItemDelegate {
public:
    RowHeightDelegate(ListView& owner, QObject* parent) : QStyledItemDelegate(parent), owner_(owner) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        // A positive RowHeight() replaces Qt's height; 0 or less keeps Qt's.
        return {size.width(), owner_.RowHeight() > 0 ? owner_.RowHeight() : size.height()};
    }

private:
    ListView& owner_;
};

QTreeWidget* Tree(detail::WindowImpl& impl) { return dynamic_cast<QTreeWidget*>(impl.widget.data()); }

// Copies at most size - 1 UTF-8 bytes plus a terminator and returns the number of bytes copied.
// When the cut falls inside a multi-byte character, n backs up over continuation bytes (10xxxxxx)
// so no partial character is written. Example: "é" is two bytes; with size 2 only one byte fits,
// and byte 1 is a continuation, so n drops to 0 and the result is empty.
int CopyText(const QString& text, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    QByteArray bytes = text.toUtf8();
    int n = std::min<int>(static_cast<int>(bytes.size()), size - 1);
    while (n > 0 && n < bytes.size() && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80) --n;
    std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(n));
    buffer[n] = '\0';
    return n;
}

}  // namespace

bool ListView::Create(std::uint32_t style, const Rect& rect, HWND parent, int id) {
    return Window::Create({"", style | WS_CHILD, 0, rect, parent, id, 0});
}

void ListView::CreateWidget() {
    detail::WindowImpl& impl = Impl();
    impl.native = true;
    auto* w = new ListWidget(&impl, *this);
    w->setFrameShape(QFrame::NoFrame);
    w->setRootIsDecorated(false);
    // Uniform heights let Qt size every row from a single one, matching the fixed row height of
    // owner-draw.
    w->setUniformRowHeights(true);
    // Columns are added only through LVM_INSERTCOLUMN.
    w->setColumnCount(0);
    w->setHeaderHidden(impl.style & LVS_NOCOLUMNHEADER);
    w->header()->setSectionsClickable(!(impl.style & LVS_NOSORTHEADER));
    w->setSelectionMode((impl.style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                      : QAbstractItemView::ExtendedSelection);
    // Only the bar's visibility depends on WS_VSCROLL; the bar itself and its signals below are
    // always present.
    w->setVerticalScrollBarPolicy((impl.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    w->setItemDelegate(new RowHeightDelegate(*this, w));
    new detail::ViewportFilter(w, w->viewport());
    QObject::connect(w, &QTreeWidget::itemClicked, &impl.connections, [this, w](QTreeWidgetItem* item) {
        Notify(NM_CLICK, w->indexOfTopLevelItem(item));
    });
    QObject::connect(w, &QTreeWidget::itemDoubleClicked, &impl.connections, [this, w](QTreeWidgetItem* item) {
        Notify(NM_DBLCLK, w->indexOfTopLevelItem(item));
    });
    QObject::connect(w, &QTreeWidget::currentItemChanged, &impl.connections, [this, w](QTreeWidgetItem* now) {
        // Only a new current item is reported, and always with both the selected and focused bits.
        if (now) Notify(LVN_ITEMCHANGED, w->indexOfTopLevelItem(now), LVIS_SELECTED | LVIS_FOCUSED);
    });
    QScrollBar* bar = w->verticalScrollBar();
    // actionTriggered fires before the value changes, so the action is parked here for
    // ReportScroll to classify the valueChanged that follows.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, &impl.connections, [this](int action) { pendingAction_ = action; });
    QObject::connect(bar, &QAbstractSlider::valueChanged, &impl.connections, [this](int value) { ReportScroll(value); });
    // Releasing the thumb ends a drag with SB_THUMBPOSITION at the final value, then SB_ENDSCROLL.
    QObject::connect(bar, &QAbstractSlider::sliderReleased, &impl.connections, [this, bar] {
        SendScroll(SB_THUMBPOSITION, bar->value());
        SendScroll(SB_ENDSCROLL, 0);
    });
    impl.widget = w;
}

void ListView::ReportScroll(int value) {
    // Both exchanges run before the early return, so a move made by ScrollByMessage still consumes
    // the parked action and updates lastScroll_.
    const int action = std::exchange(pendingAction_, 0);
    const int previous = std::exchange(lastScroll_, value);
    if (scrollingByMessage_) return;
    QTreeWidget* tree = Tree(Impl());
    UINT code = SB_THUMBPOSITION;  // a jump: the keyboard, or the program showing a row
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    // A SliderMove with the thumb not held down comes from the wheel, and its direction is taken
    // from the value. For example, 5 after 3 is SB_LINEDOWN.
    case QAbstractSlider::SliderMove:
        // Dragging the thumb, or the wheel turning it.
        if (tree && tree->verticalScrollBar()->isSliderDown()) code = SB_THUMBTRACK;
        else code = value > previous ? SB_LINEDOWN : SB_LINEUP;
        break;
    default: break;
    }
    SendScroll(code, value);
}

void ListView::SendScroll(UINT code, int position) {
    // reportingScroll_ tells ClassProc that this WM_VSCROLL describes a move already made, so it
    // must not move the bar again.
    reportingScroll_ = true;
    // A handler may destroy the window during SendMessage; once the weak pointer to Impl().life
    // has expired, no member may be touched.
    const std::weak_ptr<int> alive = Impl().life;
    SendMessage(WM_VSCROLL, MAKEWPARAM(code, static_cast<unsigned>(position)), 0);
    if (!alive.expired()) reportingScroll_ = false;
}

void ListView::ScrollByMessage(UINT code, int position) {
    QTreeWidget* tree = Tree(Impl());
    if (!tree) return;
    QScrollBar* bar = tree->verticalScrollBar();
    // Raised while triggering, so the valueChanged that follows is not reported back as a new
    // WM_VSCROLL.
    scrollingByMessage_ = true;
    switch (code) {
    case SB_LINEUP: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case SB_LINEDOWN: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case SB_PAGEUP: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case SB_PAGEDOWN: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case SB_TOP: bar->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case SB_BOTTOM: bar->triggerAction(QAbstractSlider::SliderToMaximum); break;
    case SB_THUMBPOSITION:
    // Both thumb codes set the bar's value directly, and QScrollBar keeps it inside its range.
    case SB_THUMBTRACK: bar->setValue(position); break;
    default: break;
    }
    scrollingByMessage_ = false;
}

void ListView::Notify(UINT code, int item, UINT newState) {
    NMLISTVIEW nm;
    // hdr carries this list's handle, its control id and the notification code.
    nm.hdr = {GetSafeHwnd(), static_cast<std::uintptr_t>(GetDlgCtrlID()), code};
    nm.iItem = item;
    nm.uNewState = newState;
    // uChanged claims a state change only when a state is given.
    nm.uChanged = newState ? LVIF_STATE : 0;
    // lParam is filled from the row's stored data only for a row in range.
    if (QTreeWidget* tree = Tree(Impl()); tree && item >= 0 && item < tree->topLevelItemCount()) {
        nm.lParam = static_cast<LPARAM>(tree->topLevelItem(item)->data(0, kDataRole).value<qlonglong>());
    }
    plat::SendMessage(GetParent(), WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&nm));
}

void ListView::DrawRow(DC& dc, int row, const Rect& rect, bool selected) {
    QTreeWidget* tree = Tree(Impl());
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_LISTVIEW;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID());
    item.itemID = static_cast<UINT>(row);
    item.itemAction = ODA_DRAWENTIRE;
    // Only the selected state is passed as ODS_SELECTED.
    item.itemState = selected ? ODS_SELECTED : 0;
    item.hwndItem = GetSafeHwnd();
    // hDC points at the DC local to drawRow, which exists only while this row is painted.
    item.hDC = &dc;
    item.rcItem = rect;
    if (tree && row < tree->topLevelItemCount()) {
        item.itemData = static_cast<std::uintptr_t>(tree->topLevelItem(row)->data(0, kDataRole).value<qlonglong>());
    }
    plat::SendMessage(GetParent(), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

LRESULT ListView::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    QTreeWidget* tree = Tree(Impl());
    // Until the widget exists, every message goes to the base class.
    if (!tree) return Window::ClassProc(message, wParam, lParam);
    const int count = tree->topLevelItemCount();
    // Maps an index to its item, or to nullptr when it is out of range, so the lookups below need
    // no separate bounds check.
    const auto row = [&](WPARAM i) -> QTreeWidgetItem* {
        const int index = static_cast<int>(i);
        return index >= 0 && index < count ? tree->topLevelItem(index) : nullptr;
    };
    switch (message) {
    case WM_CREATE: {
        const LRESULT r = Window::ClassProc(message, wParam, lParam);
        // The parent is asked only here, at creation, so a later change in its answer is not
        // picked up.
        if (GetStyle() & LVS_OWNERDRAWFIXED) {
            MEASUREITEMSTRUCT measure{ODT_LISTVIEW, static_cast<UINT>(GetDlgCtrlID()), 0, 0, 0, 0};
            plat::SendMessage(GetParent(), WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
            rowHeight_ = static_cast<int>(measure.itemHeight);
        }
        return r;
    }
    case WM_GETDLGCODE:
        Window::ClassProc(message, wParam, lParam);
        // Without DLGC_WANTTAB or DLGC_WANTALLKEYS, Tab and Enter are left to the dialog.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_VSCROLL: {
        const LRESULT r = Window::ClassProc(message, wParam, lParam);
        // The list's own report comes after the move; anyone else's asks for one.
        if (lParam == 0 && !reportingScroll_) ScrollByMessage(LOWORD(wParam), static_cast<int>(HIWORD(wParam)));
        return r;
    }
    case LVM_GETTOPINDEX: {
        // The row under viewport point (1,1) is the first visible one; an empty list answers 0.
        const QModelIndex top = tree->indexAt(QPoint(1, 1));
        return top.isValid() ? top.row() : 0;
    }
    case LVM_SETBKCOLOR: {
        QPalette palette = tree->palette();
        const auto c = static_cast<COLORREF>(lParam);
        palette.setColor(QPalette::Base, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        tree->setPalette(palette);
        return 1;
    }
    case LVM_INSERTCOLUMN: {
        const auto* column = reinterpret_cast<const LVCOLUMN*>(lParam);
        if (!column) return -1;
        // The position is clamped, and the actual index is returned. For example, with 2 columns,
        // 5 appends at 2 and -1 inserts at 0.
        const int at = std::clamp(static_cast<int>(wParam), 0, tree->columnCount());
        QTreeWidgetItem* header = tree->headerItem();
        tree->setColumnCount(tree->columnCount() + 1);
        // Header texts from `at` onward move one column to the right to free the new slot.
        for (int c = tree->columnCount() - 1; c > at; --c) header->setText(c, header->text(c - 1));
        header->setText(at, (column->mask & LVCF_TEXT) && column->pszText ? QString::fromUtf8(column->pszText) : QString());
        const Qt::Alignment align = column->fmt == LVCFMT_RIGHT ? Qt::AlignRight : column->fmt == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
        // The alignment is stored on the header item, where LVM_GETCOLUMN reads it back as fmt.
        header->setData(at, Qt::TextAlignmentRole, static_cast<int>(align | Qt::AlignVCenter));
        if (column->mask & LVCF_WIDTH) tree->setColumnWidth(at, column->cx);
        return at;
    }
    case LVM_GETCOLUMN: {
        auto* column = reinterpret_cast<LVCOLUMN*>(lParam);
        if (!column || static_cast<int>(wParam) >= tree->columnCount()) return 0;
        const int align = tree->headerItem()->data(static_cast<int>(wParam), Qt::TextAlignmentRole).toInt();
        // Only fmt and cx are filled in, whatever the mask asks for.
        column->fmt = (align & Qt::AlignRight) ? LVCFMT_RIGHT : (align & Qt::AlignHCenter) ? LVCFMT_CENTER : LVCFMT_LEFT;
        column->cx = tree->columnWidth(static_cast<int>(wParam));
        return 1;
    }
    case LVM_SETCOLUMNWIDTH:
        if (static_cast<int>(wParam) >= tree->columnCount()) return 0;
        tree->setColumnWidth(static_cast<int>(wParam), static_cast<int>(lParam));
        return 1;
    case LVM_GETCOLUMNWIDTH:
        return static_cast<int>(wParam) < tree->columnCount() ? tree->columnWidth(static_cast<int>(wParam)) : 0;
    case LVM_INSERTITEM: {
        const auto* item = reinterpret_cast<const LVITEM*>(lParam);
        if (!item) return -1;
        // iItem is clamped to 0..count, so a large index appends; the return value is where the
        // row went.
        const int at = std::clamp(item->iItem, 0, count);
        auto* added = new QTreeWidgetItem;
        if ((item->mask & LVIF_TEXT) && item->pszText) added->setText(0, QString::fromUtf8(item->pszText));
        // Without LVIF_PARAM, the stored data is 0.
        added->setData(0, kDataRole, QVariant::fromValue<qlonglong>((item->mask & LVIF_PARAM) ? item->lParam : 0));
        tree->insertTopLevelItem(at, added);
        return at;
    }
    case LVM_SETITEM:
    case LVM_SETITEMTEXT: {
        const auto* item = reinterpret_cast<const LVITEM*>(lParam);
        // LVM_SETITEM takes the row from iItem, and LVM_SETITEMTEXT takes it from wParam.
        QTreeWidgetItem* target = item ? row(message == LVM_SETITEM ? static_cast<WPARAM>(item->iItem) : wParam) : nullptr;
        // With no columns, subitem 0 is still accepted.
        if (!target || item->iSubItem < 0 || item->iSubItem >= std::max(1, tree->columnCount())) return 0;
        if ((message == LVM_SETITEMTEXT || (item->mask & LVIF_TEXT)) && item->pszText) {
            target->setText(item->iSubItem, QString::fromUtf8(item->pszText));
        }
        if (message == LVM_SETITEM && (item->mask & LVIF_PARAM)) target->setData(0, kDataRole, QVariant::fromValue<qlonglong>(item->lParam));
        return 1;
    }
    case LVM_GETITEM:
    case LVM_GETITEMTEXT: {
        auto* item = reinterpret_cast<LVITEM*>(lParam);
        QTreeWidgetItem* source = item ? row(message == LVM_GETITEM ? static_cast<WPARAM>(item->iItem) : wParam) : nullptr;
        if (!source) return 0;
        int copied = 0;
        // LVM_GETITEMTEXT returns the number of bytes copied; LVM_GETITEM returns 1 and also fills
        // lParam and state as the mask asks.
        if (message == LVM_GETITEMTEXT || (item->mask & LVIF_TEXT)) copied = CopyText(source->text(item->iSubItem), item->pszText, item->cchTextMax);
        if (message == LVM_GETITEMTEXT) return copied;
        if (item->mask & LVIF_PARAM) item->lParam = static_cast<LPARAM>(source->data(0, kDataRole).value<qlonglong>());
        // Only LVIS_SELECTED is reported in state.
        if (item->mask & LVIF_STATE) item->state = source->isSelected() ? LVIS_SELECTED : 0;
        return 1;
    }
    case LVM_DELETEITEM:
        if (QTreeWidgetItem* target = row(wParam)) {
            // Deleting a QTreeWidgetItem also removes it from the tree.
            delete target;
            return 1;
        }
        return 0;
    case LVM_DELETEALLITEMS:
        tree->clear();
        return 1;
    case LVM_GETITEMCOUNT:
        return count;
    case LVM_GETNEXTITEM:
        // Searches forward from the row after wParam, so a wParam of -1 starts at row 0. Without
        // LVNI_SELECTED the next row is returned; for example, wParam 2 in a list of 5 gives 3.
        for (int i = static_cast<int>(wParam) + 1; i < count; ++i) {
            if (!(LOWORD(static_cast<WPARAM>(lParam)) & LVNI_SELECTED) || tree->topLevelItem(i)->isSelected()) return i;
        }
        return -1;
    case LVM_SETITEMSTATE: {
        const auto* item = reinterpret_cast<const LVITEM*>(lParam);
        // Only LVIS_SELECTED in stateMask is acted on; other bits are ignored.
        if (!item || !(item->stateMask & LVIS_SELECTED)) return 0;
        const bool select = item->state & LVIS_SELECTED;
        for (int i = 0; i < count; ++i) {
            // A wParam of -1 applies the state to every row; any other value applies it to that
            // one row. Selecting also makes the row current, which can send LVN_ITEMCHANGED
            // through currentItemChanged.
            if (static_cast<int>(wParam) == -1 || i == static_cast<int>(wParam)) {
                tree->topLevelItem(i)->setSelected(select);
                if (select) tree->setCurrentItem(tree->topLevelItem(i));
            }
        }
        return 1;
    }
    case LVM_GETITEMSTATE: {
        QTreeWidgetItem* target = row(wParam);
        // Answers LVIS_SELECTED only when the caller's mask in lParam includes it.
        return target && target->isSelected() ? (LVIS_SELECTED & static_cast<UINT>(lParam)) : 0;
    }
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT: {
        auto* rect = reinterpret_cast<Rect*>(lParam);
        QTreeWidgetItem* target = row(wParam);
        if (!rect || !target) return 0;
        // For LVM_GETSUBITEMRECT, the column comes in through rect->top.
        const int column = message == LVM_GETSUBITEMRECT ? rect->top : 0;
        if (column < 0 || column >= std::max(1, tree->columnCount())) return 0;
        QRect r = tree->visualItemRect(target);
        if (message == LVM_GETSUBITEMRECT && tree->columnCount() > 0) {
            r.setLeft(tree->columnViewportPosition(column));
            r.setWidth(tree->columnWidth(column));
        }
        // visualItemRect is in viewport coordinates; adding the viewport's position gives the
        // control's client coordinates.
        r.translate(tree->viewport()->pos());
        *rect = Rect::FromSize(r.x(), r.y(), r.width(), r.height());
        return 1;
    }
    default:
        break;
    }
    return Window::ClassProc(message, wParam, lParam);
}

}  // namespace plat
