/*
 * Plays the engine side of the IPC inside the test process. The constructor publishes an
 * owner-only shared-memory address block, named from the login and host id, holding the queue name
 * and a fresh RSA public key. OnRegister deciphers the host's registration, connects to the host's
 * queue and keeps the session key that ciphers every later payload. OnPacket records each other
 * packet, runs any hook and answers waiting requests with the configured result byte and, for
 * adds, a queued or derived payload. The settings tables and the record list are shared with the
 * receiving threads under mutex_.
 */
#include "FakeEngine.h"

#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "engine/MessageTypes.h"
#include "ipc/IpcCodes.h"
#include "ipc/MsgPack.h"
#include "ipc/RandomString.h"
#include "ipc/ServerAddress.h"
#include "plat/sys/LittleEndian.h"
#include "plat/sys/UserIdentity.h"

namespace bip = boost::interprocess;
using Common::CMsgPack;
using namespace VornProto;

namespace enginetest {

struct FakeEngine::KeyPair {
    // Made with each fake engine; 1024 bits match the 128-byte key fields and the bit count
    // written into the address block.
    EVP_PKEY* key = EVP_RSA_gen(1024);
    ~KeyPair() { EVP_PKEY_free(key); }

    // Returns one key component as a big-endian number left-padded with zeros to exactly 128
    // bytes, the width of its field in the address block.
    std::vector<std::uint8_t> Field(const char* name) const
    {
        BIGNUM* number = nullptr;
        std::vector<std::uint8_t> bytes(128);
        EVP_PKEY_get_bn_param(key, name, &number);
        BN_bn2binpad(number, bytes.data(), static_cast<int>(bytes.size()));
        BN_free(number);
        return bytes;
    }

    // Deciphers a PKCS#1 v1.5 block with the private key and returns an empty string if any step
    // fails.
    std::string Decrypt(const std::vector<std::uint8_t>& block) const
    {
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
        std::string plain(128, '\0');
        std::size_t size = plain.size();
        const bool ok = EVP_PKEY_decrypt_init(context) > 0 &&
                        EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) > 0 &&
                        EVP_PKEY_decrypt(context, reinterpret_cast<unsigned char*>(plain.data()), &size,
                                         block.data(), block.size()) > 0;
        EVP_PKEY_CTX_free(context);
        // On success size holds the plaintext length the decrypt call wrote.
        plain.resize(ok ? size : 0);
        return plain;
    }
};

// Combines a fixed top bit, 20 bits of the process id and a 6-bit call counter. Example: pid 1000
// (0x3E8) shifted by 6 is 0xFA00, so the first call returns 0x1000FA01. The counter part repeats
// after 64 calls in one process.
std::uint32_t UniqueHostId()
{
    static std::atomic<std::uint32_t> counter {0};
    return 0x10000000u | (static_cast<std::uint32_t>(::getpid()) & 0xFFFFF) << 6 | (++counter & 0x3F);
}

FakeEngine::FakeEngine(std::uint32_t hostId)
    : blockName_(Common::ServerAddressName(plat::LoginName(), hostId)),
      key_(std::make_unique<KeyPair>()),
      processId_(::getpid())
{
    auto unit = Common::CMessageUnit::Create();
    if (!unit)
        throw std::runtime_error(unit.Error());
    unit_ = std::move(*unit);
    // Every known message type goes to OnPacket, which singles out registration itself.
    for (const auto& entry : kMessageTypes)
        unit_->SetHandler(entry.type, [this](std::shared_ptr<CMsgPack> packet) { OnPacket(packet); });

    bip::permissions ownerOnly(0600);
    // create_only makes construction throw if a block of this name still exists, such as one of
    // another live fake engine with the same host id.
    bip::shared_memory_object block(bip::create_only, blockName_.c_str(), bip::read_write, ownerOnly);
    block.truncate(static_cast<bip::offset_t>(Common::kServerAddressSize));
    bip::mapped_region region(block, bip::read_write);
    auto* bytes = static_cast<std::uint8_t*>(region.get_address());
    // The process id at offset 0 stays 0 until SetProcessId. The queue name is at 4, the bit count
    // at 36, and the modulus and exponent at 40 and 168, 128 bytes each.
    std::memset(bytes, 0, Common::kServerAddressSize);
    const std::string& queue = unit_->GetQueueName();
    std::memcpy(bytes + 4, queue.data(), queue.size());
    const std::uint32_t bits = 1024;
    std::memcpy(bytes + 36, &bits, 4);
    const auto modulus = key_->Field(OSSL_PKEY_PARAM_RSA_N);
    const auto exponent = key_->Field(OSSL_PKEY_PARAM_RSA_E);
    std::memcpy(bytes + 40, modulus.data(), 128);
    std::memcpy(bytes + 168, exponent.data(), 128);
}

FakeEngine::~FakeEngine()
{
    // A packet still being handled (a hook may take its time) uses the unit to the end.
    unit_->Shutdown();
    unit_.reset();
    // Removing the block lets a later fake engine with the same host id create it again.
    bip::shared_memory_object::remove(blockName_.c_str());
}

void FakeEngine::SetProcessId(int pid)
{
    // The id is kept for later registration answers and also stored little-endian in the first 4
    // bytes of the block.
    processId_ = pid;
    bip::shared_memory_object block(bip::open_only, blockName_.c_str(), bip::read_write);
    bip::mapped_region region(block, bip::read_write);
    plat::StoreLittle32(static_cast<std::uint8_t*>(region.get_address()), static_cast<std::uint32_t>(pid));
}

void FakeEngine::SetResult(std::uint8_t type, std::uint8_t result)
{
    std::lock_guard lock(mutex_);
    results_[type] = result;
}

void FakeEngine::RefuseRegistrations(int count)
{
    std::lock_guard lock(mutex_);
    refusals_ = count;
}

void FakeEngine::QueueAddAnswer(_MacroInfo info)
{
    _AddMacro_A answer;
    *answer.mutable_macro_info() = std::move(info);
    std::lock_guard lock(mutex_);
    addAnswers_.push_back(answer.SerializeAsString());
}

void FakeEngine::QueueRawAddAnswer(std::string payload)
{
    std::lock_guard lock(mutex_);
    // The prefix marks the payload for Answer, which strips it and sends the bytes unciphered; an
    // empty payload gives an answer with no payload.
    addAnswers_.push_back("raw:" + payload);
}

void FakeEngine::BeforeAnswer(std::uint8_t type, std::function<void()> hook)
{
    std::lock_guard lock(mutex_);
    // One hook per type; a later call replaces the earlier one.
    hooks_[type] = std::move(hook);
}

int FakeEngine::RequestHost(std::uint8_t type, const google::protobuf::Message& request, CMsgPack& answer)
{
    CMsgPack packet(type);
    // Uses the host queue and session key learned at registration, so it only reaches a host after
    // OnRegister; a failed serialization returns IPC_ERR_SEND without sending.
    if (!packet.SerializeTo(request, sessionKey_))
        return Common::IPC_ERR_SEND;
    return unit_->Request(host_, packet, answer, kRequestTimeoutMs);
}

std::vector<ReceivedPacket> FakeEngine::Received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<std::uint8_t> FakeEngine::ReceivedTypes() const
{
    std::vector<std::uint8_t> types;
    for (const auto& packet : Received())
        types.push_back(packet.type);
    return types;
}

bool FakeEngine::WaitForPackets(std::size_t count) const
{
    std::unique_lock lock(mutex_);
    // The predicate is checked before waiting, so packets already received count and spurious
    // wakeups don't end the wait early.
    return arrived_.wait_for(lock, std::chrono::seconds(3), [&] { return received_.size() >= count; });
}

void FakeEngine::OnPacket(const std::shared_ptr<CMsgPack>& packet)
{
    // Registration never enters received_, so Received() starts with the first packet after it;
    // its hook runs before the deciphering.
    if (packet->header.type == MT_REGISTER) {
        if (const auto hook = HookFor(MT_REGISTER))
            hook();
        OnRegister(*packet);
        return;
    }
    ReceivedPacket received;
    received.type = packet->header.type;
    received.flags = packet->header.flags;
    received.payloadSize = packet->GetPayload().size();
    const MessageType* entry = FindMessageType(received.type);
    // Only types with a table entry and a non-empty payload get a body; a payload that fails to
    // decipher or parse leaves body null.
    if (received.payloadSize > 0 && entry) {
        std::shared_ptr<google::protobuf::Message> body = NewMessage(entry->request);
        // Parsed from a copy so the packet later handed to Answer is left as it arrived.
        CMsgPack copy = *packet;
        if (body && copy.ParseFrom(*body, sessionKey_))
            received.body = body;
    }
    std::uint8_t result = 0;
    std::string addAnswer;
    {
        std::lock_guard lock(mutex_);
        received_.push_back(received);
        // operator[] yields 0 for a type with no result set.
        result = results_[received.type];
        if (received.type == MT_ADD_MACRO) {
            // Queued answers are used oldest first. Without one, the macro_id is the file's last
            // path component: /tmp/talven-1/Mac1.tmp gives Mac1.tmp, and a name without a slash is
            // used whole, since npos + 1 is 0.
            if (!addAnswers_.empty()) {
                addAnswer = addAnswers_.front();
                addAnswers_.erase(addAnswers_.begin());
            } else if (received.body) {
                _AddMacro_A answer;
                const std::string& file = received.As<_AddMacro_R>().macro_run_data().file_name();
                answer.mutable_macro_info()->set_macro_id(file.substr(file.find_last_of('/') + 1));
                addAnswer = answer.SerializeAsString();
            }
        }
    }
    // Notified after the lock is released, so a waiter can take the mutex at once.
    arrived_.notify_all();
    // Runs after the packet is recorded and before any answer, on the receiving thread, so a
    // request the hook makes reaches the host while it still waits for this answer.
    if (const auto hook = HookFor(received.type))
        hook();
    // Posted packets, without the wait flag, are recorded but never answered.
    if ((packet->header.flags & Common::PACK_FLAG_WAIT) == 0)
        return;
    Answer(*packet, result, addAnswer.empty() ? nullptr : &addAnswer);
}

std::function<void()> FakeEngine::HookFor(std::uint8_t type) const
{
    std::lock_guard lock(mutex_);
    const auto found = hooks_.find(type);
    return found != hooks_.end() ? found->second : std::function<void()>();
}

void FakeEngine::OnRegister(const CMsgPack& packet)
{
    _Register_R request;
    // RSA blinding leaves random state with the deciphering thread until it ends; the
    // queue's receiving threads are detached and may outlive the test, so a joined thread
    // deciphers.
    std::string plain;
    std::thread([&] { plain = key_->Decrypt(packet.GetPayload()); }).join();
    // An unreadable registration gets no answer at all.
    if (!request.ParseFromString(plain))
        return;
    // The host's queue name and session key come from the deciphered request; every later answer
    // and RequestHost goes to host_ and is ciphered with this key.
    host_ = unit_->Connect(request.msg_name());
    sessionKey_ = request.private_key();
    std::uint8_t result = 0;
    {
        std::lock_guard lock(mutex_);
        // Each refusal uses up one of the count set by RefuseRegistrations.
        if (refusals_ > 0) {
            --refusals_;
            result = 1;
        }
    }
    CMsgPack answer;
    answer.CopyHeader(packet);
    answer.header.result = result;
    _Register_A registered;
    // source_id is derived from host_; the process id is the test process unless SetProcessId
    // changed it.
    registered.set_source_id(0x5000 + host_ % 100);
    registered.set_process_id(static_cast<std::uint32_t>(processId_));
    // A refused registration goes out with result 1 and no ciphered body; a failed serialization
    // sends nothing.
    if (result == 0 && !answer.SerializeTo(registered, sessionKey_))
        return;
    [[maybe_unused]] int code = unit_->Answer(host_, answer);
}

void FakeEngine::Answer(const CMsgPack& request, std::uint8_t result, const std::string* payload)
{
    CMsgPack answer;
    answer.CopyHeader(request);
    answer.header.result = result;
    // Starts with no payload, so a call without a payload string sends none.
    answer.SetPayload(nullptr);
    // rfind from position 0 only tests for the prefix.
    if (payload && payload->rfind("raw:", 0) == 0) {
        answer.SetPayload(reinterpret_cast<const std::uint8_t*>(payload->data() + 4), payload->size() - 4);
    } else if (payload) {
        // Any other payload is a serialized _AddMacro_A, parsed again so it can be ciphered with
        // the session key.
        _AddMacro_A message;
        message.ParseFromString(*payload);
        if (!answer.SerializeTo(message, sessionKey_))
            return;
    }
    [[maybe_unused]] int code = unit_->Answer(host_, answer);
}

}  // namespace enginetest
