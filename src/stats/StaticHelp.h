#pragma once

#include <cstdint>
#include <string>

#include "stats/HttpGet.h"

namespace Common {

// Sends one usage event to the analytics service the way a browser showing a page with
// the service's tracking script would: the script, then the tracking picture twice, each
// request naming the event's address as its Referer. Lives on the statistics thread.
class CStaticHelp {
public:
    // Hosts are "scheme://host[:port]" without a trailing "/".
    CStaticHelp(std::string scriptHost, std::string logHost, HttpOptions options);

    // One GET with the extra header lines; true when the server's status code was read.
    bool Get(const std::string& address, const std::string& headers);
    // A random number from 65537 to 2147450879 in decimal.
    std::string RandomText();
    // True only when all three requests succeeded.
    bool SendEvent(const std::string& eventAddress);

    void SetSiteToken(std::string token) { siteToken_ = std::move(token); }
    const std::string& Version() const { return version_; }

    // The text of two draws of the generator (each 0..32767).
    static std::string RandomText(int first, int second);
    // The script version in a tracking-script body; the fallback when it has none we can use.
    static std::string VersionFromScript(const std::string& body);

    static constexpr const char* kFallbackVersion = "1.1.16";

private:
    int NextRandom();

    std::string scriptHost_;
    std::string logHost_;
    HttpOptions options_;
    std::string version_;
    std::string siteToken_;
    std::uint32_t randomState_;
};

}  // namespace Common
