#pragma once

#include "plat/sys/Language.h"

namespace test {

// The program's texts in `language` for the life of the object; the locale decides again
// after it.
class PinnedLanguage {
public:
    explicit PinnedLanguage(plat::res::Language language) { plat::res::PinLanguage(language); }
    ~PinnedLanguage() { plat::res::UnpinLanguage(); }
    PinnedLanguage(const PinnedLanguage&) = delete;
    PinnedLanguage& operator=(const PinnedLanguage&) = delete;
};

}  // namespace test
