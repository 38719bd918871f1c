#pragma once

#include <mutex>
#include <string>

#include "MacroScript.h"

namespace Morvane {

// The user's saved values of the macros' user variables: one INI file per user (under the
// application-data folder), one section per macro id, one key per variable.
class CUserVarStore {
public:
    explicit CUserVarStore(std::string path) : path_(std::move(path)) {}
    // "<application-data folder>Talven/MorvaneVars.ini"
    static std::string DefaultPath();
    const std::string& Path() const { return path_; }

    // The declared defaults with the saved values laid over them.
    VarValues Load(const std::string& macroId, const std::vector<UserVar>& declared) const;
    // False when the file cannot be written or a value cannot be kept in it. Saves of
    // several hosts at once follow one another, so that none is lost.
    bool Save(const std::string& macroId, const VarValues& values) const;

private:
    std::string path_;
    mutable std::mutex saving_;
};

}  // namespace Morvane
