// Arbitrary bytes as a macro that parses, then run: every expression, loop, call and command
// must end the run cleanly or with an error, never crash, overflow or grow without bound.
// Waits take no time and the run is cut after a fixed number of steps (a wait that polls
// takes one a poll), so that loops and waits without a time-out end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Interpreter.h"
#include "MacroScript.h"

namespace {

using Morvane::ScreenPoint;
using Morvane::ScreenRect;
using Morvane::WindowInfo;

// A display with two windows, a pixel colour and a search that finds at the region's corner.
class QuietActions : public Morvane::IMacroActions {
public:
    void Log(const std::string&, const std::string& text) override { Touch(text); }
    void Tip(const std::string& text) override { Touch(text); }
    void Beep() override {}
    void Key(Morvane::Hotkey, Morvane::KeyAction) override {}
    void Move(int, int) override {}
    void MoveBy(int, int) override {}
    void Button(Morvane::MouseButton, Morvane::ButtonAction) override {}
    void Wheel(int) override {}
    void Type(const std::string& utf8) override { Touch(utf8); }
    plat::Result<ScreenPoint> Pointer() override { return ScreenPoint{12, 34}; }
    plat::Result<std::uint32_t> Pixel(int x, int y) override { return static_cast<std::uint32_t>(x * 31 + y) & 0xFFFFFF; }
    plat::Result<std::optional<ScreenPoint>> FindColor(ScreenRect region, std::uint32_t rgb, int) override
    {
        return Found(region, rgb & 1);
    }
    plat::Result<std::optional<ScreenPoint>> FindImage(const std::string& file, ScreenRect region, int) override
    {
        return Found(region, file.size() & 1);
    }
    plat::Result<std::vector<WindowInfo>> Windows() override
    {
        return std::vector<WindowInfo>{{1, "Editor - notes.txt", "Editor", {10, 10, 300, 200}},
                                       {2, "终端", "Terminal", {0, 0, 640, 480}}};
    }
    plat::Result<std::optional<WindowInfo>> ActiveWindow() override { return std::optional(Windows()->back()); }
    plat::Result<bool> Activate(unsigned long windowId) override { return windowId == 1 || windowId == 2; }
    plat::Status SetClipboard(const std::string& utf8) override
    {
        clipboard_ = utf8;
        return {};
    }
    plat::Result<std::string> Clipboard() override { return clipboard_; }

private:
    static std::optional<ScreenPoint> Found(ScreenRect region, bool found)
    {
        return found ? std::optional(ScreenPoint{region.x, region.y}) : std::nullopt;
    }
    // Reads the text as a real sink would, so that a bad string is noticed here.
    void Touch(const std::string& text) { volatile char sink = text.empty() ? 0 : text.back(); (void)sink; }

    std::string clipboard_;
};

class StepLimit : public Morvane::IRunControl {
public:
    bool Checkpoint() override { return ++steps_ < kMaxSteps; }
    bool Sleep(long long ms) override { return ms >= 0 && Checkpoint(); }

private:
    static constexpr int kMaxSteps = 5000;
    int steps_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto script = Morvane::ParseMacro(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!script)
        return 0;
    Morvane::VarValues userVars;
    for (const Morvane::UserVar& var : script->header.vars)
        userVars[var.name] = var.value;
    QuietActions actions;
    StepLimit limit;
    Morvane::CInterpreter interpreter(*script, userVars, actions, limit, [](const std::string&, const std::string&) {});
    for (int round = 0; round < 3 && interpreter.RunRound(); ++round) {
    }
    return 0;
}
