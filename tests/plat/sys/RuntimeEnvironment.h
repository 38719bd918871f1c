#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/ScratchFolder.h"

namespace test {

// Environment settings for the life of the object; the old values come back after it.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment()
    {
        for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved)
            Apply(saved->first, saved->second);
    }

    // No value removes the setting.
    void Set(const std::string& name, const std::optional<std::string>& value)
    {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        Apply(name, value);
    }

private:
    static void Apply(const std::string& name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Points XDG_RUNTIME_DIR at a scratch folder for the life of the object, so that named
// locks of one test never meet those of another.
class PrivateRuntime {
public:
    PrivateRuntime() : folder_(scratch_.Folder("runtime")) { environment_.Set("XDG_RUNTIME_DIR", folder_); }

    const ScratchFolder& Scratch() const { return scratch_; }
    const std::string& Folder() const { return folder_; }

private:
    ScratchFolder scratch_;
    std::string folder_;
    ScopedEnvironment environment_;
};

}  // namespace test
