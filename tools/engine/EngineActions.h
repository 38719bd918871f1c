#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "MacroActions.h"

namespace Morvane {

class CEngineLog;
class CHostLink;
class IDesktop;

// What macros do, for real: log lines into the engine's log, tips to the host, keys, mouse,
// the screen, windows, the clipboard and beeps on the display. Without a display, keys,
// clicks and typing are written to the log, and what has to look at the display fails.
class CEngineActions : public IMacroActions {
public:
    CEngineActions(CEngineLog& log, CHostLink& host, IDesktop* desktop);

    // The host's beep switch: "beep" commands are silent while it is off.
    void SetBeep(bool on) { beep_ = on; }

    void Log(const std::string& macroName, const std::string& text) override;
    void Tip(const std::string& text) override;
    void Beep() override;
    void Key(Hotkey key, KeyAction action) override;
    void Move(int x, int y) override;
    void MoveBy(int dx, int dy) override;
    void Button(MouseButton button, ButtonAction action) override;
    void Wheel(int steps) override;
    void Type(const std::string& utf8) override;
    plat::Result<ScreenPoint> Pointer() override;
    plat::Result<std::uint32_t> Pixel(int x, int y) override;
    plat::Result<std::optional<ScreenPoint>> FindColor(ScreenRect region, std::uint32_t rgb, int tolerance) override;
    plat::Result<std::optional<ScreenPoint>> FindImage(const std::string& file, ScreenRect region,
                                                       int tolerance) override;
    plat::Result<std::vector<WindowInfo>> Windows() override;
    plat::Result<std::optional<WindowInfo>> ActiveWindow() override;
    plat::Result<bool> Activate(unsigned long windowId) override;
    plat::Status SetClipboard(const std::string& utf8) override;
    plat::Result<std::string> Clipboard() override;

private:
    // The picture in the file, decoded again only when the file changed: a waitimage looks
    // for the same one every 100 ms.
    plat::Result<std::shared_ptr<const Picture>> LoadCachedPicture(const std::string& path);

    CEngineLog& log_;
    CHostLink& host_;
    IDesktop* desktop_;
    // Where findimage's pictures are: "plugin/" beside the engine, where the host unpacks
    // the package's plug-ins.
    std::string pluginFolder_;
    std::atomic<bool> beep_ {true};
    struct CachedPicture {
        std::string path;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type modified;
        std::shared_ptr<const Picture> picture;
    };
    std::mutex pictureMutex_;
    CachedPicture lastPicture_;
};

}  // namespace Morvane
