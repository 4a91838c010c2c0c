#include "profiles/user_folder_seed.h"

#include <filesystem>

#include "profiles/profile_settings.h"

namespace kv {
namespace {

// Paths are kept in Windows form; the native build reads the backslashes as folder separators.
std::filesystem::path OnDisk(std::wstring p) {
#ifndef _WIN32
    for (auto& c : p)
        if (c == L'\\') c = L'/';
#endif
    return std::filesystem::path(p);
}

}  // namespace

SeedResult SeedUserFolder(const UserPaths& user, const ProgramPaths& program, const ColourSetNames& names) {
    if (user.folder.empty()) return SeedResult::Unknown;
    switch (EnsureUserFolder(OnDisk(user.folder), OnDisk(ProfileSettingsPath(program.templatePrefix, 3)))) {
        case UserFolderState::Existed: return SeedResult::AlreadyThere;
        case UserFolderState::Seeded: {
            ProfileSettings settings(PlatformSettingsStore(), OnDisk(user.folder));
            for (int p = 0; p < 3; ++p)
                for (int s = 0; s < kColorSetCount; ++s)
                {
                    // A name the copy already holds is not written again: the copy stays the template's bytes.
                    const std::u16string& name = names[static_cast<std::size_t>(s)];
                    if (!name.empty() && settings.ReadSetName(p, s) != name) settings.WriteSetName(p, s, name);
                }
            return SeedResult::Seeded;
        }
        case UserFolderState::Unknown: break;
    }
    return SeedResult::Unknown;
}

}  // namespace kv
