#pragma once

#include <cstdint>

// Where the desktop test window puts its parts, known to the window and to the tests.
// Positions inside the window, but for the windows' own places on the screen.
struct LayoutPoint {
    int x, y;
};

struct TestSquare {
    const char* name;
    std::uint32_t rgb;
};

inline constexpr const char* kMainTitle = "Desktop test window";
inline constexpr const char* kSecondTitle = "Second test window";
inline constexpr const char* kWindowClipboard = "the window's clipboard: 窗口的剪贴板";
inline constexpr LayoutPoint kMainAt {40, 30};
inline constexpr LayoutPoint kMainSize {420, 300};
inline constexpr LayoutPoint kSecondAt {380, 300};
inline constexpr LayoutPoint kFieldAt {10, 10};
inline constexpr LayoutPoint kFieldSize {400, 30};
inline constexpr LayoutPoint kSquaresAt {10, 60};
inline constexpr LayoutPoint kPictureAt {10, 140};
inline constexpr int kSquareSize = 40;
inline constexpr int kSquareGap = 20;
inline constexpr TestSquare kSquares[] = {{"red", 0xFF0000}, {"green", 0x00C000}, {"blue", 0x0000FF}};
