// The file dialogs' side of profile data files: the filters export, import and backup offer, and the
// extension a name chosen without one gets.
#pragma once

#include <string>
#include <vector>

#include "skin/user_dialogs_win.h"

namespace kv {

// The profile data filters of export, import and backup: the profile data file, its JSON form, any file.
[[nodiscard]] std::vector<FileFilter> ProfileFileFilters();
// A chosen name without an extension gets the one of the filter chosen (".json" for the JSON filter,
// ".kvp" otherwise).
[[nodiscard]] std::wstring WithProfileExtension(const FileChoice& choice);

}  // namespace kv
