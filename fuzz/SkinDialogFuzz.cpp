// Arbitrary bytes as the description of a dialog in a small skin (an index and two pictures),
// made into a dialog with its control tree and painted once, offscreen: what talven-skinview
// and the program do with a skin they are given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "MemoryZip.h"
#include "plat/ui/App.h"
#include "plat/ui/Bitmap.h"
#include "plat/ui/Screenshot.h"
#include "plat/ui/TestInput.h"
#include "skin/builder/CSkinnedDialog.h"
#include "skin/builder/DialogTemplates.h"
#include "skin/resources/CImageManager.h"
#include "skin/resources/CResourceManager.h"

namespace {

constexpr int kSkinId = 1;
constexpr std::string_view kIndex = R"(<Index><Dialog WndControlID="1" XmlFileName="Fuzz.xml"/></Index>)";

class FuzzDialog : public CSkinnedDialog<CIDialogBuilder> {
public:
    FuzzDialog() : CSkinnedDialog(kTemplatePopup, 0, kSkinId) {}

protected:
    bool OnInitDialog() override { return true; }
};

// An opaque picture of one colour, for descriptions to name.
std::vector<std::uint8_t> Picture(int width, int height, std::uint32_t argb)
{
    plat::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel(x, y, argb);
    }
    auto png = bitmap.EncodePng();
    return png ? std::move(*png) : std::vector<std::uint8_t>();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Offscreen, whatever display the run has: nothing shows, and no display is needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::InitWindowSystem(*argc, *argv);
    RegisterSkinDialogTemplates();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A square for buttons and backgrounds, a strip of eight frames for check and radio boxes.
    static const std::vector<std::uint8_t> square = Picture(8, 8, 0xFF2080C0);
    static const std::vector<std::uint8_t> strip = Picture(64, 8, 0xC0C04020);
    MemoryZip zip;
    if (!zip.Add("Skin.xml", {reinterpret_cast<const std::uint8_t*>(kIndex.data()), kIndex.size()}) ||
        !zip.Add("Fuzz.xml", {data, size}) || !zip.Add("Square.png", square) || !zip.Add("Strip.png", strip))
        return 0;
    const auto archive = zip.Finish();
    if (!archive)
        return 0;
    CResourceManager::Instance().LoadFromMemory(*archive, "");
    CImageManager::Instance().Clear();
    {
        const auto dialog = std::make_shared<FuzzDialog>();
        if (dialog->CreateModeless(0)) {
            dialog->ShowWindow(plat::SW_SHOW);
            (void)plat::CaptureWindow(dialog->GetSafeHwnd());
            dialog->DestroyWindow();
        }
    }
    // Windows go for good once their deferred deletions run.
    plat::test::Pump(0);
    return 0;
}
