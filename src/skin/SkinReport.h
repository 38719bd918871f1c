#pragma once

#include <functional>
#include <string>
#include <string_view>

struct _tagXMLNode;

// Mistakes in a skin go to the log, one record each, saying where they are, so that the
// skin's author learns why a window looks wrong.
namespace skin {

// Where a mistake lies: the archive entry, the element (empty for the file as a whole), and
// the attribute with its value (empty when no single attribute is at fault).
struct Place {
    std::string_view file;
    std::string element;
    std::string_view attribute = {};
    std::string_view value = {};
};

// How reports name an element: <Button ControlId="7">, with the id only when it has one.
std::string ElementName(const _tagXMLNode& element);

// Writes one record: skin: FILE: <ELEMENT> ATTRIBUTE="VALUE": PROBLEM. A mistake is told
// once per skin, however many dialogs read the file it is in, and however often.
void Report(const Place& place, std::string_view problem);

// A new skin: its mistakes are told anew.
void ForgetReports();

// Hands the message of every report to `listener` too (a skin previewer, tests); an empty
// listener stops that.
void SetReportListener(std::function<void(const std::string& message)> listener);

}  // namespace skin
