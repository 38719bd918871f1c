#include "plat/sys/MachineId.h"

#include <string>

#include "plat/sys/File.h"

namespace plat {
namespace {

// The machine id is 32 hexadecimal digits and a line feed; read a little more to be sure.
constexpr std::size_t kIdLimit = 64;

std::string ReadId(const char* path)
{
    auto file = File::OpenRead(path);
    if (!file)
        return {};
    std::string text(kIdLimit, '\0');
    const std::int64_t got = file->ReadFull(text.data(), text.size());
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// FNV-1a: small and stable; the key keeps our value unrelated to other programs' hashes.
std::uint32_t Hash(const std::string& text)
{
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

std::uint32_t MachineId()
{
    std::string id = ReadId("/etc/machine-id");
    if (id.empty())
        id = ReadId("/var/lib/dbus/machine-id");
    return id.empty() ? 0 : Hash("talven-usage:" + id);
}

}  // namespace plat
