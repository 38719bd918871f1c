/*
 * Fills "$name" and "${name}" references in a text from a lookup function or a map.
 * ReadVarReference finds where one reference ends, and Substitute walks the text: it copies plain
 * bytes, turns "$$" into "$", and stops at the first reference that cannot be read or looked up.
 */
#include "TextTemplate.h"

#include <cctype>

#include "Value.h"

namespace Morvane {

// For "a${x}b" with dollar 1, the name is "x" and end is 5, just past the '}'. An unbraced name
// runs over letters, digits and '_', so "$x-1" names "x".
plat::Result<VarReference> ReadVarReference(std::string_view text, std::size_t dollar)
{
    using Failure = plat::Result<VarReference>;
    std::size_t start = dollar + 1, end = start;
    const bool braced = start < text.size() && text[start] == '{';
    if (braced) {
        end = text.find('}', ++start);
        if (end == std::string_view::npos)
            return Failure::Failure("'${' without '}'");
    } else {
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
            ++end;
    }
    if (end == start)
        return Failure::Failure("'$' without a variable name");
    return VarReference {std::string(text.substr(start, end - start)), braced ? end + 1 : end};
}

plat::Result<std::string> Substitute(std::string_view text, const VarLookup& lookup)
{
    using Failure = plat::Result<std::string>;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '$') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '$') {
            out += '$';
            ++i;
            continue;
        }
        auto reference = ReadVarReference(text, i);
        // The "$$" hint is left off when '{' follows the '$', since the mistake then is the
        // missing '}' or name.
        if (!reference)
            return Failure::Failure(reference.Error() + (text.find('{', i) == i + 1 ? "" : " (write $$ for $)"));
        // A failed lookup is returned as it is, with the lookup's own message.
        auto value = lookup(reference->name);
        if (!value)
            return value;
        // This is checked before appending, so out never grows past kMaxTextValue.
        if (out.size() + value->size() > kMaxTextValue)
            return Failure::Failure("a text longer than " + std::to_string(kMaxTextValue) + " bytes");
        out += *value;
        // The loop's ++i then lands on the first byte after the reference.
        i = reference->end - 1;
    }
    return out;
}

plat::Result<std::string> Substitute(std::string_view text, const std::map<std::string, std::string>& vars)
{
    return Substitute(text, [&](const std::string& name) -> plat::Result<std::string> {
        const auto found = vars.find(name);
        if (found == vars.end())
            return plat::Result<std::string>::Failure("unknown variable $" + name);
        return found->second;
    });
}

}  // namespace Morvane
