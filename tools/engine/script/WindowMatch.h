#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/DesktopTypes.h"
#include "plat/sys/Result.h"

namespace Morvane {

// How a macro names a window: "Notepad" (a part of its title), "/^Untitled.*Editor$/" (an
// extended regular expression the title contains a match of), "class gedit" (its class,
// ignoring case).
class CWindowMatch {
public:
    static plat::Result<CWindowMatch> Parse(std::string_view text);

    bool Matches(const WindowInfo& window) const;
    // The topmost match of `windows`, listed bottom to top.
    std::optional<WindowInfo> Find(const std::vector<WindowInfo>& windows) const;

private:
    enum class Kind { Title, Pattern, Class };
    Kind kind_ = Kind::Title;
    std::string text_;
    // A compiled regex_t; shared, since matching does not change it.
    std::shared_ptr<const void> pattern_;
};

}  // namespace Morvane
