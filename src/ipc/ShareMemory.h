#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Common {

// A named shared-memory block opened and mapped read-only.
class CShareMemory {
public:
    CShareMemory();
    CShareMemory(const CShareMemory&) = delete;
    CShareMemory& operator=(const CShareMemory&) = delete;
    ~CShareMemory();

    // Opens the existing block `name`; blocks of other users are refused. Failures are
    // written to the log.
    [[nodiscard]] bool Open(const std::string& name);
    // Maps the whole block.
    [[nodiscard]] bool Map();
    const std::uint8_t* Data() const;
    std::size_t Size() const;

private:
    struct Objects;
    std::string name_;
    std::unique_ptr<Objects> objects_;
};

}  // namespace Common
