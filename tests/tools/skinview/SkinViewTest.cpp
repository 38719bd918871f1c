/*
 * Runs the talven-skinview tool as a shell command, with stdout and stderr going to a scratch
 * file, and checks its exit status, its messages and chosen pixels of the PNG it writes. Skins
 * come from the built-in source, from the shipped folder, or from folders and zip archives the
 * tests write into the scratch folder. A parameterised suite feeds bad options and bad skins, and
 * expects status 1, a message and no picture. ShowDialog is also driven in process: a callback
 * gets the shown window's handle and closes it in one of four ways, while a Watchdog aborts the
 * binary if the call never returns.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "DialogPreview.h"
#include "SkinSource.h"
#include "plat/ui/App.h"
#include "plat/ui/Bitmap.h"
#include "plat/ui/Messages.h"
#include "plat/ui/TestInput.h"
#include "plat/ui/Window.h"
#include "skin/resources/CResourceManager.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// TALVEN_BINARY_DIR and TALVEN_SOURCE_DIR are macros supplied from outside this file.
const std::string kTool = std::string(TALVEN_BINARY_DIR) + "/bin/talven-skinview";
const std::string kShippedSkin = std::string(TALVEN_SOURCE_DIR) + "/skin";

// Plain RGB values without alpha, compared through Rgb().
constexpr std::uint32_t kWindowBlue = 0x0A8ED8;
constexpr std::uint32_t kBorderBlue = 0x006AB4;
constexpr std::uint32_t kStripLine = 0xCED6E0;
constexpr std::uint32_t kPage = 0xFAFBFC;

struct Outcome {
    int status;
    std::string output;
};

class SkinView : public testing::Test {
protected:
    Outcome Run(const std::string& arguments)
    {
        const std::string log = scratch_.Path() + "command.log";
        // Both streams are sent to one file, so the output holds the tool's errors as well as its
        // normal text.
        const int status = test::Run(test::Quoted(kTool) + " " + arguments + " >" + test::Quoted(log) + " 2>&1");
        return {status, test::ReadFileText(log)};
    }

    // The picture the tool wrote, or a null one.
    plat::Bitmap Picture() const
    {
        auto picture = plat::Bitmap::Load(png_);
        // If the PNG is missing or unreadable, a default bitmap comes back.
        return picture ? std::move(*picture) : plat::Bitmap();
    }

    // Drops the alpha byte so that colours compare against the RGB constants.
    static std::uint32_t Rgb(const plat::Bitmap& picture, int x, int y) { return picture.Pixel(x, y) & 0xFFFFFF; }

    test::ScratchFolder scratch_;
    // Declared after scratch_, so the folder's path exists when this is initialised.
    const std::string png_ = scratch_.Path() + "out.png";
};

TEST_F(SkinView, RendersTheBuiltInMainWindow)
{
    // With no --skin, the tool uses its built-in skin.
    const Outcome run = Run("--dialog 102 -o " + test::Quoted(png_));
    ASSERT_EQ(run.status, 0) << run.output;
    const plat::Bitmap picture = Picture();
    ASSERT_EQ(picture.Width(), 640);
    ASSERT_EQ(picture.Height(), 330);
    EXPECT_EQ(Rgb(picture, 320, 200), kWindowBlue);
    // Column 0 lies in the window's border, while 320,200 lies in its body.
    EXPECT_EQ(Rgb(picture, 0, 200), kBorderBlue);
}

TEST_F(SkinView, LaysOutSamplePagesWithTheirTabStrip)
{
    const Outcome run = Run("--skin " + test::Quoted(kShippedSkin) + " --dialog 102 --tabs 9 -o " + test::Quoted(png_));
    ASSERT_EQ(run.status, 0) << run.output;
    const plat::Bitmap picture = Picture();
    // The window grows by the strip's height (28); the strip lies at 1,30, the pages below it.
    ASSERT_EQ(picture.Width(), 640);
    // The height is 330 plus the strip's 28.
    ASSERT_EQ(picture.Height(), 358);
    // The selected first tab runs into its page under a blue bar; the others stand on the
    // strip's line.
    EXPECT_EQ(Rgb(picture, 50, 31), kWindowBlue);
    EXPECT_EQ(Rgb(picture, 50, 57), kPage);
    EXPECT_EQ(Rgb(picture, 150, 57), kStripLine);
    EXPECT_EQ(Rgb(picture, 320, 200), kPage);
    // Dark arrow glyphs at the right end.
    int dark = 0;
    // Counts pixels in a 48×24 box at the strip's right end whose red channel is below 0x90.
    for (int y = 32; y < 56; ++y) {
        for (int x = 587; x < 635; ++x)
            dark += (picture.Pixel(x, y) >> 16 & 0xFF) < 0x90 ? 1 : 0;
    }
    EXPECT_GT(dark, 20);
    // The script page placed its start button in its bottom band: blue on the light band.
    const std::uint32_t start = Rgb(picture, 63, 334);
    // Blue must exceed red by more than 0x40 here; for example 0x2060C0 passes, since 0xC0 > 0x20
    // + 0x40.
    EXPECT_GT(start & 0xFF, (start >> 16) + 0x40) << std::hex << start;
}

TEST_F(SkinView, OnePageHidesTheTabStrip)
{
    const Outcome run = Run("--dialog 102 --tabs 1 -o " + test::Quoted(png_));
    ASSERT_EQ(run.status, 0) << run.output;
    const plat::Bitmap picture = Picture();
    // A single page adds no strip, so the height stays 330 and y 45 already lies on the page.
    ASSERT_EQ(picture.Height(), 330);
    EXPECT_EQ(Rgb(picture, 320, 45), kPage);
}

TEST_F(SkinView, ListsTheIndexWithPagesUnderTheirDialog)
{
    const Outcome run = Run("--skin " + test::Quoted(kShippedSkin) + " --list");
    ASSERT_EQ(run.status, 0) << run.output;
    // Pages are indented two spaces further than their dialog, with the id before the file name.
    EXPECT_NE(run.output.find("\n  102     TalvenDlg.xml\n    103   InstructionsDlg.xml\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("  104     ScriptContainerDlg.xml\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("cannot be unpacked"), std::string::npos) << run.output;
}

TEST_F(SkinView, WithoutADisplayTheDialogIsNotShown)
{
    // Qt's offscreen platform gives no display; without -o the tool must show the dialog, so it
    // refuses with status 1.
    const int status = test::Run("QT_QPA_PLATFORM=offscreen " + test::Quoted(kTool) + " --dialog 102 >" +
                                 test::Quoted(scratch_.Path() + "command.log") + " 2>&1");
    const Outcome run{status, test::ReadFileText(scratch_.Path() + "command.log")};
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("no display to show the dialog on"), std::string::npos) << run.output;
}

TEST_F(SkinView, ReadsAZippedSkinWithItsPassword)
{
    const std::string folder = scratch_.Folder("skin");
    // The index and the description are stored unencrypted, while only the picture uses the
    // password.
    scratch_.Write("skin/Skin.xml", R"(<Index><Dialog WndControlID="5" XmlFileName="Small.xml"/></Index>)");
    scratch_.Write("skin/Small.xml", R"(<Dialog Size="120,80" BackGroundColor="0,200,0" BackGroundPic="Red.png"><Container/></Dialog>)");
    // A red picture, drawn at its own size in the top left corner.
    plat::Bitmap red(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            red.SetPixel(x, y, 0xFFFF0000);
    const auto redPng = red.EncodePng();
    ASSERT_TRUE(redPng);
    scratch_.Write("pictures/Red.png", std::string(redPng->begin(), redPng->end()));
    const std::string archive = scratch_.Path() + "skin.zip";
    // The two zip runs add to the same archive; `cd ../pictures` depends on pictures being a
    // sibling of the skin folder.
    ASSERT_EQ(test::Run("cd " + test::Quoted(folder) + " && zip -q -X " + test::Quoted(archive) +
                        " Skin.xml Small.xml && cd ../pictures && zip -q -X -P secret " + test::Quoted(archive) +
                        " Red.png"),
              0);

    Outcome run = Run("--skin " + test::Quoted(archive) + " --password secret --dialog 5 -o " + test::Quoted(png_));
    ASSERT_EQ(run.status, 0) << run.output;
    // The red picture sits in the top left corner at its own 4×4 size.
    EXPECT_EQ(Rgb(Picture(), 1, 1), 0xFF0000u);

    // With another password the picture is missing, and the tool says why.
    run = Run("--skin " + test::Quoted(archive) + " --password other --dialog 5 -o " + test::Quoted(png_));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("cannot be unpacked (wrong --password?)"), std::string::npos) << run.output;
    // 0,200,0 is the dialog's background, which shows where the picture could not be unpacked.
    EXPECT_EQ(Rgb(Picture(), 1, 1), 0x00C800u);

    // Named without --skin, as a desktop opens an archive with the tool.
    run = Run(test::Quoted(archive) + " --password secret --dialog 5 -o " + test::Quoted(png_));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Rgb(Picture(), 1, 1), 0xFF0000u);
}

// A skin's mistakes reach its author on standard error, once each, after the picture is
// written; the picture comes all the same.
TEST_F(SkinView, PrintsWhatIsWrongWithTheSkin)
{
    scratch_.Write("mistakes/Skin.xml", R"(<Index><Dialog WndControlID="3" XmlFileName="Odd.xml"/></Index>)");
    // Has an unknown attribute, an out-of-range number, and two buttons with the same id and the
    // same missing picture.
    scratch_.Write("mistakes/Odd.xml", R"(<Dialog Size="160,90" CaptionHeight="32" BorderSize="999999999">
        <Container><Button ControlId="7" ButtonNormalBG="Gone.png"/><Button ControlId="7" ButtonNormalBG="Gone.png"/>
        </Container></Dialog>)");
    const std::string errors = scratch_.Path() + "errors.log";
    // stdout is discarded and only standard error is kept for the check.
    const int status = test::Run(test::Quoted(kTool) + " --skin " + test::Quoted(scratch_.Path() + "mistakes") +
                                 " --dialog 3 -o " + test::Quoted(png_) + " >/dev/null 2>" + test::Quoted(errors));
    const std::string printed = test::ReadFileText(errors);
    ASSERT_EQ(status, 0) << printed;
    // The mistakes stop nothing: the picture is still 160 wide.
    EXPECT_EQ(Picture().Width(), 160);
    for (const char* line : {
             "talven-skinview: the dialog builder noted:\n",
             "\n  skin: Odd.xml: <Dialog> CaptionHeight=\"32\": unknown dialog attribute; ignored\n",
             "\n  skin: Odd.xml: <Dialog> BorderSize=\"999999999\": \"999999999\" is out of range (-32767 to 32767); "
             "read as 32767\n",
             "\n  skin: Odd.xml: <Button ControlId=\"7\"> ButtonNormalBG=\"Gone.png\": the picture \"Gone.png\" is "
             "missing or damaged; not drawn\n"})
        EXPECT_NE(printed.find(line), std::string::npos) << line << "\nin:\n" << printed;
    // The two buttons make one mistake of the same words: it is told once.
    const std::string missing = "ButtonNormalBG=\"Gone.png\"";
    // The first and the last match are at the same place, so the text appears only once; the loop
    // above already proved it appears.
    EXPECT_EQ(printed.find(missing), printed.rfind(missing)) << printed;
}

// The settings window in each language: the option and the locale give the same picture,
// the languages different ones, and the ratio doubles every side.
TEST_F(SkinView, DrawsInTheLanguageAndAtTheRatioAsked)
{
    // prefix places environment assignments before the tool in the shell command.
    const auto render = [&](const std::string& prefix, const std::string& options, const std::string& name) {
        const std::string png = scratch_.Path() + name;
        const int status = test::Run(prefix + test::Quoted(kTool) + " --dialog 106 " + options + " -o " +
                                     test::Quoted(png) + " >/dev/null 2>&1");
        EXPECT_EQ(status, 0) << options;
        auto picture = plat::Bitmap::Load(png);
        return picture ? std::move(*picture) : plat::Bitmap();
    };
    // Pixel by pixel, with alpha included; a size mismatch fails at once.
    const auto same = [](const plat::Bitmap& a, const plat::Bitmap& b) {
        if (a.Width() != b.Width() || a.Height() != b.Height())
            return false;
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                if (a.Pixel(x, y) != b.Pixel(x, y))
                    return false;
        return true;
    };
    const plat::Bitmap english = render("", "--lang en --scale 2", "en.png");
    const plat::Bitmap chinese = render("", "--lang zh --scale 2", "zh.png");
    // Without --lang, the locale picks English.
    const plat::Bitmap byLocale = render("LC_ALL=en_GB.UTF-8 ", "--scale 2", "locale.png");
    // Without --scale, Qt's scale factor of 2 must give the same picture as --scale 2.
    const plat::Bitmap byRatio = render("LC_ALL=en_GB.UTF-8 QT_SCALE_FACTOR=2 ", "", "ratio.png");
    ASSERT_EQ(english.Width(), 1100);
    ASSERT_EQ(english.Height(), 620);
    EXPECT_TRUE(same(english, byLocale));
    EXPECT_TRUE(same(english, byRatio));
    EXPECT_FALSE(same(english, chinese));
    // At scale 1 the width is 550, half of the 1100 at scale 2.
    EXPECT_EQ(render("", "--lang en --scale 1", "small.png").Width(), 550);
}

struct BadInput {
    const char* name;
    std::string arguments;
    const char* message;
    // Makes gtest print the arguments when it shows a failing parameter.
    friend void PrintTo(const BadInput& input, std::ostream* out) { *out << input.arguments; }
};

class SkinViewRefuses : public SkinView, public testing::WithParamInterface<BadInput> {};

TEST_P(SkinViewRefuses, WithAClearMessageAndNoPicture)
{
    // The inputs the cases name: a file that is not a zip, an index with ids 7 and 8, an unclosed
    // element, and a strip used without its pages in the index.
    scratch_.Write("junk.zip", "this is no zip archive");
    scratch_.Write("broken/Skin.xml", R"(<Index><Dialog WndControlID="7" XmlFileName="Broken.xml"/>
                                          <Dialog WndControlID="8" XmlFileName="Strip.xml"/></Index>)");
    scratch_.Write("broken/Broken.xml", "<Dialog><Container></Dialog>");
    scratch_.Write("broken/Strip.xml", R"(<Dialog><Container><TabCtrl ControlSize="0,0,300,28"/></Container></Dialog>)");
    std::string arguments = GetParam().arguments;
    // Replaces each occurrence of "SCRATCH/", 8 characters, with the scratch path; TwoSkins has
    // two of them.
    for (std::size_t at; (at = arguments.find("SCRATCH/")) != std::string::npos;)
        arguments.replace(at, 8, scratch_.Path());
    const Outcome run = Run(arguments + " -o " + test::Quoted(png_));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(GetParam().message), std::string::npos) << run.output;
    // A refusal must leave no PNG behind.
    EXPECT_FALSE(fs::exists(png_));
}

// Names each case after its name field, not after its index.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkinViewRefuses,
    testing::Values(BadInput{"MissingSkin", "--skin SCRATCH/nowhere --dialog 102", "no skin at"},
                    BadInput{"NotAnArchive", "--skin SCRATCH/junk.zip --dialog 102", "is not a readable zip archive"},
                    BadInput{"IdNotInTheIndex", "--dialog 105", "skin id 105 is not in the index"},
                    BadInput{"DescriptionDoesNotParse", "--skin SCRATCH/broken --dialog 7", "Broken.xml does not parse"},
                    BadInput{"PagesNotInTheIndex", "--skin SCRATCH/broken --dialog 8 --tabs 2",
                             "the pages: skin id 104 is not in the index"},
                    BadInput{"NoStrip", "--dialog 104 --tabs 2", "has no tab strip"},
                    BadInput{"NotANumber", "--dialog main", "--dialog needs a number"},
                    BadInput{"TooManyTabs", "--dialog 102 --tabs 1000", "--tabs takes at most"},
                    BadInput{"TwoSkins", "--skin SCRATCH/broken SCRATCH/junk.zip", "one skin at a time"},
                    BadInput{"UnknownOption", "--dialog 102 --colour red", "unknown option --colour"},
                    BadInput{"UnknownLanguage", "--dialog 102 --lang de", "--lang takes zh or en, not \"de\""},
                    BadInput{"ScaleZero", "--dialog 102 --scale 0", "--scale takes 1 to 4"},
                    BadInput{"ScaleTooLarge", "--dialog 102 --scale 5", "--scale takes 1 to 4"}),
    [](const testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

// Ends the test binary when a shown dialog outlives its close: a loop that never ends would
// otherwise hang the run.
class Watchdog {
public:
    // Wakes every 50 ms until a stop is requested or 30 s have passed since construction, and
    // aborts only if no stop came.
    Watchdog()
        : thread_([](std::stop_token stop) {
              const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
              while (!stop.stop_requested() && std::chrono::steady_clock::now() < deadline)
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              if (!stop.stop_requested()) {
                  std::fputs("the shown dialog did not end within 30 s of being closed\n", stderr);
                  std::abort();
              }
          })
    {
    }

private:
    // The jthread's destructor requests the stop and joins, so a test that returns in time ends
    // the thread within one 50 ms sleep.
    std::jthread thread_;
};

// A way the user closes the shown window, given its handle.
struct CloseWay {
    const char* name;
    std::function<void(plat::HWND)> close;
    // Names the case after the way of closing in gtest's output.
    friend void PrintTo(const CloseWay& way, std::ostream* out) { *out << way.name; }
};

// The caption buttons of the built-in main window, in its client coordinates.
constexpr plat::Point kCloseButton{625, 15};
// Client coordinates in the 640-wide main window: 30 pixels left of the close button.
constexpr plat::Point kMinimiseButton{595, 15};

class SkinViewShown : public testing::TestWithParam<CloseWay> {
protected:
    // Runs once for the suite: starts the window system and opens the skin source with an empty
    // path and the archive password.
    static void SetUpTestSuite()
    {
        plat::InitWindowSystem();
        ASSERT_TRUE(SkinSource::Open("", std::string(SkinArchivePassword())));
    }
};

TEST_P(SkinViewShown, ShowsTheDialogUntilTheUserClosesIt)
{
    // Constructed before ShowDialog, so a call that never returns ends the binary after 30 s.
    const Watchdog watchdog;
    plat::HWND shownWindow = 0;
    bool visible = false;
    plat::Rect place;
    // The callback runs while the dialog is shown: it records the handle, the visibility and the
    // rect, then closes the dialog the parameter's way. ShowDialog returns only after that.
    const plat::Status shown = ShowDialog({102, 3, 104, "Shown"}, [&](plat::HWND window) {
        shownWindow = window;
        const plat::Window* dialog = plat::Window::FromHandle(window);
        visible = dialog->IsWindowVisible();
        place = dialog->GetWindowRect();
        GetParam().close(window);
    });
    ASSERT_TRUE(shown) << shown.Error();
    ASSERT_NE(shownWindow, 0u);
    EXPECT_TRUE(visible);
    // The main window grown by its tab strip, as in the picture of three pages.
    EXPECT_EQ(place.Width(), 640);
    EXPECT_EQ(place.Height(), 358);
    // After the return, the handle no longer names a window.
    EXPECT_FALSE(plat::IsWindow(shownWindow));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SkinViewShown,
    testing::Values(CloseWay{"WindowManager", [](plat::HWND window) { plat::test::CloseFromWindowManager(window); }},
                    CloseWay{"SkinCloseButton", [](plat::HWND window) { plat::test::Click(window, kCloseButton); }},
                    CloseWay{"Escape", [](plat::HWND window) { plat::test::Key(window, plat::VK_ESCAPE); }},
                    CloseWay{"AfterMinimising",
                             [](plat::HWND window) {
                                 plat::test::Click(window, kMinimiseButton);
                                 // Lets the minimise take effect before the check that the window
                                 // is iconic.
                                 plat::test::Pump(50);
                                 EXPECT_TRUE(plat::Window::FromHandle(window)->IsIconic());
                                 plat::test::CloseFromWindowManager(window);
                             }}),
    [](const testing::TestParamInfo<CloseWay>& info) { return std::string(info.param.name); });

// A dialog that cannot be built is refused before anything shows.
TEST(SkinViewShownRefusal, ADialogThatCannotBeBuiltIsRefusedBeforeItShows)
{
    plat::InitWindowSystem();
    ASSERT_TRUE(SkinSource::Open("", std::string(SkinArchivePassword())));
    bool shown = false;
    // 104 has no tab strip, as in the NoStrip case, so the refusal must come before the callback
    // could run.
    const plat::Status result = ShowDialog({104, 2, 104, ""}, [&](plat::HWND) { shown = true; });
    ASSERT_FALSE(result);
    EXPECT_NE(result.Error().find("has no tab strip"), std::string::npos) << result.Error();
    EXPECT_FALSE(shown);
}

}  // namespace
