#include "RoundTrip.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>

namespace bench {

using Common::CMessageUnitClient;
using Common::CMsgPack;

const std::string& Self()
{
    static const std::string path = std::filesystem::canonical("/proc/self/exe").string();
    return path;
}

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * (values.size() - 1))];
}

int BarePeer(const char* in, const char* out)
{
    bip::message_queue requests(bip::open_only, in);
    bip::message_queue answers(bip::open_only, out);
    std::vector<char> buffer(Common::kQueueMessageSize);
    for (;;) {
        std::size_t size = 0;
        unsigned int priority = 0;
        requests.receive(buffer.data(), buffer.size(), size, priority);
        if (size == 0)
            return 0;
        // A full slot is part of a stream: only its last (shorter) message is answered.
        if (size < Common::kQueueMessageSize)
            answers.send(buffer.data(), size, 0);
    }
}

int UnitPeer(const char* own, const char* client)
{
    auto unit = Common::CMessageUnit::Create<CMessageUnitClient>(own);
    if (!unit || !(*unit)->ConnectServer(client))
        return 1;
    CMessageUnitClient& peer = **unit;
    peer.SetHandler(kEcho, [&peer](std::shared_ptr<CMsgPack> request) {
        CMsgPack answer;
        answer.CopyHeader(*request);
        answer.SetPayload(request->SharedPayload());
        [[maybe_unused]] int code = peer.AnswerServer(answer);
    });
    peer.SetHandler(kSink, [&peer](std::shared_ptr<CMsgPack> request) {
        CMsgPack answer;
        answer.CopyHeader(*request);
        [[maybe_unused]] int code = peer.AnswerServer(answer);
    });
    CMsgPack ready(kReady);
    if (peer.SendServer(ready) != Common::IPC_OK)
        return 1;
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

bool RunPeer(int argc, char** argv, int& status)
{
    if (argc == 4 && std::strcmp(argv[1], "bare-peer") == 0) {
        status = BarePeer(argv[2], argv[3]);
        return true;
    }
    if (argc == 4 && std::strcmp(argv[1], "unit-peer") == 0) {
        status = UnitPeer(argv[2], argv[3]);
        return true;
    }
    return false;
}

}  // namespace bench
