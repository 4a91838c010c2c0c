// First-run seeding of the user folder U from the program's paths: the one seeding of the profile settings
// (EnsureUserFolder) on U and the template for profile number 3.
#pragma once

#include <array>
#include <string>

#include "core/program_paths.h"
#include "profiles/profile_settings.h"

namespace kv {

enum class SeedResult {
    AlreadyThere,  // U existed: nothing copied
    Seeded,        // U created and each missing profile file given the template
    Unknown,       // whether U exists could not be told, or U could not be made: nothing touched
};

// The names of the ten colour sets in the language of the first start; an empty one keeps the template's.
using ColourSetNames = std::array<std::u16string, kColorSetCount>;

// Failures to create the folder or a copy are not reported: they show up where the files are used. When the
// folder was made now, each profile file's colour sets take the names given; files that were there before
// are never changed.
SeedResult SeedUserFolder(const UserPaths& user, const ProgramPaths& program, const ColourSetNames& names = {});

}  // namespace kv
