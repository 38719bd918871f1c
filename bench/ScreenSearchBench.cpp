// Searching a 1920x1080 screen on a private Xvfb against one capture of the same screen, in
// the same run: findcolor for a colour only the last pixel has, and findimage for a 32x32
// picture in the bottom-right corner, on a screen of random colours.
// Run from a Release build: screen_search_bench [rounds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "Samples.h"
#include "desktop/ScreenSearch.h"
#include "support/PrivateDisplay.h"

// Last: Xlib's macros (Status, None, ...) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "desktop/X11Capture.h"

namespace {

using bench::Fastest;
using bench::Median;
using bench::Milliseconds;
using Clock = std::chrono::steady_clock;
using Morvane::Picture;
using Morvane::ScreenPoint;

// The screen is kWidth × kHeight, the size that the private Xvfb is started with at 720.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The needle is the kNeedle × kNeedle square in the screen's bottom-right corner.
constexpr int kNeedle = 32;
// No painted pixel has a channel above 0xEF, so this white appears only where PaintScreen puts it.
constexpr std::uint32_t kLastPixel = 0xFFFFFF;

// Random colours below 0xF0 in each channel, so that kLastPixel is nowhere else.
void PaintScreen(Display* display)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    // The fixed seed paints the same screen in every run.
    std::mt19937 random(12345);
    for (std::uint32_t& pixel : pixels)
        pixel = random() % 0xF0 << 16 | random() % 0xF0 << 8 | random() % 0xF0;
    pixels.back() = kLastPixel;
    const int screen = DefaultScreen(display);
    // The image points at the vector's memory as 32-bit pixels padded to 32 bits; a bytes-per-line
    // of 0 lets Xlib work out the row length.
    XImage* image = XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels.data()), kWidth, kHeight, 32, 0);
    const Window root = DefaultRootWindow(display);
    GC gc = XCreateGC(display, root, 0, nullptr);
    // The screen is sent in bands of 100 rows; the last band is min(100, 1080 − 1000) = 80 rows.
    for (int y = 0; y < kHeight; y += 100)
        XPutImage(display, root, gc, image, 0, y, 0, y, kWidth, std::min(100, kHeight - y));
    // XSync waits until the server has taken every band, so the captures that follow see the
    // painted screen.
    XSync(display, False);
    // The vector owns the pixels; clearing data keeps XDestroyImage from freeing them too.
    image->data = nullptr;
    XDestroyImage(image);
    XFreeGC(display, gc);
}

template <typename Work>
double Timed(Work&& work)
{
    const auto start = Clock::now();
    work();
    return Milliseconds(Clock::now() - start);
}

void Report(const char* what, const std::vector<double>& times, const std::vector<double>& capture, double goal)
{
    // Ratios are median to median and fastest to fastest against the capture times of the same
    // rounds.
    std::printf("%-24s median %7.3f ms  fastest %7.3f ms  = %.2fx one capture (fastest %.2fx; goal %.1fx)\n", what,
                Median(times), Fastest(times), Median(times) / Median(capture), Fastest(times) / Fastest(capture), goal);
}

}  // namespace

int main(int argc, char** argv)
{
    // A count that is not a number, or is below 1, is raised to 1 round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    test::PrivateDisplay display(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    if (!display.Get()) {
        std::fprintf(stderr, "screen_search_bench: no Xvfb\n");
        return 1;
    }
    PaintScreen(display.Get());
    Morvane::CScreenCapture capturer(display.Get());
    // The needle is cut from a real capture, so it holds the pixels exactly as the capturer
    // returns them.
    const auto first = capturer.Grab({0, 0, kWidth, kHeight});
    if (!first) {
        std::fprintf(stderr, "screen_search_bench: no capture\n");
        return 1;
    }
    Picture needle {kNeedle, kNeedle, {}};
    // Rows 1048 to 1079 and columns 1888 to 1919, row by row, so that FindPicture's hit is (1888,
    // 1048).
    for (int y = kHeight - kNeedle; y < kHeight; ++y)
        for (int x = kWidth - kNeedle; x < kWidth; ++x)
            needle.pixels.push_back(first->At(x, y));
    std::printf("screen %dx%d, capture through %s, %d rounds\n", kWidth, kHeight,
                capturer.UsesSharedMemory() ? "MIT-SHM" : "XGetImage", rounds);

    std::vector<double> capture, color, colorTolerant, image, imageTolerant;
    bool right = true;
    for (int round = 0; round < rounds; ++round) {
        std::optional<Picture> screen;
        // Every round captures anew, and this round's searches run on this capture.
        capture.push_back(Timed([&] { screen = capturer.Grab({0, 0, kWidth, kHeight}); }));
        std::optional<ScreenPoint> found;
        color.push_back(Timed([&] { found = Morvane::FindColor(*screen, kLastPixel, 0); }));
        // right stays false after any miss, and then no times are printed.
        right = right && found == ScreenPoint {kWidth - 1, kHeight - 1};
        // 0xFFFFFF − 0x050505 = 0xFAFAFA: with tolerance 5 only the white pixel matches, since the
        // closest painted channel, 0xEF, is 11 away.
        colorTolerant.push_back(Timed([&] { found = Morvane::FindColor(*screen, kLastPixel - 0x050505, 5); }));
        right = right && found == ScreenPoint {kWidth - 1, kHeight - 1};
        image.push_back(Timed([&] { found = Morvane::FindPicture(*screen, needle, 0); }));
        right = right && found == ScreenPoint {kWidth - kNeedle, kHeight - kNeedle};
        imageTolerant.push_back(Timed([&] { found = Morvane::FindPicture(*screen, needle, 10); }));
        right = right && found == ScreenPoint {kWidth - kNeedle, kHeight - kNeedle};
    }
    if (!right) {
        std::fprintf(stderr, "screen_search_bench: a search found the wrong place\n");
        return 1;
    }
    std::printf("%-24s median %7.3f ms  fastest %7.3f ms\n", "capture", Median(capture), Fastest(capture));
    // The goals are 1.5 captures for a colour search and 3 for a picture search.
    Report("findcolor", color, capture, 1.5);
    Report("findcolor tolerance 5", colorTolerant, capture, 1.5);
    Report("findimage 32x32", image, capture, 3);
    Report("findimage tolerance 10", imageTolerant, capture, 3);
    return 0;
}
