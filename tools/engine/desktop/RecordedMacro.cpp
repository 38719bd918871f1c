#include "RecordedMacro.h"

#include <optional>
#include <set>

#include "app/HotkeyText.h"
#include "plat/sys/Text.h"

namespace Morvane {

namespace {

using Kind = RecordedInput::Kind;

// A double-click: the second press this soon after the first, at the same place.
constexpr std::uint32_t kDoubleClickTime = 400;

const char* ButtonName(int button)
{
    return button == 1 ? "left" : button == 2 ? "middle" : "right";
}

bool IsWheel(int button)
{
    return button == 4 || button == 5;
}

// A typed character as the text of a type line, where "$" starts a variable.
std::string TypedText(char32_t c)
{
    if (c == U'$')
        return "$$";
    std::string text;
    plat::AppendUtf8(text, c);
    return text;
}

class MacroWriter {
public:
    explicit MacroWriter(const std::vector<RecordedInput>& inputs) : inputs_(inputs)
    {
        if (!inputs.empty())
            last_ = inputs.front().time;
    }

    std::string Write()
    {
        for (std::size_t i = 0; i < inputs_.size(); ++i) {
            const RecordedInput& input = inputs_[i];
            switch (input.kind) {
            case Kind::Motion:
                break;
            case Kind::KeyDown:
                i = KeyDown(i);
                break;
            case Kind::KeyUp:
                if (input.key && down_.erase(input.key))
                    Line(input.time, "keyup " + HotkeyText(input.key, 0, 0));
                break;
            case Kind::ButtonDown:
                i = IsWheel(input.button) ? Wheel(i) : ButtonDown(i);
                break;
            case Kind::ButtonUp:
                if (!IsWheel(input.button)) {
                    MoveTo(input);
                    Line(input.time, std::string("click ") + ButtonName(input.button) + " up");
                }
                break;
            }
        }
        return text_;
    }

private:
    // The next input after `i` that is not a pointer move; its index, or the end.
    std::size_t NextAction(std::size_t i) const
    {
        for (++i; i < inputs_.size() && inputs_[i].kind == Kind::Motion; ++i) {
        }
        return i;
    }

    bool Is(std::size_t i, Kind kind, const RecordedInput& like) const
    {
        if (i >= inputs_.size() || inputs_[i].kind != kind)
            return false;
        const RecordedInput& input = inputs_[i];
        return kind == Kind::KeyUp || kind == Kind::KeyDown
                   ? input.key == like.key
                   : input.button == like.button && input.x == like.x && input.y == like.y;
    }

    std::size_t KeyDown(std::size_t i)
    {
        const RecordedInput& input = inputs_[i];
        if (!input.key) {
            if (input.character)
                Line(input.time, "type " + TypedText(input.character));
            return i;
        }
        if (down_.count(input.key))
            return i;  // the key repeats while held
        const std::string name = HotkeyText(input.key, 0, 0);
        if (const std::size_t up = NextAction(i); Is(up, Kind::KeyUp, input)) {
            Line(input.time, "key " + name);
            return up;
        }
        down_.insert(input.key);
        Line(input.time, "keydown " + name);
        return i;
    }

    std::size_t ButtonDown(std::size_t i)
    {
        const RecordedInput& input = inputs_[i];
        MoveTo(input);
        const std::string click = std::string("click ") + ButtonName(input.button);
        const std::size_t up = NextAction(i);
        if (!Is(up, Kind::ButtonUp, input)) {
            Line(input.time, click + " down");
            return i;
        }
        const std::size_t second = NextAction(up);
        const std::size_t secondUp = NextAction(second);
        if (Is(second, Kind::ButtonDown, input) && inputs_[second].time - input.time <= kDoubleClickTime &&
            Is(secondUp, Kind::ButtonUp, input)) {
            Line(input.time, click + " double");
            return secondUp;
        }
        Line(input.time, click);
        return up;
    }

    // Turns of the wheel one way, one after the other, make one line.
    std::size_t Wheel(std::size_t i)
    {
        const RecordedInput& first = inputs_[i];
        MoveTo(first);
        int steps = 0;
        std::size_t end = i;
        for (std::size_t at = i; at < inputs_.size(); at = NextAction(at)) {
            const RecordedInput& input = inputs_[at];
            if (input.button != first.button || (input.kind != Kind::ButtonDown && input.kind != Kind::ButtonUp))
                break;
            steps += input.kind == Kind::ButtonDown;
            end = at;
        }
        Line(first.time, "wheel " + std::to_string(first.button == 4 ? steps : -steps));
        return end;
    }

    void MoveTo(const RecordedInput& input)
    {
        if (pointer_ && pointer_->first == input.x && pointer_->second == input.y)
            return;
        pointer_ = {input.x, input.y};
        Line(input.time, "move " + std::to_string(input.x) + " " + std::to_string(input.y));
    }

    void Line(std::uint32_t time, const std::string& line)
    {
        const std::uint32_t delay = time - last_;
        if (delay >= kShortestRecordedDelay && delay < 0x80000000u)
            text_ += "delay " + std::to_string(delay) + "\n";
        last_ = time;
        text_ += line + "\n";
    }

    const std::vector<RecordedInput>& inputs_;
    std::string text_;
    std::uint32_t last_ = 0;
    std::optional<std::pair<int, int>> pointer_;
    std::set<std::uint16_t> down_;
};

}  // namespace

std::string MacroOfRecording(const std::vector<RecordedInput>& inputs)
{
    return MacroWriter(inputs).Write();
}

}  // namespace Morvane
