// Arbitrary bytes as an INI file: reading must never fail, and an edit must read back as
// written whatever the file held before.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plat/sys/Profile.h"
#include "plat/sys/ProfileText.h"
#include "plat/sys/Text.h"

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// A value that the reader gives back unchanged: no blanks at its ends, no enclosing quotes.
bool ReadsBackUnchanged(const std::string& value)
{
    const std::string blanks = " \t\r\v\f";
    if (!value.empty() && (blanks.find(value.front()) != std::string::npos || blanks.find(value.back()) != std::string::npos))
        return false;
    return !(value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(16);
    const std::string key = input.ConsumeRandomLengthString(16);
    const std::string value = input.ConsumeRandomLengthString(16);
    plat::ProfileText text(input.ConsumeRemainingBytesAsString());

    for (const std::string& name : {section, std::string("Setup"), std::string()}) {
        for (const std::string& entry : {key, std::string("Beep")}) {
            if (const auto found = text.Value(name, entry))
                (void)plat::ParseProfileInt(*found);
        }
        (void)text.SectionLines(name);
    }

    if (!plat::ProfileText::IsWritableSection(section) || !plat::ProfileText::IsWritableKey(key) ||
        !plat::ProfileText::IsWritableValue(value))
        return 0;
    text.Set(section, key, value);
    const auto written = text.Value(section, key);
    Require(written.has_value());
    Require(!ReadsBackUnchanged(value) || *written == value);

    Require(text.RemoveKey(section, key));
    Require(!text.Value(section, key));
    // The section without a name (the lines before any header) has no header line to remove:
    // once its entries are gone there may be nothing left of it.
    Require(text.RemoveSection(section) || plat::Trim(section, " \t\r\v\f").empty());
    Require(text.SectionLines(section).empty());
    Require(!text.Value(section, key));
    return 0;
}
