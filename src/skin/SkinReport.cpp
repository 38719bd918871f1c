/*
 * Builds one-line skin error records from a Place and a problem, writes each distinct record to
 * the log once, and hands it to an optional listener. A single function-local Reports value holds
 * both the texts already told and the listener. ForgetReports empties the told set, so a new
 * skin's mistakes are reported again.
 */
#include "skin/SkinReport.h"

#include <set>

#include "diag/LogWriter.h"
#include "plat/sys/Text.h"
#include "skin/xml/XMLNode.h"

namespace skin {

namespace {

// Values are quoted up to this many bytes: enough to recognise them.
constexpr std::size_t kQuotedValueBytes = 60;

struct Reports {
    std::set<std::string> told;
    std::function<void(const std::string&)> listener;
};

Reports& State()
{
    // Function-local static: it is made on first use and shared by Report, ForgetReports and
    // SetReportListener.
    static Reports reports;
    return reports;
}

std::string QuotedValue(std::string_view value)
{
    const std::string_view shown = plat::Utf8Prefix(value, kQuotedValueBytes);
    // A value longer than the prefix gets "…" before its closing quote. A shorter value is quoted
    // whole.
    return "\"" + std::string(shown) + (shown.size() < value.size() ? "…" : "") + "\"";
}

}  // namespace

std::string ElementName(const _tagXMLNode& element)
{
    std::string name = "<" + element.name;
    if (const std::string* id = element.GetAttributeValue("ControlId"))
        name += " ControlId=" + QuotedValue(*id);
    return name + ">";
}

void Report(const Place& place, std::string_view problem)
{
    std::string where(place.file);
    if (!place.element.empty())
        where += ": " + place.element;
    if (!place.attribute.empty())
        where += " " + std::string(place.attribute) + "=" + QuotedValue(place.value);
    std::string text = "skin: " + where + ": " + std::string(problem);
    // One record is one line, whatever line breaks the skin's texts hold.
    for (char& c : text) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    Reports& reports = State();
    // The check is on the whole text, so the same problem at another element or value is still
    // told. An exact repeat since the last ForgetReports reaches neither the log nor the listener.
    if (!reports.told.insert(text).second)
        return;
    Common::WriteError(Common::GetLogWriter(), "%s", text.c_str());
    if (reports.listener)
        reports.listener(text);
}

void ForgetReports() { State().told.clear(); }

void SetReportListener(std::function<void(const std::string& message)> listener)
{
    State().listener = std::move(listener);
}

}  // namespace skin
