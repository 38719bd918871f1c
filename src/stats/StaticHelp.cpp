/*
 * Reports one usage event to a web statistics service as a page visit would. It fetches a script
 * from the script host and then two pictures from the log host, and each request carries the event
 * address as Referer. Requests go through the transport in the options, so without one nothing is
 * sent. The first script answer with status 200 supplies the version text for the picture queries,
 * kept for the object's life. The random numbers in the queries come from a per-object generator
 * seeded with the time at construction.
 */
#include "stats/StaticHelp.h"

#include <cstdio>
#include <ctime>
#include <string_view>

namespace Common {
namespace {

constexpr std::string_view kScriptAccept = "Accept: application/javascript, */*;q=0.8\r\n";
constexpr std::string_view kPictureAccept = "Accept: image/png, image/svg+xml, image/*;q=0.8, */*;q=0.5\r\n";
constexpr std::string_view kPictureCommon =
    "Accept-Language: zh-CN\r\n"
    "User-Agent: Mozilla/4.0 (MSIE 7.0; Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko\r\n"
    "Accept-Encoding: gzip, deflate\r\n"
    "DNT:1\r\n"
    "Connection: Keep-Alive\r\n";
constexpr std::string_view kScriptCommon =
    "Accept-Language: zh-CN\r\n"
    "User-Agent: Mozilla/4.0 (MSIE 7.0; Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko\r\n"
    "Connection: Keep-Alive\r\n";

constexpr const char* kFirstPicture =
    "/hm.gif?cc=1&ck=1&cl=24-bit&ds=1440x900&et=0&ja=1&ln=zh-CN&lo=0&lt=%s&nv=1&rnd=%s&si=%s&st=1&v=%s&lv=2";
constexpr const char* kSecondPicture =
    "/hm.gif?cc=1&ck=1&cl=24-bit&ds=1440x900&ep=2000,100&et=3&ja=1&ln=zh-CN&lo=0&lt=%s&nv=0&rnd=%s&si=%s&st=4&v=%s&lv=2";

constexpr std::string_view kVersionMarker = "this.a.v=";
constexpr std::size_t kVersionLimit = 32;

std::string Headers(std::string_view accept, const std::string& referer, std::string_view common)
{
    // The Referer line sits between the Accept line and the common lines; each line ends in
    // "\r\n", the form HttpGet's header block takes.
    std::string block(accept);
    block += "Referer: ";
    block += referer;
    block += "\r\n";
    block += common;
    return block;
}

std::string FormatPicture(const char* pattern, const std::string& lt, const std::string& rnd, const std::string& si,
                          const std::string& v)
{
    // The first call only measures. The string gets one extra byte for snprintf's NUL, which is
    // removed afterwards.
    const int size = std::snprintf(nullptr, 0, pattern, lt.c_str(), rnd.c_str(), si.c_str(), v.c_str());
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), pattern, lt.c_str(), rnd.c_str(), si.c_str(), v.c_str());
    text.pop_back();
    return text;
}

bool IsQuerySafe(std::string_view text, bool hexOnly)
{
    for (char c : text) {
        // With hexOnly, only digits and lower-case a to f pass; otherwise letters, digits, ".",
        // "-" and "_" pass.
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        const bool plain = hex || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '-' || c == '_';
        if (!(hexOnly ? hex : plain))
            return false;
    }
    return true;
}

// The Referer is copied into a header line; a control character in it would end that line.
bool IsHeaderSafe(std::string_view text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

}  // namespace

CStaticHelp::CStaticHelp(std::string scriptHost, std::string logHost, HttpOptions options)
    : scriptHost_(std::move(scriptHost)),
      logHost_(std::move(logHost)),
      options_(std::move(options)),
      randomState_(static_cast<std::uint32_t>(std::time(nullptr)))
{
}

bool CStaticHelp::Get(const std::string& address, const std::string& headers)
{
    // Decided before the request: the body is only asked for while no version is known.
    const bool wantVersion = version_.empty();
    if (!options_.transport)
        return false;
    auto answer = options_.transport(address, headers, wantVersion, options_);
    if (!answer)
        return false;
    // Any status is success for the caller; only a 200 answer may set the version.
    if (answer->status == 200 && wantVersion)
        version_ = VersionFromScript(answer->body);
    return true;
}

std::string CStaticHelp::VersionFromScript(const std::string& body)
{
    // The value sits in quotes: this.a.v="1.2.3"; — text from after the opening quote to
    // before the closing one. A marker at the very start does not count, as it never did.
    const std::size_t at = body.find(kVersionMarker);
    if (at == std::string::npos || at == 0)
        return kFallbackVersion;
    // For `x;this.a.v="1.2.3";`, at is 2, begin is 12 (just past the quote) and the semicolon is
    // at 18, so the value is the 5 bytes "1.2.3".
    const std::size_t begin = at + kVersionMarker.size() + 1;
    const std::size_t semicolon = body.find(';', begin);
    // semicolon <= begin keeps the length semicolon - 1 - begin from wrapping.
    if (semicolon == std::string::npos || semicolon <= begin)
        return kFallbackVersion;
    std::string version = body.substr(begin, semicolon - 1 - begin);
    // The value goes into our own request's query: only a plain version text may.
    if (version.empty() || version.size() > kVersionLimit || !IsQuerySafe(version, false))
        return kFallbackVersion;
    return version;
}

int CStaticHelp::NextRandom()
{
    // The C runtime's generator, held per object so the statistics thread owns its state.
    randomState_ = randomState_ * 214013u + 2531011u;
    // Bits 16 to 30 of the state, so 0 to 32767.
    return static_cast<int>((randomState_ >> 16) & 0x7fff);
}

std::string CStaticHelp::RandomText()
{
    const int first = NextRandom();
    return RandomText(first, NextRandom());
}

std::string CStaticHelp::RandomText(int first, int second)
{
    // Each part maps 0..32767 to 1..32767. With first 0 and second 32767, low is 1 and high is
    // 32767, giving "2147418113".
    const long low = 1 + static_cast<long>(first) * 32767 / 32768;
    const long high = 1 + static_cast<long>(second) * 32767 / 32768;
    return std::to_string(high * 65536 + low);
}

bool CStaticHelp::SendEvent(const std::string& eventAddress)
{
    // The site token must be 1 to 64 lower-case hex digits, since it goes straight into three
    // request addresses.
    if (!IsHeaderSafe(eventAddress) || siteToken_.empty() || siteToken_.size() > 64 || !IsQuerySafe(siteToken_, true))
        return false;
    // Taken once, so both pictures carry the same time.
    const std::string lt = std::to_string(static_cast<long long>(std::time(nullptr)));
    // The script comes first so that on the first event it can set version_ before the pictures
    // use it. If the script answer was not 200, the pictures carry an empty version.
    if (!Get(scriptHost_ + "/h.js?" + siteToken_, Headers(kScriptAccept, eventAddress, kScriptCommon)))
        return false;
    const std::string pictureHeaders = Headers(kPictureAccept, eventAddress, kPictureCommon);
    // Each picture gets a fresh random text.
    const std::string firstRandom = RandomText();
    if (!Get(logHost_ + FormatPicture(kFirstPicture, lt, firstRandom, siteToken_, version_), pictureHeaders))
        return false;
    const std::string secondRandom = RandomText();
    return Get(logHost_ + FormatPicture(kSecondPicture, lt, secondRandom, siteToken_, version_), pictureHeaders);
}

}  // namespace Common
