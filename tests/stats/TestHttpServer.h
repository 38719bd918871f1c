#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test {

// One request as the server received it.
struct RecordedRequest {
    std::string method;
    std::string target;  // path and query
    std::vector<std::pair<std::string, std::string>> headers;

    // The value of the first header of that name (any case); empty when absent.
    std::string Header(const std::string& name) const;
    int HeaderCount(const std::string& name) const;
    std::string Path() const { return target.substr(0, target.find('?')); }
    // The value of one query parameter; empty when absent.
    std::string Query(const std::string& name) const;
};

// A tiny HTTP/1.1 server on 127.0.0.1 and a free port, answering one request per
// connection from a table of path answers and recording every request.
class TestHttpServer {
public:
    static constexpr int kNeverAnswer = 0;

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // "http://127.0.0.1:<port>"
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Answers requests for `path` with the status and body (404 with an empty body otherwise);
    // with kNeverAnswer the connection stays open and silent until the server stops.
    void Answer(const std::string& path, int status, std::string body);
    std::vector<RecordedRequest> Requests();
    // Waits until at least `count` requests arrived; false when the time ran out first.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20));

private:
    void Serve(std::stop_token stop);
    void HandleConnection(int fd, std::stop_token stop);

    int listener_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::map<std::string, std::pair<int, std::string>> answers_;
    std::vector<RecordedRequest> requests_;
    std::jthread thread_;
};

// An address on 127.0.0.1 where nobody listens.
std::string DeadAddress();

}  // namespace test
