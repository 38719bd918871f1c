// Our windows as Qt's accessibility sees them (and through it AT-SPI): each window answers
// WM_GETACCESSIBLE for its role, name and states; windows with items that have no window
// (a tab strip's tabs) get one accessible child per item.

#include "plat/ui/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include <optional>

#include "plat/ui/WindowImpl.h"

namespace plat {

namespace {

// Maps our roles onto Qt's. Client, and any value without a case, fall through to
// QAccessible::Client.
QAccessible::Role QtRole(AccessibleRole role) {
    switch (role) {
    case AccessibleRole::Dialog: return QAccessible::Dialog;
    case AccessibleRole::PushButton: return QAccessible::PushButton;
    case AccessibleRole::CheckBox: return QAccessible::CheckBox;
    case AccessibleRole::RadioButton: return QAccessible::RadioButton;
    case AccessibleRole::StaticText: return QAccessible::StaticText;
    case AccessibleRole::Slider: return QAccessible::Slider;
    case AccessibleRole::PageTabList: return QAccessible::PageTabList;
    case AccessibleRole::PageTab: return QAccessible::PageTab;
    case AccessibleRole::Client: break;
    }
    return QAccessible::Client;
}

// These are the roles a click operates. They get a press or toggle action, which is answered with
// BM_CLICK.
bool Pressable(AccessibleRole role) {
    return role == AccessibleRole::PushButton || role == AccessibleRole::CheckBox || role == AccessibleRole::RadioButton;
}

// Declared ahead because ItemAccessible keeps a pointer to the interface of the window that owns
// it.
class WindowAccessible;

// One item of a window: asks the window afresh each time, so it never holds stale text.
class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // index is the item's position in the owner's AccessibleDescription items. The owner deletes
    // the item's interface in its destructor.
    ItemAccessible(WindowAccessible* owner, int index) : owner_(owner), index_(index) {}

    bool isValid() const override;
    // Items have no QObject and no children of their own.
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    // Only the action interface is offered, and any other interface type gets null.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // Every item offers the single press action, which doAction posts to the owning window.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    std::optional<AccessibleItem> Item() const;

    WindowAccessible* owner_;
    int index_;
};

class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* widget) : QAccessibleWidget(widget) {}
    ~WindowAccessible() override {
        for (const QAccessible::Id id : itemIds_) QAccessible::deleteAccessibleInterface(id);
    }

    // The handle is looked up through the widget on each call, so the interface stores none.
    HWND Handle() const { return detail::HandleOfWidget(widget()); }
    QWidget* Widget() const { return widget(); }
    // Every query describes the window afresh through WM_GETACCESSIBLE, so role, name and items
    // follow the window's current state.
    AccessibleDescription Describe() const { return DescribeAccessible(Handle()); }

    QAccessible::Role role() const override { return QtRole(Describe().role); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return QString::fromStdString(Describe().name);
        if (t == QAccessible::Description) return QString::fromStdString(Describe().description);
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const AccessibleDescription d = Describe();
        // The disabled state comes from our window's own enabled flag when the handle maps to a
        // Window. Otherwise Qt's value stays.
        if (Window* w = Window::FromHandle(Handle())) s.disabled = !w->IsWindowEnabled();
        s.checkable = d.checkable;
        // Checked is reported only when the description also says the window is checkable.
        s.checked = d.checkable && d.checked;
        return s;
    }

    // Real child widgets come first, then the windowless items. With 2 child widgets and 3 tabs,
    // child(3) is the second tab.
    int childCount() const override { return QAccessibleWidget::childCount() + ItemCount(); }

    QAccessibleInterface* child(int index) const override {
        const int windows = QAccessibleWidget::childCount();
        if (index < windows) return QAccessibleWidget::child(index);
        const int item = index - windows;
        return item < ItemCount() ? ItemInterface(item) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        // Items are matched by pointer first, with indexes offset past the child widgets as in
        // child().
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (items_[i] == child) return QAccessibleWidget::childCount() + static_cast<int>(i);
        }
        return QAccessibleWidget::indexOfChild(child);
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        const AccessibleRole role = Describe().role;
        // A push button gains press, a check box or radio button gains toggle, and either goes in
        // front of the base actions.
        if (Pressable(role)) names.prepend(role == AccessibleRole::PushButton ? pressAction() : toggleAction());
        return names;
    }

    void doAction(const QString& name) override {
        // Posted: what the click starts (a modal dialog) must not hold up the caller.
        if ((name == pressAction() || name == toggleAction()) && Pressable(Describe().role)) {
            PostMessage(Handle(), BM_CLICK);
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    // The window is described anew on each call, so the count can change between calls.
    int ItemCount() const { return static_cast<int>(Describe().items.size()); }

    // Items get their interfaces on first use and keep them while the window lives, so that
    // their ids stay the same.
    QAccessibleInterface* ItemInterface(int index) const {
        // Every missing interface up to index is created, so positions in items_ always match item
        // indexes. Each id registered here is released in the destructor.
        while (static_cast<int>(items_.size()) <= index) {
            auto* item = new ItemAccessible(const_cast<WindowAccessible*>(this), static_cast<int>(items_.size()));
            itemIds_.push_back(QAccessible::registerAccessibleInterface(item));
            items_.push_back(item);
        }
        return items_[static_cast<std::size_t>(index)];
    }

private:
    // These are mutable because interfaces are created lazily from const queries such as child().
    mutable std::vector<ItemAccessible*> items_;
    mutable std::vector<QAccessible::Id> itemIds_;
};

std::optional<AccessibleItem> ItemAccessible::Item() const {
    const AccessibleDescription d = owner_->Describe();
    // An index past the current list yields nothing, which makes isValid false instead of reading
    // out of range.
    if (index_ >= static_cast<int>(d.items.size())) return std::nullopt;
    return d.items[static_cast<std::size_t>(index_)];
}

bool ItemAccessible::isValid() const { return owner_->isValid() && Item().has_value(); }

QAccessibleInterface* ItemAccessible::parent() const { return owner_; }

QString ItemAccessible::text(QAccessible::Text t) const {
    const auto item = Item();
    // Only the name is given, and every other kind of text is empty.
    return item && t == QAccessible::Name ? QString::fromStdString(item->name) : QString();
}

QRect ItemAccessible::rect() const {
    const auto item = Item();
    QWidget* widget = owner_->Widget();
    // An empty item rectangle yields no geometry at all.
    if (!item || !widget || item->rect.IsEmpty()) return {};
    // The item rectangle is in the window's coordinates and is mapped to the screen, which is what
    // Qt's rect() reports.
    const QPoint topLeft = widget->mapToGlobal(QPoint(item->rect.left, item->rect.top));
    return {topLeft.x(), topLeft.y(), item->rect.Width(), item->rect.Height()};
}

QAccessible::Role ItemAccessible::role() const {
    const auto item = Item();
    // An item that has vanished still answers as a tab.
    return QtRole(item ? item->role : AccessibleRole::PageTab);
}

QAccessible::State ItemAccessible::state() const {
    QAccessible::State s;
    const auto item = Item();
    if (!item) {
        s.invalid = true;
        return s;
    }
    s.selectable = true;
    s.selected = item->selected;
    // An item with an empty rectangle counts as both invisible and offscreen.
    s.invisible = item->rect.IsEmpty();
    s.offscreen = s.invisible;
    if (Window* w = Window::FromHandle(owner_->Handle())) s.disabled = !w->IsWindowEnabled();
    return s;
}

void ItemAccessible::doAction(const QString& name) {
    // The item's index travels in wParam so the window knows which item to act on. Posting keeps
    // the caller from waiting.
    if (name == pressAction() && Item()) PostMessage(owner_->Handle(), WM_ACCESSIBLEACTION, static_cast<WPARAM>(index_));
}

// Our windows that Qt does not draw itself; Qt's own controls (edits, lists) keep the
// accessibility Qt gives them.
QAccessibleInterface* Factory(const QString&, QObject* object) {
    // Only widgets linked to one of our windows whose impl is not marked native get this
    // interface. Returning null leaves Qt's default in place.
    auto* link = dynamic_cast<detail::BridgeLink*>(object);
    if (!link || !link->impl_ || link->impl_->native || !object->isWidgetType()) return nullptr;
    return new WindowAccessible(static_cast<QWidget*>(object));
}

Window* TopLevelOf(HWND hwnd) {
    Window* w = Window::FromHandle(hwnd);
    // Climbs parents while the window has WS_CHILD. If a parent is not one of our windows, the
    // last window reached is returned.
    while (w && (w->GetStyle() & WS_CHILD)) {
        Window* parent = Window::FromHandle(w->GetParent());
        if (!parent) break;
        w = parent;
    }
    return w;
}

}  // namespace

AccessibleDescription DescribeAccessible(HWND hwnd) {
    AccessibleDescription d;
    Window* w = Window::FromHandle(hwnd);
    if (!w) return d;
    detail::WindowImpl& impl = w->Impl();
    // These are the defaults before the window refines them: top-level windows are dialogs and
    // children are clients. The name falls back to the whole-window tip when the text is empty.
    d.role = (impl.style & WS_CHILD) ? AccessibleRole::Client : AccessibleRole::Dialog;
    d.name = impl.text.empty() ? impl.wholeWindowTip : impl.text;
    // The window may fill in or override d through the pointer in lParam. A window that ignores
    // the message keeps the defaults.
    w->SendMessage(WM_GETACCESSIBLE, 0, reinterpret_cast<LPARAM>(&d));
    return d;
}

void NotifyAccessible(HWND hwnd, AccessibleChange change, int item) {
    // Nothing is built while no assistive technology is listening.
    if (!QAccessible::isActive()) return;
    QWidget* widget = detail::WidgetOf(hwnd);
    if (!widget) return;
    switch (change) {
    case AccessibleChange::Checked: {
        // Only the checked bit is set, which tells Qt which state changed rather than its new
        // value.
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(widget, changed);
        QAccessible::updateAccessibility(&event);
        return;
    }
    case AccessibleChange::Name: {
        QAccessibleEvent event(widget, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
        return;
    }
    case AccessibleChange::Selection: {
        auto* window = dynamic_cast<WindowAccessible*>(QAccessible::queryAccessibleInterface(widget));
        // Windows without our interface and out-of-range items are ignored. ItemInterface creates
        // the item's interface if nothing has asked for it yet.
        if (!window || item < 0 || item >= window->ItemCount()) return;
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(window->ItemInterface(item), changed);
        QAccessible::updateAccessibility(&event);
        return;
    }
    }
}

bool KeyboardCuesShown(HWND hwnd) {
    Window* top = TopLevelOf(hwnd);
    return top && top->Impl().keyboardCues;
}

void ShowKeyboardCues(HWND hwnd) {
    Window* top = TopLevelOf(hwnd);
    // Cues are kept per top-level window, and this function only ever turns them on.
    if (!top || top->Impl().keyboardCues) return;
    top->Impl().keyboardCues = true;
    // The control that has the focus now draws its mark.
    if (const HWND focus = GetFocus(); focus && IsChild(top->GetSafeHwnd(), focus)) {
        // The focused control is repainted without erasing so that its focus mark appears.
        if (Window* w = Window::FromHandle(focus)) w->InvalidateRect(nullptr, false);
    }
}

namespace detail {
void InstallAccessibility() {
    // The flag ensures the factory is installed only once.
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(&Factory);
}
}  // namespace detail

}  // namespace plat
