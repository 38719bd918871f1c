#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "plat/ui/App.h"
#include "plat/ui/Bitmap.h"
#include "plat/ui/Screenshot.h"
#include "skin/SkinArchiveFixture.h"
#include "skin/builder/CChildDialogBuilder.h"
#include "skin/builder/CSkinnedDialog.h"
#include "skin/builder/DialogTemplates.h"
#include "skin/resources/CImageManager.h"
#include "skin/resources/CResourceManager.h"

namespace test {

using SkinFiles = std::vector<std::pair<std::string, std::string>>;
using SkinPictures = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

// Makes the skin archive of these descriptions and pictures the process's skin, with an
// empty picture cache. An index "Skin.xml" listing `skinId` → "Test.xml" is added unless
// the files bring their own.
inline void UseSkin(SkinFiles files, const SkinPictures& pictures = {})
{
    static ScratchFolder scratch;
    plat::InitWindowSystem();
    RegisterSkinDialogTemplates();
    const auto archive = MakeSkinArchive(scratch, files, pictures);
    ASSERT_FALSE(archive.empty());
    CResourceManager::Instance().LoadFromMemory(archive, kTestPassword);
    CImageManager::Instance().Clear();
}

// The program's own skin, embedded in the test binary as in the program, as the process's
// skin, with an empty picture cache.
inline void UseShippedSkin()
{
    plat::InitWindowSystem();
    RegisterSkinDialogTemplates();
    ASSERT_TRUE(CResourceManager::Instance().LoadFromResource(kSkinResourceId, kSkinResourceType,
                                                               SkinArchivePassword(), kSkinResourceLanguage));
    CImageManager::Instance().Clear();
}

// A skin whose index lists skin id 1 with the given description.
inline void UseDialogSkin(const std::string& description, const SkinPictures& pictures = {})
{
    UseSkin({{"Skin.xml", R"(<Index><Dialog WndControlID="1" XmlFileName="Test.xml"/></Index>)"},
             {"Test.xml", description}},
            pictures);
}

// A pop-up dialog taken over by the skin, which records what the builder asked of it.
class SkinDialog : public CSkinnedDialog<CIDialogBuilder> {
public:
    explicit SkinDialog(int skinId = 1) : CSkinnedDialog(kTemplatePopup, 0, skinId) {}

    std::vector<std::string> calls;
    std::vector<std::shared_ptr<CChildDialogBuilder>> pagesToMake;

protected:
    bool OnInitDialog() override
    {
        calls.push_back("OnInitDialog");
        return true;
    }
    int OnSkinReady() override
    {
        calls.push_back("OnSkinReady");
        return 1;
    }
    int OnCreateChildDialogs() override
    {
        calls.push_back("OnCreateChildDialogs");
        return 0;
    }
};

// Makes and creates a dialog of class `Dialog` (modeless, shown).
template <class Dialog = SkinDialog, class... Args>
std::shared_ptr<Dialog> OpenDialog(Args&&... args)
{
    auto dialog = std::make_shared<Dialog>(std::forward<Args>(args)...);
    EXPECT_TRUE(dialog->CreateModeless(0));
    dialog->ShowWindow(plat::SW_SHOW);
    return dialog;
}

inline plat::Bitmap Capture(plat::HWND hwnd)
{
    auto picture = plat::CaptureWindow(hwnd);
    EXPECT_TRUE(static_cast<bool>(picture)) << (picture ? "" : picture.Error());
    return picture ? std::move(*picture) : plat::Bitmap();
}

// 0xRRGGBB of a picture's pixel, alpha dropped.
inline std::uint32_t Rgb(const plat::Bitmap& picture, int x, int y) { return picture.Pixel(x, y) & 0xFFFFFF; }

}  // namespace test
