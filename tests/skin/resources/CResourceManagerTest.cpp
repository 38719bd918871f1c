/*
 * Checks how CResourceManager reads entries from a password-protected skin archive. It covers the
 * padding after each buffer, exact name matching, what a wrong password or a damaged archive
 * leaves readable, loading from a missing resource, and module paths. The fixture builds an
 * archive with Skin.xml, an empty Empty.txt and Dot.png and loads it into the singleton before
 * each test. Two further tests inspect the archive the build embeds: one parses every description
 * and decodes each picture they name, the other runs zipinfo and unzip over the built file.
 */
#include "skin/resources/CResourceManager.h"

#include <regex>
#include <sstream>
#include <set>

#include <gtest/gtest.h>

#include "plat/ui/App.h"
#include "skin/resources/CImageManager.h"
#include "skin/SkinArchiveFixture.h"
#include "skin/xml/XMLNode.h"

namespace {

class CResourceManagerTest : public testing::Test {
protected:
    static void SetUpTestSuite() { plat::InitWindowSystem(); }

    void SetUp() override
    {
        archive_ = test::MakeSkinArchive(scratch_, {{"Skin.xml", "<TalvenXML/>"}, {"Empty.txt", ""}},
                                         {{"Dot.png", test::SolidPng(2, 1, 0xFF102030)}});
        ASSERT_FALSE(archive_.empty());
        CResourceManager::Instance().LoadFromMemory(archive_, test::kTestPassword);
    }

    static std::string Read(std::string_view name, std::size_t& size)
    {
        const auto buffer = CResourceManager::Instance().ReadFile(name, size);
        return buffer ? std::string(buffer->data(), buffer->size()) : std::string("<none>");
    }

    test::ScratchFolder scratch_;
    std::vector<std::uint8_t> archive_;
};

TEST_F(CResourceManagerTest, ReadsEntriesWithTrailingZeros)
{
    // size starts at 99 so the test can see ReadFile overwrite it with the real length, 12, while
    // the buffer carries 100 zero bytes after the text.
    std::size_t size = 99;
    EXPECT_EQ(Read("Skin.xml", size), "<TalvenXML/>" + std::string(100, '\0'));
    EXPECT_EQ(size, 12u);

    const std::string empty = Read("Empty.txt", size);
    EXPECT_EQ(empty, std::string(100, '\0'));
    EXPECT_EQ(size, 0u);
    _tagXMLNode node;
    XMLParseInfo info;
    // The all-zero buffer of an empty entry parses to no node, yet no error is flagged.
    EXPECT_EQ(node.Load(empty.c_str(), info), nullptr);
    EXPECT_FALSE(info.errorOccurred);

    const std::string picture = Read("Dot.png", size);
    EXPECT_GT(size, 0u);
    // A binary entry carries the same 100 bytes of padding.
    EXPECT_EQ(picture.size(), size + 100);
}

TEST_F(CResourceManagerTest, NamesMustMatchExactly)
{
    // size starts non-zero to show that each failed lookup resets it to 0.
    std::size_t size = 7;
    for (const char* name : {"skin.xml", "SKIN.XML", "entries/Skin.xml", "Skin.xml ", "", "Missing.png"}) {
        EXPECT_EQ(Read(name, size), "<none>") << name;
        EXPECT_EQ(size, 0u);
    }
}

TEST_F(CResourceManagerTest, WrongPasswordLosesOnlyTheEncryptedEntries)
{
    // With the wrong password the plain Skin.xml stays readable but the encrypted picture does
    // not.
    CResourceManager::Instance().LoadFromMemory(archive_, "wrong");
    std::size_t size = 0;
    EXPECT_EQ(Read("Dot.png", size), "<none>");
    EXPECT_NE(Read("Skin.xml", size), "<none>");
}

TEST_F(CResourceManagerTest, DamagedArchiveGivesNothing)
{
    std::vector<std::uint8_t> damaged = archive_;
    // Flipping bytes from offset 40 up to the middle spoils the archive so that even the plain
    // entry is lost.
    for (std::size_t i = 40; i < damaged.size() / 2; ++i)
        damaged[i] ^= 0x5A;
    CResourceManager::Instance().LoadFromMemory(damaged, test::kTestPassword);
    std::size_t size = 0;
    EXPECT_EQ(Read("Skin.xml", size), "<none>");
    // A 10-byte prefix is refused as well.
    CResourceManager::Instance().LoadFromMemory(std::span<const std::uint8_t>(archive_.data(), 10), "");
    EXPECT_EQ(Read("Skin.xml", size), "<none>");
}

TEST_F(CResourceManagerTest, MissingResourceDropsTheOldArchive)
{
    // The load fails here, yet the source mode switches to resource and the archive loaded in
    // SetUp is no longer readable.
    EXPECT_FALSE(CResourceManager::Instance().LoadFromResource(kSkinResourceId, kSkinResourceType, "", 1033));
    EXPECT_EQ(CResourceManager::Instance().GetSourceMode(), CResourceManager::kSourceResource);
    std::size_t size = 0;
    EXPECT_EQ(Read("Skin.xml", size), "<none>");
}

TEST_F(CResourceManagerTest, SetInstanceKeepsPathAndFolder)
{
    CResourceManager::Instance().SetInstance("/opt/tools/talven");
    EXPECT_EQ(CResourceManager::Instance().ModulePath(), "/opt/tools/talven");
    // The folder is the path up to and including the last slash.
    EXPECT_EQ(CResourceManager::Instance().ModuleDir(), "/opt/tools/");
}

// The archive the build embeds: every description parses and every picture a description
// names decodes, with the password the program passes at start-up.
TEST_F(CResourceManagerTest, EmbeddedSkinIsCompleteAndReadable)
{
    auto& resources = CResourceManager::Instance();
    ASSERT_TRUE(resources.LoadFromResource(kSkinResourceId, kSkinResourceType, SkinArchivePassword(), kSkinResourceLanguage));
    std::size_t size = 0;
    const auto index = resources.ReadFile("Skin.xml", size);
    ASSERT_TRUE(index);
    _tagXMLNode root;
    XMLParseInfo info;
    ASSERT_NE(root.Load(index->data(), info), nullptr) << info.errorString;

    std::set<std::string> descriptions;
    // Walks the whole index tree with an explicit stack and collects every XmlFileName attribute;
    // the set drops duplicates and ignores order.
    std::vector<const _tagXMLNode*> pending{&root};
    while (!pending.empty()) {
        const _tagXMLNode* node = pending.back();
        pending.pop_back();
        if (const std::string* file = node->GetAttributeValue("XmlFileName"))
            descriptions.insert(*file);
        for (const auto& child : node->children)
            pending.push_back(child.get());
    }
    EXPECT_EQ(descriptions, (std::set<std::string>{"TalvenDlg.xml", "InstructionsDlg.xml", "ScriptContainerDlg.xml",
                                                   "SetupOptionDlg.xml", "EulaDlg.xml", "MessageBoxDlg.xml"}));

    // Any run of letters, digits and underscores ending in .png in a description's raw text counts
    // as a picture name, wherever it appears.
    const std::regex pictureName(R"(([A-Za-z0-9_]+\.png))");
    int pictures = 0;
    CImageManager::Instance().Clear();
    for (const std::string& file : descriptions) {
        const auto text = resources.ReadFile(file, size);
        ASSERT_TRUE(text) << file;
        _tagXMLNode dialog;
        XMLParseInfo dialogInfo;
        ASSERT_NE(dialog.Load(text->data(), dialogInfo), nullptr) << file << ": " << dialogInfo.errorString;
        EXPECT_EQ(dialog.name, "Dialog") << file;
        // The body is cut to `size`, so the regex does not scan the trailing zeros.
        const std::string body(text->data(), size);
        for (std::sregex_iterator it(body.begin(), body.end(), pictureName), end; it != end; ++it) {
            EXPECT_TRUE(CImageManager::Instance().LoadImage((*it)[1])) << (*it)[1] << " named in " << file;
            ++pictures;
        }
    }
    EXPECT_GT(pictures, 20);
    const auto strip = CImageManager::Instance().GetImage("RadioBox.png");
    ASSERT_TRUE(strip);
    // The width must divide into eight equal parts.
    EXPECT_EQ(strip->width % 8, 0);
    // Clears the cache again so that later tests do not see these pictures.
    CImageManager::Instance().Clear();
}

// Info-ZIP's own view of the archive the build made.
TEST(SkinArchive, InfoZipSeesPlainDescriptionsAndEncryptedPictures)
{
    // The archive is read from res/skin.zip under TALVEN_BINARY_DIR, and zipinfo and unzip must be
    // runnable.
    const std::string archive = std::string(TALVEN_BINARY_DIR) + "/res/skin.zip";
    const std::string listing = test::Quoted(archive);
    test::ScratchFolder scratch;
    const std::string report = scratch.Path() + "zipinfo.txt";
    // zipinfo -v writes one verbose block per entry; the report goes to a file that is read back
    // below.
    ASSERT_EQ(test::Run("zipinfo -v " + listing + " > " + test::Quoted(report)), 0);
    // Each entry's block starts with its name after a dashed line and later states whether
    // it is encrypted.
    std::istringstream lines(test::ReadFileText(report));
    std::string line;
    std::string name;
    int plain = 0;
    int png = 0;
    while (std::getline(lines, line)) {
        if (line.starts_with("Central directory entry #")) {
            std::getline(lines, line);  // dashes
            // Blank lines, and a note on the data descriptor before the entry, come first.
            while (std::getline(lines, line) &&
                   (line.find_first_not_of(' ') == std::string::npos || line.starts_with("  There are an extra"))) {
            }
            // The first line that is neither blank nor a data-descriptor note holds the entry
            // name, with its leading spaces stripped.
            name = line.substr(line.find_first_not_of(' '));
        }
        const std::size_t status = line.find("file security status:");
        if (status == std::string::npos)
            continue;
        // Any security status line without "not encrypted" counts as encrypted.
        const bool encrypted = line.find("not encrypted") == std::string::npos;
        // Descriptions and the texts that translate them are plain.
        if (name.ends_with(".xml") || name.ends_with(".txt")) {
            ++plain;
            EXPECT_FALSE(encrypted) << name;
        } else {
            ++png;
            EXPECT_TRUE(name.ends_with(".png")) << name;
            EXPECT_TRUE(encrypted) << name;
        }
    }
    // Exactly eight entries are descriptions or texts; every other entry must be an encrypted PNG.
    EXPECT_EQ(plain, 8);
    EXPECT_GT(png, 20);
    // unzip -t tests every entry; it must pass with the real password and fail with a wrong one.
    EXPECT_EQ(test::Run("unzip -tq -P " + test::Quoted(std::string(SkinArchivePassword())) + " " + listing + " > /dev/null"), 0);
    EXPECT_NE(test::Run("unzip -tq -P wrong-password " + listing + " > /dev/null 2>&1"), 0);
}

}  // namespace
