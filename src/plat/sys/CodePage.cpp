#include "plat/sys/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace plat {

std::optional<std::string> Cp936ToUtf8(std::string_view text)
{
    const iconv_t converter = iconv_open("UTF-8", "CP936");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // A character takes one or two bytes here and at most three in UTF-8 (0x80 is the euro sign).
    std::vector<char> out(text.size() * 3 + 4);
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* next = out.data();
    std::size_t outLeft = out.size();
    const bool converted = iconv(converter, &in, &inLeft, &next, &outLeft) != static_cast<std::size_t>(-1) &&
                           iconv(converter, nullptr, nullptr, &next, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    if (!converted || inLeft != 0)
        return std::nullopt;
    return std::string(out.data(), next);
}

}  // namespace plat
