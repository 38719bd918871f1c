#include "UserVarStore.h"

#include "plat/sys/Folders.h"
#include "plat/sys/Profile.h"

namespace Morvane {

std::string CUserVarStore::DefaultPath()
{
    return plat::AppDataFolder() + "Talven/MorvaneVars.ini";
}

VarValues CUserVarStore::Load(const std::string& macroId, const std::vector<UserVar>& declared) const
{
    const plat::Profile profile(path_);
    VarValues values;
    for (const UserVar& var : declared)
        values[var.name] = profile.GetString(macroId, var.name, var.value, 4096);
    return values;
}

bool CUserVarStore::Save(const std::string& macroId, const VarValues& values) const
{
    const std::size_t slash = path_.rfind('/');
    if (slash != std::string::npos && !plat::CreateFolders(path_.substr(0, slash + 1)))
        return false;
    std::lock_guard lock(saving_);
    const plat::Profile profile(path_);
    bool saved = true;
    for (const auto& [name, value] : values)
        saved = profile.WriteString(macroId, name, value) && saved;
    return saved;
}

}  // namespace Morvane
