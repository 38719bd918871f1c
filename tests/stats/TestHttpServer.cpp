/*
 * A loopback HTTP server for tests: one jthread accepts connections one at a time, reads each
 * request head, records the parsed request and answers from a table keyed by path. mutex_ guards
 * the table and the record, which are shared with the test thread; arrived_ is notified after each
 * request is recorded. The thread checks its stop token every 20 ms, and so do connections held
 * open by kNeverAnswer, so the destructor can always join.
 */
#include "stats/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace test {
namespace {

// Reading stops at 64 KiB even if no blank line has come.
constexpr std::size_t kHeadLimit = 64 * 1024;

std::string Lower(std::string text)
{
    // The cast to unsigned char keeps std::tolower defined for bytes above 0x7F.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A socket bound to 127.0.0.1 on a free port; returns the descriptor and fills `port`.
int BindLoopback(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket");
    sockaddr_in address {};
    address.sin_family = AF_INET;
    // The port stays zero, so bind picks a free one and getsockname reads it back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        throw std::runtime_error("bind");
    }
    port = ntohs(address.sin_port);
    return fd;
}

bool SendAll(int fd, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        // With MSG_NOSIGNAL, a peer that already closed yields an error instead of SIGPIPE ending
        // the test process.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Splits the request line on its first two spaces, so "GET /h.js?x HTTP/1.1" gives method "GET"
// and target "/h.js?x". Lines without a colon, such as the final empty line, are skipped, and
// spaces after the colon are trimmed.
RecordedRequest Parse(const std::string& head)
{
    RecordedRequest request;
    std::size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const std::size_t space1 = first.find(' ');
    const std::size_t space2 = first.find(' ', space1 + 1);
    request.method = first.substr(0, space1);
    request.target = first.substr(space1 + 1, space2 - space1 - 1);
    while (lineEnd != std::string::npos) {
        const std::size_t begin = lineEnd + 2;
        lineEnd = head.find("\r\n", begin);
        const std::string line = head.substr(begin, lineEnd == std::string::npos ? std::string::npos : lineEnd - begin);
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::size_t value = line.find_first_not_of(' ', colon + 1);
        request.headers.emplace_back(line.substr(0, colon), value == std::string::npos ? "" : line.substr(value));
    }
    return request;
}

}  // namespace

std::string RecordedRequest::Header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (Lower(key) == Lower(name))
            return value;
    return {};
}

int RecordedRequest::HeaderCount(const std::string& name) const
{
    return static_cast<int>(std::count_if(headers.begin(), headers.end(),
                                          [&](const auto& header) { return Lower(header.first) == Lower(name); }));
}

std::string RecordedRequest::Query(const std::string& name) const
{
    const std::size_t question = target.find('?');
    if (question == std::string::npos)
        return {};
    // Wrapping the query in "&" makes the first and last parameters match one pattern; for
    // "/a?si=7&b=2" the query becomes "&si=7&b=2&", the match sits at 0, begin is 4 and the result
    // is "7".
    const std::string query = "&" + target.substr(question + 1) + "&";
    const std::size_t at = query.find("&" + name + "=");
    if (at == std::string::npos)
        return {};
    const std::size_t begin = at + name.size() + 2;
    return query.substr(begin, query.find('&', begin) - begin);
}

TestHttpServer::TestHttpServer()
{
    // The socket is bound and listening before the thread starts, so Address() is usable as soon
    // as the constructor returns.
    listener_ = BindLoopback(port_);
    if (::listen(listener_, 16) != 0)
        throw std::runtime_error("listen");
    thread_ = std::jthread([this](std::stop_token stop) { Serve(stop); });
}

TestHttpServer::~TestHttpServer()
{
    thread_.request_stop();
    // Joining first means Serve never polls or accepts on a closed descriptor.
    thread_.join();  // before the listener closes
    ::close(listener_);
}

void TestHttpServer::Answer(const std::string& path, int status, std::string body)
{
    std::lock_guard lock(mutex_);
    answers_[path] = {status, std::move(body)};
}

std::vector<RecordedRequest> TestHttpServer::Requests()
{
    std::lock_guard lock(mutex_);
    return requests_;
}

bool TestHttpServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // The predicate is checked before waiting, so requests that already arrived return true at
    // once.
    return arrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void TestHttpServer::Serve(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        pollfd entry {listener_, POLLIN, 0};
        // The 20 ms timeout bounds how long a stop request goes unnoticed.
        if (::poll(&entry, 1, 20) <= 0)
            continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // One connection at a time: a connection held by kNeverAnswer blocks every later one until
        // stop.
        HandleConnection(fd, stop);
        ::close(fd);
    }
}

void TestHttpServer::HandleConnection(int fd, std::stop_token stop)
{
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kHeadLimit) {
        pollfd entry {fd, POLLIN, 0};
        // A client silent for 2 seconds is dropped without being recorded.
        if (::poll(&entry, 1, 2000) <= 0)
            return;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    RecordedRequest request = Parse(head);
    std::pair<int, std::string> answer {404, ""};
    {
        std::lock_guard lock(mutex_);
        // The lookup uses the path without the query; a miss keeps the 404 with an empty body.
        if (const auto found = answers_.find(request.Path()); found != answers_.end())
            answer = found->second;
        // The request is recorded before any answer is sent, so WaitForRequests can return before
        // the client has its response.
        requests_.push_back(std::move(request));
    }
    arrived_.notify_all();
    if (answer.first == kNeverAnswer) {
        // Holds the connection open without answering until the server stops.
        while (!stop.stop_requested())
            ::poll(nullptr, 0, 20);
        return;
    }
    // "Connection: close" and the Content-Length tell the client that each connection carries one
    // exchange.
    SendAll(fd, "HTTP/1.1 " + std::to_string(answer.first) + " Answer\r\nContent-Length: "
                    + std::to_string(answer.second.size()) + "\r\nConnection: close\r\n\r\n" + answer.second);
}

std::string DeadAddress()
{
    int port = 0;
    ::close(BindLoopback(port));
    return "http://127.0.0.1:" + std::to_string(port);
}

}  // namespace test
