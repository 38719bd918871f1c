#pragma once

#include <chrono>
#include <cstddef>
#include <stop_token>
#include <string>

#include "plat/sys/Result.h"

namespace Common {

struct HttpAnswer {
    long status = 0;
    // The body when it was asked for, at most kBodyLimit bytes.
    std::string body;
};

struct HttpOptions;

// Sends one request: HttpGet, in a build that names the analytics hosts.
using HttpTransport = plat::Result<HttpAnswer> (*)(const std::string& url, const std::string& headers, bool keepBody,
                                                   const HttpOptions& options);

struct HttpOptions {
    std::chrono::milliseconds connectTimeout {10000};
    // Pause between connection attempts, and how many attempts follow the first one.
    std::chrono::milliseconds connectBackoff {1000};
    int connectRetries = 2;
    // Bounds a whole request, so a server that stops answering cannot hold the sender.
    std::chrono::milliseconds transferTimeout {30000};
    // Ends a request early, e.g. when the program closes.
    std::stop_token stop;
    // None in a build that sends nothing: then libcurl is not even loaded.
    HttpTransport transport = nullptr;
};

// Answers longer than this are cut off here; what arrived so far is kept.
inline constexpr std::size_t kBodyLimit = 1 << 20;

// One GET request for `url` (http or https, no redirects) with the extra header lines of
// `headers` ("Name: value\r\n" each; of two lines with one name the first wins). Succeeds
// when the server's status code could be read, whatever it is.
plat::Result<HttpAnswer> HttpGet(const std::string& url, const std::string& headers, bool keepBody,
                                 const HttpOptions& options);

}  // namespace Common
