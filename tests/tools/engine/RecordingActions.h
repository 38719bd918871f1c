/*
 * Fake macro actions for engine tests. Each output action (log, key, mouse, search, activate) is
 * appended as a text line that a test reads back through Lines() or Count(). Queries answer from
 * public fields the test sets beforehand. One mutex guards the recorded lines, the window list,
 * the clipboard and the search countdown, so a test thread can read them while a macro runs on
 * another.
 */
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "MacroActions.h"

namespace test {

// Records what a macro does, as lines of text, and answers what it asks with what a test
// put in place: a display with windows, a clipboard, a colour and a picture to find.
class RecordingActions : public Morvane::IMacroActions {
public:
    // Lines look like "macroName: text", so a test can tell which macro logged.
    void Log(const std::string& macroName, const std::string& text) override { Add(macroName + ": " + text); }
    void Tip(const std::string& text) override { Add("tip " + text); }
    void Beep() override { Add("beep"); }
    void Key(Morvane::Hotkey key, Morvane::KeyAction action) override
    {
        // Recorded as "key K/M/A": key code, modifier flags and the KeyAction as an integer.
        Add("key " + std::to_string(key.key) + "/" + std::to_string(key.modifiers) + "/" +
            std::to_string(static_cast<int>(action)));
    }
    void Move(int x, int y) override { Add("move " + std::to_string(x) + "," + std::to_string(y)); }
    void MoveBy(int dx, int dy) override { Add("moveby " + std::to_string(dx) + "," + std::to_string(dy)); }
    void Button(Morvane::MouseButton button, Morvane::ButtonAction action) override
    {
        Add("button " + std::to_string(static_cast<int>(button)) + "/" + std::to_string(static_cast<int>(action)));
    }
    void Wheel(int steps) override { Add("wheel " + std::to_string(steps)); }
    void Type(const std::string& utf8) override { Add("type " + utf8); }
    plat::Result<Morvane::ScreenPoint> Pointer() override
    {
        // With `display` false, the pointer query fails, as when there is no display to ask.
        if (!display)
            return plat::Result<Morvane::ScreenPoint>::Failure("no display");
        return pointer;
    }
    plat::Result<std::uint32_t> Pixel(int x, int y) override
    {
        // The coordinates are recorded, but every call returns the same `pixel`, wherever it is
        // asked for.
        Add("pixel " + std::to_string(x) + "," + std::to_string(y));
        return pixel;
    }
    plat::Result<std::optional<Morvane::ScreenPoint>> FindColor(Morvane::ScreenRect region, std::uint32_t rgb,
                                                                int tolerance) override
    {
        Add("findcolor " + std::to_string(rgb) + " " + Rect(region) + " " + std::to_string(tolerance));
        // Shares the countdown in Found() with FindImage, so misses are counted across both kinds
        // of search.
        return Found();
    }
    plat::Result<std::optional<Morvane::ScreenPoint>> FindImage(const std::string& file, Morvane::ScreenRect region,
                                                                int tolerance) override
    {
        Add("findimage " + file + " " + Rect(region) + " " + std::to_string(tolerance));
        return Found();
    }
    plat::Result<std::vector<Morvane::WindowInfo>> Windows() override
    {
        std::lock_guard lock(mutex_);
        return windows;
    }
    plat::Result<std::optional<Morvane::WindowInfo>> ActiveWindow() override
    {
        std::lock_guard lock(mutex_);
        // No windows is success with no active window, not a failure.
        if (windows.empty())
            return std::optional<Morvane::WindowInfo>();
        // The last window in the list counts as the active one.
        return std::optional(windows.back());
    }
    plat::Result<bool> Activate(unsigned long windowId) override
    {
        // Records the request and always reports success; the window list is not changed.
        Add("activate " + std::to_string(windowId));
        return true;
    }
    plat::Status SetClipboard(const std::string& utf8) override
    {
        std::lock_guard lock(mutex_);
        clipboard = utf8;
        return {};
    }
    plat::Result<std::string> Clipboard() override
    {
        std::lock_guard lock(mutex_);
        return clipboard;
    }

    // Returns a copy taken under the lock, so the caller can use it while actions keep being
    // added.
    std::vector<std::string> Lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Locks through Lines(), copying the lines just to count them.
    std::size_t Count() const { return Lines().size(); }
    void Add(std::string line)
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }

    // What the fake display shows. A search finds `found` after `searchesBeforeFound` misses.
    bool display = true;
    // Returned by Pointer() while `display` is true.
    Morvane::ScreenPoint pointer {5, 6};
    std::uint32_t pixel = 0xFF8000;
    // Left empty, every search ends as a miss, even after the countdown.
    std::optional<Morvane::ScreenPoint> found;
    // Example: set to 2, the first two searches return nothing and the third returns `found`.
    int searchesBeforeFound = 0;
    // The order matters: the last entry is what ActiveWindow() reports.
    std::vector<Morvane::WindowInfo> windows;
    std::string clipboard;

private:
    static std::string Rect(Morvane::ScreenRect r)
    {
        // For example, {1, 2, 30, 40} gives "1,2,30x40".
        return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "x" +
               std::to_string(r.height);
    }
    std::optional<Morvane::ScreenPoint> Found()
    {
        std::lock_guard lock(mutex_);
        if (searchesBeforeFound > 0) {
            --searchesBeforeFound;
            return std::nullopt;
        }
        return found;
    }
    // Mutable so that the const Lines() can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace test
