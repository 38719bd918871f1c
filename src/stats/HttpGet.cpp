/*
 * Sends one HTTP or HTTPS GET with libcurl and returns the status code and, when asked, the body.
 * HttpGet checks the address with ParseUrl and the extra headers with MakeHeaderList. It then runs
 * the transfer, with OnBody collecting the body into a Transfer and OnProgress aborting on a stop
 * request. Connection failures are retried after pauses, and the answer counts as received
 * whenever a status code was read.
 */
#include "stats/HttpGet.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <set>
#include <string_view>

#include "stats/Pause.h"

namespace Common {
namespace {

// One deleter for the three libcurl resource kinds, chosen by overload, so each resource is freed
// on every early return.
struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, CurlDeleter>;
using UrlHandle = std::unique_ptr<CURLU, CurlDeleter>;
using HeaderList = std::unique_ptr<curl_slist, CurlDeleter>;

struct Transfer {
    bool keepBody;
    std::string body;
    std::stop_token stop;
};

void InitCurlOnce()
{
    static std::once_flag once;
    // libcurl's global setup must run once before handles are made and is not thread-safe;
    // call_once gives that across threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool HasControlCharacter(std::string_view text)
{
    // A tab is allowed inside a header line; CR, LF and the other controls are not.
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\t') || c == 0x7f)
            return true;
    return false;
}

std::string LowerName(std::string_view line)
{
    // Takes the text up to the colon, so "Accept: x" gives "accept"; header names compare without
    // case.
    std::string name(line.substr(0, line.find(':')));
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// Splits the block into header lines, keeping the first line of each name. A line with a
// control character would smuggle a header of its own into the request: refuse the block.
plat::Result<HeaderList> MakeHeaderList(std::string_view block)
{
    HeaderList list;
    std::set<std::string> names;
    while (!block.empty()) {
        const std::size_t end = block.find("\r\n");
        const std::string_view line = block.substr(0, end);
        // Without a final "\r\n" the rest of the block is the last line.
        block.remove_prefix(end == std::string_view::npos ? block.size() : end + 2);
        // Blank lines, for example from a doubled "\r\n", are skipped.
        if (line.empty())
            continue;
        if (HasControlCharacter(line) || line.find(':') == std::string_view::npos)
            return plat::Result<HeaderList>::Failure("bad header line: " + std::string(line));
        // For "A: 1\r\na: 2\r\n" only "A: 1" is sent.
        if (!names.insert(LowerName(line)).second)
            continue;
        // curl_slist_append copies the string and returns the list head, or null with the old list
        // left intact.
        curl_slist* grown = curl_slist_append(list.get(), std::string(line).c_str());
        if (!grown)
            return plat::Result<HeaderList>::Failure("out of memory");
        (void)list.release();
        list.reset(grown);
    }
    return list;
}

plat::Result<UrlHandle> ParseUrl(const std::string& url)
{
    using Failure = plat::Result<UrlHandle>;
    UrlHandle parsed(curl_url());
    if (!parsed || HasControlCharacter(url) || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return Failure::Failure("cannot parse the address " + url);
    char* scheme = nullptr;
    char* host = nullptr;
    // Only http or https with a non-empty host pass. Scheme and host are freed whether or not the
    // check passes.
    const bool ok = curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK
                    && curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK
                    && (std::string_view(scheme) == "http" || std::string_view(scheme) == "https") && *host;
    curl_free(scheme);
    curl_free(host);
    if (!ok)
        return Failure::Failure("not an http address: " + url);
    return parsed;
}

// libcurl passes an item size of 1 for body data, so the third argument is the byte count.
std::size_t OnBody(char* data, std::size_t, std::size_t size, void* context)
{
    auto* transfer = static_cast<Transfer*>(context);
    // An unwanted body is accepted and discarded, so the transfer still completes.
    if (!transfer->keepBody)
        return size;
    // Returning less than was given ends the transfer: a longer body is not ours to hold.
    if (size > kBodyLimit - transfer->body.size())
        return 0;
    // The subtraction above cannot wrap, because the body never grows past kBodyLimit.
    transfer->body.append(data, size);
    return size;
}

int OnProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A nonzero return aborts the transfer. libcurl calls this during the transfer because
    // progress reporting is switched on below.
    return static_cast<Transfer*>(context)->stop.stop_requested() ? 1 : 0;
}

bool ConnectFailed(CURL* handle, CURLcode code)
{
    if (code == CURLE_COULDNT_CONNECT)
        return true;
    curl_off_t connected = 0;
    // A timeout with a connect time of zero means no connection was made, so it is treated like a
    // refused connection. A timeout after connecting is not retried.
    return code == CURLE_OPERATION_TIMEDOUT && curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connected) == CURLE_OK
           && connected == 0;
}

}  // namespace

plat::Result<HttpAnswer> HttpGet(const std::string& url, const std::string& headers, bool keepBody,
                                 const HttpOptions& options)
{
    using Failure = plat::Result<HttpAnswer>;
    InitCurlOnce();
    auto parsed = ParseUrl(url);
    if (!parsed)
        return Failure::Failure(parsed.Error());
    auto headerList = MakeHeaderList(headers);
    if (!headerList)
        return Failure::Failure(headerList.Error());
    EasyHandle handle(curl_easy_init());
    if (!handle)
        return Failure::Failure("cannot start a request");

    // Lives on the stack through every perform below, since both callbacks point at it.
    Transfer transfer {keepBody, {}, options.stop};
    CURL* h = handle.get();
    // The parsed URL and the header list are used by the handle and stay alive until this function
    // returns.
    curl_easy_setopt(h, CURLOPT_CURLU, parsed->get());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    // Stops libcurl from using signals for its timeouts, as the call may run off the main thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList->get());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options.transferTimeout.count()));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

    CURLcode code = curl_easy_perform(h);
    // With connectRetries 2 there are up to three attempts, each retry after connectBackoff, and
    // each reuses the same handle and options.
    for (int retry = 0; retry < options.connectRetries && ConnectFailed(h, code); ++retry) {
        // A stop during the pause ends the retries with the last result.
        if (!PauseFor(options.stop, options.connectBackoff))
            break;
        code = curl_easy_perform(h);
    }
    long status = 0;
    // status stays 0 when no answer header arrived. A body cut off by OnBody still leaves the
    // status set, so the shortened answer is returned.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // A stop request discards even an answer that was received.
    if (status == 0 || transfer.stop.stop_requested())
        return Failure::Failure(std::string("request failed: ") + curl_easy_strerror(code));
    return HttpAnswer {status, std::move(transfer.body)};
}

}  // namespace Common
