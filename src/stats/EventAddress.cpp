/*
 * Builds the address of one usage event, a fixed page path with product, versions and machine
 * number as query parameters, and percent-encodes it. Each parameter value is encoded on its own
 * first, so it stays one value. The finished address then goes through a second, looser encoding
 * that keeps the "%" escapes already made.
 */
#include "stats/EventAddress.h"

#include <cstdio>

namespace Common {
namespace {

bool IsAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsSpace(unsigned char c)
{
    // Space plus tab through carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

void AppendEscaped(std::string& out, unsigned char c)
{
    constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    // High nibble, then low: "/" (0x2F) becomes "%2F".
    out += kHex[c >> 4];
    out += kHex[c & 0xf];
}

template <typename KeepFn>
std::string Encode(std::string_view text, KeepFn keep)
{
    std::string out;
    // Worst case: every byte becomes three.
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (keep(c))
            out += static_cast<char>(c);
        else if (IsSpace(c))
            out += '+';
        else
            AppendEscaped(out, c);
    }
    return out;
}

}  // namespace

std::string EncodeQueryValue(std::string_view value)
{
    // "a b/c" becomes "a+b%2Fc".
    return Encode(value, [](unsigned char c) { return IsAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; });
}

std::string EncodeAddress(std::string_view address)
{
    // Texts are UTF-8 already, so each byte of a non-ASCII character is escaped as it is.
    return Encode(address, [](unsigned char c) { return c > ' ' && c < 0x7f; });
}

std::string EventAddress(std::string_view base, std::string_view code, const EventParameters& parameters)
{
    char machine[16];
    // 16 bytes hold the at most 8 hex digits of a 32-bit value; 255 gives "ff".
    std::snprintf(machine, sizeof machine, "%x", static_cast<unsigned>(parameters.machineId));
    std::string address(base);
    address += "Dresk/UserExperience/SoftwareExperience.shtml?";
    address += code;
    address += "P=" + EncodeQueryValue(parameters.product);
    address += "&VP=" + EncodeQueryValue(parameters.programVersion);
    address += "&VR=" + EncodeQueryValue(parameters.runnerVersion);
    address += "&MC=";
    address += machine;
    // "%", "&" and "=" are printable ASCII, so the parameter escapes pass through this step
    // unchanged.
    return EncodeAddress(address);
}

}  // namespace Common
