// Building and first painting the main window from the shipped skin (dialog 102: its
// description, pictures and controls), against creating and painting a bare platform dialog
// of the same size, in the same run. The skinned window is built twice per round: with an
// empty picture cache, as at program start, and with the pictures already decoded.
// Run from a Release build: skin_bench [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Samples.h"
#include "plat/ui/App.h"
#include "plat/ui/Dialog.h"
#include "plat/ui/Screenshot.h"
#include "plat/ui/TestInput.h"
#include "skin/builder/CSkinnedDialog.h"
#include "skin/builder/DialogTemplates.h"
#include "skin/resources/CImageManager.h"
#include "skin/resources/CResourceManager.h"

namespace {

using bench::Fastest;
using bench::Median;
using bench::Milliseconds;
using Clock = std::chrono::steady_clock;

constexpr int kMainWindowSkin = 102;
// A plain pop-up template for the bare dialog, registered at the skinned window's size.
constexpr int kBareTemplate = 900;

class MainWindow : public CSkinnedDialog<CIDialogBuilder> {
public:
    MainWindow() : CSkinnedDialog(kTemplateMainWindow, 0, kMainWindowSkin) {}
};

// Shows the window and paints it whole once; false when nothing could be painted.
bool ShowAndPaint(plat::Window& window)
{
    window.ShowWindow(plat::SW_SHOW);
    return static_cast<bool>(plat::CaptureWindow(window.GetSafeHwnd()));
}

// Builds and paints the skinned main window; returns its client size through `size`.
double TimeSkinned(plat::Size& size)
{
    const auto start = Clock::now();
    auto window = std::make_shared<MainWindow>();
    const bool shown = window->CreateModeless(0) && window->GetRootControl() && ShowAndPaint(*window);
    const double elapsed = Milliseconds(Clock::now() - start);
    if (!shown) {
        std::fprintf(stderr, "skin_bench: the main window's skin did not build\n");
        std::exit(1);
    }
    size = {window->GetClientRect().Width(), window->GetClientRect().Height()};
    window->DestroyWindow();
    plat::test::Pump();
    return elapsed;
}

double TimeBare()
{
    const auto start = Clock::now();
    plat::Dialog dialog(kBareTemplate);
    const bool painted = dialog.CreateModeless(0) && ShowAndPaint(dialog);
    const double elapsed = Milliseconds(Clock::now() - start);
    if (!painted) {
        std::fprintf(stderr, "skin_bench: the bare dialog could not be made\n");
        std::exit(1);
    }
    dialog.DestroyWindow();
    plat::test::Pump();
    return elapsed;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    plat::InitWindowSystem(argc, argv);
    if (!CResourceManager::Instance().LoadFromResource(kSkinResourceId, kSkinResourceType, SkinArchivePassword(),
                                                       kSkinResourceLanguage)) {
        std::fprintf(stderr, "skin_bench: this program carries no skin\n");
        return 1;
    }
    RegisterSkinDialogTemplates();

    plat::Size size;
    // One of each first, so that neither pays for the window system's own start.
    TimeSkinned(size);
    plat::RegisterDialogTemplate(kBareTemplate, {plat::WS_POPUP, 0, size, ""});
    TimeBare();
    std::vector<double> cold, warm, bare;
    for (int round = 0; round < rounds; ++round) {
        CImageManager::Instance().Clear();
        cold.push_back(TimeSkinned(size));
        warm.push_back(TimeSkinned(size));
        bare.push_back(TimeBare());
    }
    // Medians, and the fastest rounds, which a busy machine disturbs least.
    std::printf("main window %d x %d, %d rounds: median (fastest)\n", size.cx, size.cy, rounds);
    const auto line = [&](const char* what, const std::vector<double>& times) {
        std::printf("%-32s %6.2f ms (%5.2f)   ratio to bare: %4.1f (%4.1f)\n", what, Median(times), Fastest(times),
                    Median(times) / Median(bare), Fastest(times) / Fastest(bare));
    };
    line("skinned, pictures decoded anew:", cold);
    line("skinned, pictures cached:", warm);
    std::printf("%-32s %6.2f ms (%5.2f)\n", "bare dialog of the same size:", Median(bare), Fastest(bare));
    return 0;
}
