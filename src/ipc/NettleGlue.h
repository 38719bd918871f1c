#pragma once

#include <gmp.h>

#include <cstddef>
#include <cstdint>

namespace Common {

// Where Nettle's RSA asks for random bytes: the kernel's generator. Nettle's callback has no
// way to fail, so a failure is remembered here and the caller throws the result away.
struct CNettleRandom {
    bool failed = false;

    static void Fill(void* self, std::size_t length, std::uint8_t* out);
};

// A GMP integer that frees itself.
class CBigNumber {
public:
    CBigNumber() { mpz_init(value_); }
    ~CBigNumber() { mpz_clear(value_); }
    CBigNumber(const CBigNumber&) = delete;
    CBigNumber& operator=(const CBigNumber&) = delete;

    mpz_ptr get() { return value_; }
    mpz_srcptr get() const { return value_; }

private:
    mpz_t value_;
};

}  // namespace Common
