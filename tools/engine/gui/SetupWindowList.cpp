/*
 * Keeps the engine's settings windows and moves requests from any thread onto the GUI loop. Show,
 * ShowValues and CloseHost post their work, while CommitEdits waits up to kCommitWait for the loop
 * to run it. The private methods run on the loop's thread and use windows_ and watch_ without a
 * lock; only shown_ and pendingValues_ are shared, under valuesMutex_. Until the first Show,
 * ShowValues, CommitEdits and CloseHost return at once. A page window is watched while at least
 * one settings window draws into it, and unwatched when the last of them closes.
 */
#include "SetupWindowList.h"

#include <QSize>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "EngineLog.h"
#include "GuiLoop.h"
#include "PageWatch.h"
#include "SetupWindow.h"

namespace Morvane {

namespace {

// How long a request or a hotkey waits for the settings windows to give up what is typed
// there; well inside the three seconds a host waits for its answer.
constexpr std::chrono::milliseconds kCommitWait {1000};

std::string WindowName(std::uint32_t window)
{
    // "0x" and at most eight hex digits of a 32-bit id, plus the terminator, fit in 16 characters:
    // 0x3a00007 becomes "0x3a00007".
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", window);
    return text;
}

}  // namespace

CSetupWindowList::CSetupWindowList(CGuiLoop& loop, CEngineLog& log) : loop_(loop), log_(log)
{
}

CSetupWindowList::~CSetupWindowList() = default;

void CSetupWindowList::Show(SetupPage page)
{
    {
        std::lock_guard lock(valuesMutex_);
        // Set before posting, so a ShowValues from another thread right after this call is already
        // let through.
        shown_ = true;
    }
    loop_.Post([this, page = std::move(page)]() mutable { Open(std::move(page)); });
}

void CSetupWindowList::ShowValues(std::uint32_t host, const std::string& macroId, const VarValues& values)
{
    {
        std::lock_guard lock(valuesMutex_);
        // Before the first window there is nothing to change, and no reason to start Qt.
        if (!shown_)
            return;
        // Only a value arriving into an empty map posts a task. Later ones overwrite their entry
        // and are taken by that task: three values for host 9 and one macro before the loop runs
        // give one post, and only the third is shown.
        const bool posted = !pendingValues_.empty();
        pendingValues_[{host, macroId}] = values;
        if (posted)
            return;
    }
    loop_.Post([this] { ApplyValues(); });
}

void CSetupWindowList::CommitEdits(std::uint32_t host, const std::string& macroId)
{
    {
        std::lock_guard lock(valuesMutex_);
        if (!shown_)
            return;
    }
    // The lambda captures host and macroId by value. When the loop does not run it within
    // kCommitWait, Call gives false.
    const bool answered = loop_.Call(
        [this, host, macroId] {
            for (const auto& window : windows_) {
                if (window->Host() == host && window->MacroId() == macroId)
                    window->CommitEdit();
            }
        },
        kCommitWait);
    if (!answered)
        log_.Write("the settings window of " + macroId + " did not answer in time: what is typed there is not taken");
}

void CSetupWindowList::CloseHost(std::uint32_t host)
{
    {
        std::lock_guard lock(valuesMutex_);
        if (!shown_)
            return;
    }
    loop_.Post([this, host] { CloseWhere([host](const CSetupWindow& window) { return window.Host() == host; }); });
}

void CSetupWindowList::Open(SetupPage page)
{
    // Copied out before the page is moved into CSetupWindow::Open, because the close and the log
    // lines below still need them.
    const std::uint32_t host = page.host;
    const std::uint32_t pageWindow = page.window;
    const std::string id = page.macroId;
    // A page that cannot be drawn into leaves the macro's earlier window as it is.
    if (pageWindow == 0) {
        log_.Write("the settings of " + id + " have no page window: nothing drawn");
        return;
    }
    if (!watch_) {
        watch_ = std::make_unique<CPageWatch>(CPageWatch::Events {
            [this](std::uint32_t window, QSize size) { OnPageResized(window, size); },
            [this](std::uint32_t window) { OnPageDestroyed(window); },
        });
    }
    // The page's current size becomes the new window's first size.
    const std::optional<QSize> size = watch_->Watch(pageWindow);
    if (!size) {
        log_.Write("the settings of " + id + " cannot go into window " + WindowName(pageWindow) +
                   " (gone, or a screen's root): nothing drawn");
        return;
    }
    auto window = CSetupWindow::Open(std::move(page), *size);
    if (!window) {
        log_.Write("Qt cannot take the page window " + WindowName(pageWindow) + " as a parent: nothing drawn");
        // Watch already ran for this page, so it is unwatched again unless another settings window
        // uses it.
        UnwatchIfUnused(pageWindow);
        return;
    }
    // The new window is added before the macro's earlier one is closed. If both share a page,
    // UnwatchIfUnused then still finds the new window and keeps that page watched.
    const CSetupWindow* opened = windows_.emplace_back(std::move(window)).get();
    CloseWhere([&](const CSetupWindow& setup) { return &setup != opened && setup.Host() == host && setup.MacroId() == id; });
    log_.Write("the settings of " + id + " are drawn into page window " + WindowName(pageWindow) + " (" +
               std::to_string(size->width()) + "x" + std::to_string(size->height()) + ")");
}

template <typename Predicate>
void CSetupWindowList::CloseWhere(Predicate closes)
{
    std::vector<std::uint32_t> pages;
    // Pages are unwatched only after the erase, so UnwatchIfUnused sees the list without the
    // closed windows, and a page still used by a remaining window stays watched.
    std::erase_if(windows_, [&](const std::unique_ptr<CSetupWindow>& window) {
        if (!closes(*window))
            return false;
        pages.push_back(window->PageWindow());
        return true;
    });
    for (std::uint32_t page : pages)
        UnwatchIfUnused(page);
}

void CSetupWindowList::UnwatchIfUnused(std::uint32_t page)
{
    const bool used = std::any_of(windows_.begin(), windows_.end(),
                                  [page](const auto& window) { return window->PageWindow() == page; });
    if (!used && watch_)
        watch_->Unwatch(page);
}

void CSetupWindowList::ApplyValues()
{
    std::map<std::pair<std::uint32_t, std::string>, VarValues> values;
    {
        std::lock_guard lock(valuesMutex_);
        // The swap takes every pending value and leaves the map empty, so the next ShowValues
        // posts a new task. Values for a host and macro with no open window are dropped.
        values.swap(pendingValues_);
    }
    for (const auto& window : windows_) {
        if (const auto found = values.find({window->Host(), window->MacroId()}); found != values.end())
            window->ShowValues(found->second);
    }
}

void CSetupWindowList::OnPageResized(std::uint32_t window, QSize size)
{
    // Several settings windows can draw into the same page, and each of them follows its size.
    for (const auto& setup : windows_) {
        if (setup->PageWindow() == window)
            setup->Resize(size);
    }
}

void CSetupWindowList::OnPageDestroyed(std::uint32_t window)
{
    log_.Write("page window " + WindowName(window) + " is gone, and its settings window with it");
    CloseWhere([window](const CSetupWindow& setup) { return setup.PageWindow() == window; });
}

}  // namespace Morvane
