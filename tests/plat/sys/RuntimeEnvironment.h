#pragma once

#include <cstdlib>
#include <string>

#include "support/ScratchFolder.h"

namespace test {

// Points XDG_RUNTIME_DIR at a scratch folder for the life of the object, so that named
// locks of one test never meet those of another.
class PrivateRuntime {
public:
    PrivateRuntime() : folder_(scratch_.Folder("runtime"))
    {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            old_ = old;
        ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }
    ~PrivateRuntime()
    {
        if (old_.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    }
    PrivateRuntime(const PrivateRuntime&) = delete;
    PrivateRuntime& operator=(const PrivateRuntime&) = delete;

    const ScratchFolder& Scratch() const { return scratch_; }
    const std::string& Folder() const { return folder_; }

private:
    ScratchFolder scratch_;
    std::string folder_;
    std::string old_;
};

}  // namespace test
