/*
 * Carries out macro actions against an optional display. With a display, each call goes straight
 * to IDesktop. Without one, input calls write a log line, and every call that reads the screen,
 * windows or clipboard fails with the same message. Screen searches capture the region first and
 * translate hits back to screen coordinates. Image searches reuse the last decoded picture while
 * its file is unchanged, guarded by pictureMutex_.
 */
#include "EngineActions.h"

#include <algorithm>

#include "Desktop.h"
#include "EngineLog.h"
#include "HostLink.h"
#include "app/HotkeyText.h"
#include "desktop/ScreenSearch.h"
#include "plat/sys/ProgramValues.h"

namespace Morvane {

namespace {

constexpr const char* kNoDisplay = "there is no display to look at";

std::string EngineFolder()
{
    const std::string path = plat::RunningExecutablePath();
    // Keeps the path up to and including its last slash: "/opt/t/Morvane" gives "/opt/t/". With no
    // slash, rfind's npos plus one wraps to 0 and the result is empty.
    return path.substr(0, path.rfind('/') + 1);
}

// A point found in the capture of `region`, on the screen: the capture starts where the
// region meets the screen.
std::optional<ScreenPoint> OnScreen(std::optional<ScreenPoint> point, ScreenRect region)
{
    if (point) {
        // Capture clips to the screen, so for a region at x = -10, y = 20, a hit at (3, 4) in the
        // picture lies at (3, 24) on the screen.
        point->x += std::max(region.x, 0);
        point->y += std::max(region.y, 0);
    }
    return point;
}

}  // namespace

CEngineActions::CEngineActions(CEngineLog& log, CHostLink& host, IDesktop* desktop)
    : log_(log), host_(host), desktop_(desktop), pluginFolder_(EngineFolder() + "plugin/")
{
}

void CEngineActions::Log(const std::string& macroName, const std::string& text)
{
    log_.Write("[" + macroName + "] " + text);
}

void CEngineActions::Tip(const std::string& text)
{
    host_.Tip(text);
}

void CEngineActions::Beep()
{
    // The host's beep switch is checked first, so a silenced beep writes no log line either.
    if (!beep_)
        return;
    if (desktop_)
        desktop_->Bell();
    else
        log_.Write("beep (no display)");
}

void CEngineActions::Key(Hotkey key, KeyAction action)
{
    if (desktop_) {
        desktop_->Key(key, action);
        return;
    }
    // Indexed by the KeyAction value, so the enum's order has to match these words.
    static constexpr const char* kVerbs[] = {"key", "key down", "key up"};
    log_.Write(std::string(kVerbs[static_cast<int>(action)]) + " " + HotkeyText(key.key, key.modifiers, 0) +
               " (no display)");
}

void CEngineActions::Move(int x, int y)
{
    if (desktop_)
        desktop_->Move(x, y);
    else
        log_.Write("move to " + std::to_string(x) + "," + std::to_string(y) + " (no display)");
}

void CEngineActions::MoveBy(int dx, int dy)
{
    if (desktop_)
        desktop_->MoveBy(dx, dy);
    else
        log_.Write("move by " + std::to_string(dx) + "," + std::to_string(dy) + " (no display)");
}

void CEngineActions::Button(MouseButton button, ButtonAction action)
{
    static constexpr const char* kButtons[] = {"", "left", "middle", "right"};
    static constexpr const char* kActions[] = {"click", "double click", "down", "up"};
    if (desktop_)
        desktop_->Button(button, action);
    else
        log_.Write(std::string(kButtons[static_cast<int>(button)]) + " " + kActions[static_cast<int>(action)] +
                   " (no display)");
}

void CEngineActions::Wheel(int steps)
{
    if (desktop_)
        desktop_->Wheel(steps);
    else
        log_.Write("wheel " + std::to_string(steps) + " (no display)");
}

void CEngineActions::Type(const std::string& utf8)
{
    if (desktop_)
        desktop_->Type(utf8);
    else
        // What is typed may be a password: the log tells only how much.
        log_.Write("type " + std::to_string(Utf8Length(utf8)) + " characters (no display)");
}

plat::Result<ScreenPoint> CEngineActions::Pointer()
{
    if (!desktop_)
        return plat::Result<ScreenPoint>::Failure(kNoDisplay);
    return desktop_->Pointer();
}

plat::Result<std::uint32_t> CEngineActions::Pixel(int x, int y)
{
    using Failure = plat::Result<std::uint32_t>;
    if (!desktop_)
        return Failure::Failure(kNoDisplay);
    const auto picture = desktop_->Capture({x, y, 1, 1});
    if (!picture)
        return Failure::Failure("(" + std::to_string(x) + ", " + std::to_string(y) + ") is off the screen");
    // Only the low 24 bits of the captured value are kept.
    return picture->At(0, 0) & 0xFFFFFFu;
}

plat::Result<std::optional<ScreenPoint>> CEngineActions::FindColor(ScreenRect region, std::uint32_t rgb, int tolerance)
{
    using Found = plat::Result<std::optional<ScreenPoint>>;
    if (!desktop_)
        return Found::Failure(kNoDisplay);
    const auto area = desktop_->Capture(region);
    // A region wholly off the screen is not an error: the search simply finds nothing.
    if (!area)
        return std::optional<ScreenPoint>();
    return OnScreen(Morvane::FindColor(*area, rgb, tolerance), region);
}

plat::Result<std::optional<ScreenPoint>> CEngineActions::FindImage(const std::string& file, ScreenRect region,
                                                                   int tolerance)
{
    using Found = plat::Result<std::optional<ScreenPoint>>;
    if (!desktop_)
        return Found::Failure(kNoDisplay);
    // The picture is loaded before the capture, so a missing or unreadable file fails even when
    // the region is off the screen.
    auto needle = LoadCachedPicture(pluginFolder_ + file);
    if (!needle)
        return Found::Failure(needle.Error());
    const auto area = desktop_->Capture(region);
    if (!area)
        return std::optional<ScreenPoint>();
    return OnScreen(FindPicture(*area, **needle, tolerance), region);
}

plat::Result<std::shared_ptr<const Picture>> CEngineActions::LoadCachedPicture(const std::string& path)
{
    using Loaded = plat::Result<std::shared_ptr<const Picture>>;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // last_write_time runs only when the size was read. Either failure leaves error set, which
    // bypasses the cache for both lookup and store.
    const auto modified = error ? std::filesystem::file_time_type() : std::filesystem::last_write_time(path, error);
    if (!error) {
        std::lock_guard lock(pictureMutex_);
        // A hit needs the same path, size and modification time. Only one picture is cached, so
        // alternating between two files decodes each of them every time.
        if (lastPicture_.picture && lastPicture_.path == path && lastPicture_.size == size &&
            lastPicture_.modified == modified)
            return lastPicture_.picture;
    }
    // Decoded outside the lock, so that other macros' searches need not wait for it.
    auto picture = LoadPicture(path);
    if (!picture)
        return Loaded::Failure(picture.Error());
    auto shared = std::make_shared<const Picture>(std::move(*picture));
    if (!error) {
        std::lock_guard lock(pictureMutex_);
        // Replaces the single cached entry.
        lastPicture_ = {path, size, modified, shared};
    }
    return shared;
}

plat::Result<std::vector<WindowInfo>> CEngineActions::Windows()
{
    if (!desktop_)
        return plat::Result<std::vector<WindowInfo>>::Failure(kNoDisplay);
    return desktop_->Windows();
}

plat::Result<std::optional<WindowInfo>> CEngineActions::ActiveWindow()
{
    if (!desktop_)
        return plat::Result<std::optional<WindowInfo>>::Failure(kNoDisplay);
    return desktop_->ActiveWindow();
}

plat::Result<bool> CEngineActions::Activate(unsigned long windowId)
{
    if (!desktop_)
        return plat::Result<bool>::Failure(kNoDisplay);
    return desktop_->Activate(windowId);
}

plat::Status CEngineActions::SetClipboard(const std::string& utf8)
{
    if (!desktop_)
        return plat::Status::Failure(kNoDisplay);
    if (!desktop_->SetClipboard(utf8))
        return plat::Status::Failure("the clipboard could not be taken");
    return {};
}

plat::Result<std::string> CEngineActions::Clipboard()
{
    if (!desktop_)
        return plat::Result<std::string>::Failure(kNoDisplay);
    // An unserved clipboard reads as empty text rather than as a failure.
    return desktop_->Clipboard().value_or(std::string());
}

}  // namespace Morvane
