#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "plat/sys/Text.h"
#include "skin/SkinValues.h"

// How a control class matches the attribute names of its element.
enum class NameMatch { kExact, kIgnoreCase };

// One control class's own attributes: a name and the member that applies its value and says
// what the skin's author should hear about it. A class applies its table first and hands
// every name the table does not know to its base class.
template <class Control>
class AttributeTable {
public:
    using Setter = skin::Note (Control::*)(std::string_view value);
    struct Entry {
        std::string_view name;
        Setter set;
    };

    AttributeTable(NameMatch match, std::initializer_list<Entry> entries) : match_(match), entries_(entries) {}

    // The note of the value when the table knows the name; nothing otherwise.
    std::optional<skin::Note> Apply(Control& control, std::string_view name, std::string_view value) const
    {
        for (const Entry& entry : entries_) {
            const bool same = match_ == NameMatch::kExact ? entry.name == name
                                                          : plat::EqualsIgnoringAsciiCase(entry.name, name);
            if (same)
                return (control.*entry.set)(value);
        }
        return std::nullopt;
    }

private:
    NameMatch match_;
    std::vector<Entry> entries_;
};
