#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Morvane {

// One thing the user did, as the recorder saw it.
struct RecordedInput {
    enum class Kind { KeyDown, KeyUp, ButtonDown, ButtonUp, Motion };
    Kind kind = Kind::Motion;
    std::uint32_t time = 0;   // milliseconds, the display's clock
    std::uint16_t key = 0;    // the virtual-key code of a key
    char32_t character = 0;   // for a key without one: the character it typed, if any
    int button = 0;           // 1 left, 2 middle, 3 right, 4 wheel up, 5 wheel down
    int x = 0, y = 0;         // where the pointer was
};

// Delays shorter than this are left out of a recorded macro.
constexpr std::uint32_t kShortestRecordedDelay = 10;

// Macro lines that do again what `inputs` did: keys (pressed and released at once as one
// `key`), clicks, double-clicks and drags with a `move` to where each happened, wheel turns,
// and the delays between them. Other pointer moves are left out.
std::string MacroOfRecording(const std::vector<RecordedInput>& inputs);

}  // namespace Morvane
