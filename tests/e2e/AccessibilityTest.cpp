// The packed demo as a screen reader sees it: its accessible tree read over an AT-SPI bus
// of the test's own.

#include <algorithm>

#include "AccessibilityBus.h"
#include "EndToEnd.h"
#include "plat/sys/RuntimeEnvironment.h"

namespace {

using namespace e2e;

constexpr const char* kPushButton = "push button";
constexpr const char* kRadioButton = "radio button";
constexpr const char* kPageTab = "page tab";

std::vector<AccessibleNode> WithRole(const std::vector<AccessibleNode>& tree, const std::string& role)
{
    std::vector<AccessibleNode> found;
    std::copy_if(tree.begin(), tree.end(), std::back_inserter(found),
                 [&](const AccessibleNode& node) { return node.role == role; });
    return found;
}

const AccessibleNode* Find(const std::vector<AccessibleNode>& tree, const std::string& role, const std::string& name)
{
    const auto it = std::find_if(tree.begin(), tree.end(),
                                 [&](const AccessibleNode& node) { return node.role == role && node.name == name; });
    return it == tree.end() ? nullptr : &*it;
}

// A button whose caption carries more (a hotkey) after `caption`.
const AccessibleNode* FindStartingWith(const std::vector<AccessibleNode>& tree, const std::string& role,
                                       const std::string& caption)
{
    const auto it = std::find_if(tree.begin(), tree.end(), [&](const AccessibleNode& node) {
        return node.role == role && node.name.compare(0, caption.size(), caption) == 0;
    });
    return it == tree.end() ? nullptr : &*it;
}

std::string Listing(const std::vector<AccessibleNode>& tree)
{
    std::string text;
    for (const AccessibleNode& node : tree)
        text += std::string(static_cast<std::size_t>(node.depth) * 2, ' ') + node.role + " '" + node.name + "'\n";
    return text;
}

class Accessibility : public EndToEnd {
protected:
    void SetUp() override
    {
        if (!bus_.Missing().empty())
            GTEST_SKIP() << "no AT-SPI bus: missing " << bus_.Missing() << " (scripts/setup-deps installs them)";
        EndToEnd::SetUp();
        // The program finds the bus through its session, and its own texts are the Chinese ones.
        environment_.Set("DBUS_SESSION_BUS_ADDRESS", bus_.Address());
        environment_.Set("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        environment_.Set("LC_ALL", "zh_CN.UTF-8");
    }

    // The tree once `ready` holds for it (the program registers its windows as they come).
    template <typename Ready>
    std::vector<AccessibleNode> TreeOnceReady(Ready ready)
    {
        std::vector<AccessibleNode> tree;
        WaitFor([&] { return ready(tree = bus_.Tree()); }, kStartTimeout);
        return tree;
    }

    AccessibilityBus bus_;
    test::ScopedEnvironment environment_;
};

TEST_F(Accessibility, EveryControlOfTheMainAndSettingsWindowsHasItsRoleNameAndState)
{
    Launch();
    const std::size_t tabs = DemoMacros().size() + 1;  // the instructions, then one per macro
    ASSERT_TRUE(screen_->WaitForScriptPages(tabs - 1, kStepTimeout));
    auto tree = TreeOnceReady([&](const auto& t) { return WithRole(t, kPageTab).size() == tabs; });
    ASSERT_EQ(WithRole(tree, kPageTab).size(), tabs) << Listing(tree);

    // Buttons with a caption are named by it, picture buttons by their tooltip.
    for (const char* name : {"声明", "设置", "最小化", "关闭", "开始使用"})
        EXPECT_TRUE(Find(tree, kPushButton, name)) << name << "\n" << Listing(tree);
    EXPECT_TRUE(Find(tree, "page tab list", ""));
    const auto pageTabs = WithRole(tree, kPageTab);
    EXPECT_EQ(std::count_if(pageTabs.begin(), pageTabs.end(), [](const auto& t) { return t.Has("selected"); }), 1);
    EXPECT_TRUE(pageTabs.front().Has("selected")) << "the instructions come first";
    for (const AccessibleNode& tab : pageTabs)
        EXPECT_FALSE(tab.name.empty()) << Listing(tree);

    // A macro's page: its buttons, and the engine's settings list with its rows.
    ASSERT_EQ("", bus_.Press(kPageTab, pageTabs[1].name));
    tree = TreeOnceReady([&](const auto& t) { return FindStartingWith(t, kPushButton, "启动"); });
    for (const char* name : {"启动", "暂停/继续", "中止", "保存设置", "恢复默认"})
        EXPECT_TRUE(FindStartingWith(tree, kPushButton, name)) << name << "\n" << Listing(tree);
    EXPECT_TRUE(WithRole(tree, kPageTab)[1].Has("selected"));
    const auto cells = WithRole(tree, "cell");
    EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), [](const auto& cell) { return !cell.name.empty(); }))
        << "the engine's settings lists show no rows\n" << Listing(tree);

    // The settings window, opened through its button's action.
    ASSERT_EQ("", bus_.Press(kPushButton, "设置"));
    tree = TreeOnceReady([&](const auto& t) { return WithRole(t, kRadioButton).size() == 5; });
    const auto radios = WithRole(tree, kRadioButton);
    ASSERT_EQ(radios.size(), 5u) << Listing(tree);
    EXPECT_EQ(std::count_if(radios.begin(), radios.end(), [](const auto& r) { return r.Has("checked"); }), 1)
        << "one hotkey mode is chosen\n" << Listing(tree);
    for (const char* name : {"普通模式", "增强模式", "硬件模式", "软件模式", "共享模式"})
        EXPECT_TRUE(Find(tree, kRadioButton, name)) << name;
    for (const char* name : {"开机自动运行", "声音提示"})
        EXPECT_TRUE(Find(tree, "check box", name)) << name << "\n" << Listing(tree);

    // Choosing another mode moves the check.
    const auto unchecked = std::find_if(radios.begin(), radios.end(), [](const auto& r) { return !r.Has("checked"); });
    ASSERT_EQ("", bus_.Press(kRadioButton, unchecked->name));
    tree = TreeOnceReady([&](const auto& t) {
        const AccessibleNode* now = Find(t, kRadioButton, unchecked->name);
        return now && now->Has("checked");
    });
    const auto after = WithRole(tree, kRadioButton);
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const auto& r) { return r.Has("checked"); }), 1);
    EXPECT_TRUE(Find(tree, kRadioButton, unchecked->name)->Has("checked")) << Listing(tree);
}

}  // namespace
