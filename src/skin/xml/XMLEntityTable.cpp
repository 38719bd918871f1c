/*
 * Replaces named character references in a string with their characters, using a table that keeps
 * its own copy of the entries.
 */
#include "skin/xml/XMLEntityTable.h"

XMLEntityTable::XMLEntityTable(std::span<const XMLEntity> entities) : entities_(entities.begin(), entities.end()) {}

std::string XMLEntityTable::Replace(std::string_view text) const
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    // The scan is a single pass and output is never rescanned, so "&amp;lt;" becomes "&lt;" rather
    // than "<". Text that matches no reference, such as "&#38;", is copied one character at a
    // time.
    while (i < text.size()) {
        const std::string_view rest = text.substr(i);
        bool replaced = false;
        for (const XMLEntity& e : entities_) {
            // An empty reference would match at every position without moving i forward, so such
            // entries are skipped.
            if (!e.ref.empty() && rest.starts_with(e.ref)) {
                out += e.entity;
                i += e.ref.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

const XMLEntityTable& DefaultXMLEntityTable()
{
    static constexpr XMLEntity kDefault[] = {
        {'&', "&amp;"}, {'"', "&quot;"}, {'\'', "&apos;"}, {'<', "&lt;"}, {'>', "&gt;"},
    };
    static const XMLEntityTable table(kDefault);
    return table;
}
