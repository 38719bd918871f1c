/*
 * Renames the user-variable file within its folder. The name comes from the argument, else from
 * the one remembered in the name store's section, else from random letters, and the choice is
 * written back to the store. IsPlainFileName keeps any name with a folder part from being used.
 */
#include "app/UserVarRelocation.h"

#include <random>

#include "plat/sys/FileAttributes.h"
#include "plat/sys/Profile.h"

namespace {

constexpr const char* kNameStoreSection = "Rename";

bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

}  // namespace

std::string RandomFileName(const std::string& oldName)
{
    // One generator per thread, seeded once, so repeated calls continue one sequence instead of
    // reseeding.
    static thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> letter('a', 'z');
    // generator() % 5 gives 0 to 4, so 3 to 7 letters.
    const int count = 3 + static_cast<int>(generator() % 5);
    std::string name;
    for (int i = 0; i < count; ++i)
        name += static_cast<char>(letter(generator));
    const auto dot = oldName.rfind('.');
    if (dot != std::string::npos)
        name += oldName.substr(dot);
    return name;
}

std::string RelocateUserVarFile(const std::string& folder, const std::string& oldName,
                                const std::string& newName, const std::string& nameStorePath)
{
    const std::string source = folder + oldName;
    const plat::Profile nameStore(nameStorePath);
    std::string targetName = newName;
    if (targetName.empty()) {
        targetName = nameStore.GetString(kNameStoreSection, oldName, "");
        if (!IsPlainFileName(targetName))
            targetName = RandomFileName(oldName);
    }
    if (!IsPlainFileName(targetName))
        return source;
    // The store is written only when it does not already hold this exact name, and never when no
    // store path was given.
    if (!nameStorePath.empty() && nameStore.GetString(kNameStoreSection, oldName, "") != targetName)
        (void)nameStore.WriteString(kNameStoreSection, oldName, targetName);

    const std::string target = folder + targetName;
    if (target == source)
        return source;
    // Copy first and delete after, so that a failed copy loses nothing.
    if (plat::FileExists(source) && plat::CopyFile(source, target))
        plat::DeleteFile(source);
    return target;
}
