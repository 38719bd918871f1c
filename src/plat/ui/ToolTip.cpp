/*
 * Implements the tooltip control on top of QToolTip. State is installed as an event filter on each
 * tool widget and on a scroll area's viewport. Mouse moves pick the tool under the pointer and
 * start a one-shot timer whose timeout shows the tip, and a second timer hides it after the
 * auto-pop delay. ToolTip's methods edit the tool list and keep the window's wholeWindowTip in
 * step for whole-window tools. Create must succeed before AddTool accepts anything.
 */
#include "plat/ui/ToolTip.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <optional>
#include <vector>

#include "plat/ui/WindowImpl.h"

namespace plat {

namespace {
// The other defaults derive from this value: reshow is 100 ms and auto-pop is 5000 ms.
constexpr int kDefaultInitial = 500;
// Where the tip goes below the pointer, clear of the arrow.
constexpr int kPointerHeight = 20;

// The widgets whose events tell about the mouse over `tool`: a scroll area (a several-line
// edit, a list) gets the mouse in its viewport.
std::vector<QWidget*> WatchedParts(QWidget* tool) {
    std::vector<QWidget*> parts{tool};
    if (auto* area = dynamic_cast<QAbstractScrollArea*>(tool)) parts.push_back(area->viewport());
    return parts;
}

// The tool widget an event of `watched` is about, with `local` moved into its coordinates.
QWidget* ToolWidgetOf(QWidget* watched, QPoint& local) {
    // Events from a viewport are reported as its scroll area's, with the point moved into the
    // area's coordinates, since the tool was registered with the area.
    auto* area = dynamic_cast<QAbstractScrollArea*>(watched->parentWidget());
    if (!area || area->viewport() != watched) return watched;
    local = watched->mapTo(area, local);
    return area;
}
}  // namespace

struct ToolTip::State : QObject {
    struct Tool {
        HWND hwnd = 0;
        UINT id = 0;
        std::string text;
        std::optional<Rect> rect;
        // This turns null when the widget is destroyed, which Show and the destructor check.
        QPointer<QWidget> widget;
    };

    std::vector<Tool> tools;
    bool created = false;
    bool active = true;
    std::uint32_t style = 0;
    // The array is indexed by the TTDT_ constants, so slots 1 to 3 hold reshow, auto-pop and
    // initial.
    int delays[4] = {kDefaultInitial, kDefaultInitial / 5, kDefaultInitial * 10, kDefaultInitial};

    // The tool under the mouse, whether its tip shows, and whether it has shown and gone.
    std::optional<std::size_t> current;
    bool shown = false;
    bool popped = false;
    QPoint lastGlobal;
    QTimer initial;
    QTimer autopop;

    State() {
        initial.setSingleShot(true);
        autopop.setSingleShot(true);
        QObject::connect(&initial, &QTimer::timeout, this, [this] { Show(); });
        QObject::connect(&autopop, &QTimer::timeout, this, [this] {
            Hide();
            popped = true;
        });
    }
    ~State() override { Hide(); }

    Tool* Find(HWND hwnd, UINT id) {
        const auto it = std::find_if(tools.begin(), tools.end(), [&](const Tool& t) { return t.hwnd == hwnd && t.id == id; });
        return it == tools.end() ? nullptr : &*it;
    }

    std::optional<std::size_t> ToolAt(const QWidget* widget, QPoint local) const {
        for (std::size_t i = 0; i < tools.size(); ++i) {
            const Tool& t = tools[i];
            // When rects overlap, the first matching tool in adding order wins.
            if (t.widget == widget && (!t.rect || t.rect->Contains({local.x(), local.y()}))) return i;
        }
        return std::nullopt;
    }

    void Hide() {
        initial.stop();
        autopop.stop();
        if (shown) QToolTip::hideText();
        shown = false;
    }

    void Leave() {
        Hide();
        current.reset();
        popped = false;
    }

    void Show() {
        // Everything is checked again when the timer fires, including the tool's text and, without
        // TTS_ALWAYSTIP, whether its top-level window is active.
        if (!active || !current || *current >= tools.size()) return;
        const Tool& tool = tools[*current];
        if (!tool.widget || tool.text.empty()) return;
        if (!(style & TTS_ALWAYSTIP) && !tool.widget->window()->isActiveWindow()) return;
        // The tip sits 20 px below the pointer. QToolTip's own display time equals the auto-pop
        // timer, whose timeout also clears shown.
        QToolTip::showText(lastGlobal + QPoint(0, kPointerHeight), QString::fromStdString(tool.text), tool.widget, QRect(),
                           delays[TTDT_AUTOPOP]);
        shown = true;
        autopop.start(delays[TTDT_AUTOPOP]);
    }

    void OnMove(QWidget* widget, QPoint local, QPoint global) {
        lastGlobal = global;
        const auto hit = ToolAt(widget, local);
        // Moving within the same tool, or within no tool, changes nothing, so each move does not
        // restart the delay.
        if (hit == current) return;
        const bool wasShown = shown;
        Hide();
        current = hit;
        popped = false;
        // If a tip was showing, the next one waits only the reshow delay: with the defaults, 100
        // ms instead of 500.
        if (current && active) initial.start(delays[wasShown ? TTDT_RESHOW : TTDT_INITIAL]);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        QPoint local;
        if (event->type() == QEvent::MouseMove) local = static_cast<QMouseEvent*>(event)->position().toPoint();
        QWidget* widget = ToolWidgetOf(static_cast<QWidget*>(watched), local);
        switch (event->type()) {
        case QEvent::MouseMove:
            OnMove(widget, local, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            // A click ends the tip until the mouse comes back to the tool.
            if (current) {
                Hide();
                popped = true;
            }
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            // Only leaving the current tool's widget ends the tool. A viewport's Leave counts
            // because it was mapped to its scroll area.
            if (current && tools[*current].widget == widget) Leave();
            break;
        default:
            break;
        }
        return false;
    }
};

ToolTip::ToolTip() : state_(std::make_unique<State>()) {}
ToolTip::~ToolTip() {
    // A tip that goes no longer names the windows it covered whole.
    for (const State::Tool& tool : state_->tools) {
        if (tool.rect || !tool.widget) continue;
        // Only whole-window tools whose widget still exists are cleared; rect tools never set the
        // field.
        if (detail::WindowImpl* impl = detail::ImplOf(tool.hwnd)) impl->wholeWindowTip.clear();
    }
}

bool ToolTip::Create(HWND owner, std::uint32_t style) {
    // A second Create fails, and a non-zero owner must be a live window.
    if (state_->created || (owner && !IsWindow(owner))) return false;
    detail::EnsureApplication();
    state_->created = true;
    state_->style = style;
    return true;
}

bool ToolTip::AddTool(HWND tool, std::string_view text, const Rect* rect, UINT id) {
    QWidget* widget = detail::WidgetOf(tool);
    // A repeated pair of window and id is refused, as is any add before Create.
    if (!state_->created || !widget || state_->Find(tool, id)) return false;
    for (QWidget* part : WatchedParts(widget)) {
        part->installEventFilter(state_.get());
        // Mouse tracking makes Qt send moves with no button held, which the filter needs.
        part->setMouseTracking(true);
    }
    state_->tools.push_back({tool, id, std::string(text), rect ? std::optional<Rect>(*rect) : std::nullopt, widget});
    if (!rect) {
        if (detail::WindowImpl* impl = detail::ImplOf(tool)) impl->wholeWindowTip = std::string(text);
    }
    return true;
}

void ToolTip::DelTool(HWND tool, UINT id) {
    State::Tool* found = state_->Find(tool, id);
    if (!found) return;
    // Leave runs before the erase, because erasing shifts the indexes that current refers to.
    state_->Leave();
    // The widget pointer is copied because found dangles once the element is erased.
    const QPointer<QWidget> widget = found->widget;
    if (!found->rect) {
        if (detail::WindowImpl* impl = detail::ImplOf(tool)) impl->wholeWindowTip.clear();
    }
    state_->tools.erase(state_->tools.begin() + (found - state_->tools.data()));
    const bool stillWatched = std::any_of(state_->tools.begin(), state_->tools.end(),
                                          [&](const State::Tool& t) { return t.widget == widget; });
    // The filter stays while another tool still uses the same widget.
    if (widget && !stillWatched) {
        for (QWidget* part : WatchedParts(widget)) part->removeEventFilter(state_.get());
    }
}

void ToolTip::UpdateTipText(std::string_view text, HWND tool, UINT id) {
    State::Tool* found = state_->Find(tool, id);
    if (!found) return;
    found->text = std::string(text);
    if (!found->rect) {
        if (detail::WindowImpl* impl = detail::ImplOf(tool)) impl->wholeWindowTip = found->text;
    }
    // A tip on screen changes with its text.
    if (state_->shown && state_->current && &state_->tools[*state_->current] == found) {
        state_->Hide();
        state_->Show();
    }
}

std::string ToolTip::GetText(HWND tool, UINT id) const {
    const State::Tool* found = state_->Find(tool, id);
    return found ? found->text : std::string();
}

int ToolTip::GetToolCount() const { return static_cast<int>(state_->tools.size()); }

void ToolTip::Activate(bool active) {
    state_->active = active;
    if (!active) state_->Hide();
}

void ToolTip::SetDelayTime(int which, int milliseconds) {
    int* delays = state_->delays;
    switch (which) {
    case TTDT_AUTOMATIC: {
        // For example, 600 gives initial 600, reshow 120 and auto-pop 6000; a negative value gives
        // 500, 100 and 5000.
        const int initial = milliseconds < 0 ? kDefaultInitial : milliseconds;
        delays[TTDT_INITIAL] = initial;
        delays[TTDT_RESHOW] = initial / 5;
        delays[TTDT_AUTOPOP] = initial * 10;
        break;
    }
    case TTDT_RESHOW:
        delays[which] = milliseconds < 0 ? kDefaultInitial / 5 : milliseconds;
        break;
    case TTDT_AUTOPOP:
        delays[which] = milliseconds < 0 ? kDefaultInitial * 10 : milliseconds;
        break;
    case TTDT_INITIAL:
        delays[which] = milliseconds < 0 ? kDefaultInitial : milliseconds;
        break;
    default:
        break;
    }
}

int ToolTip::GetDelayTime(int which) const {
    // TTDT_AUTOMATIC and unknown values give 0.
    return which >= TTDT_RESHOW && which <= TTDT_INITIAL ? state_->delays[which] : 0;
}

// current is kept, so moves within the same tool do not bring the tip back until the mouse leaves
// that tool.
void ToolTip::Pop() { state_->Hide(); }

namespace test {
std::string ShownToolTip() { return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string(); }
}  // namespace test

}  // namespace plat
