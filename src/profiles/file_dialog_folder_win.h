// Where the import and export file dialogs open: in the folder a profile file was last chosen in, kept in
// the per-user settings, or in the user's Documents folder the first time (and once that folder is gone);
// never where the system would pick (the program's own folder). Main window's thread only.
#pragma once

#include <string>

namespace kv {

// The per-user setting that holds the folder ("PROFILES" "FileFolder").
inline constexpr wchar_t kFileFolderSection[] = L"PROFILES";
inline constexpr wchar_t kFileFolderEntry[] = L"FileFolder";

[[nodiscard]] std::wstring FileDialogStartFolder();
// Keeps the folder of the file the user chose (nothing for an empty path: the dialog was cancelled).
void RememberFileDialogFolder(const std::wstring& chosenFile);

}  // namespace kv
