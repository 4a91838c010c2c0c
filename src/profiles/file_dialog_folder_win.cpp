/*
 * Picks the folder the import and export file dialogs open in, and remembers a new one. The saved
 * folder is used only while it still exists as a folder; otherwise the Documents folder is used,
 * or an empty string when even that cannot be found. RememberFileDialogFolder writes the same
 * per-user entry that FileDialogStartFolder reads.
 */
#include "profiles/file_dialog_folder_win.h"

#include <windows.h>
#include <shlobj.h>

#include "core/environment_win.h"

namespace kv {
namespace {

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring DocumentsFolder() {
    wchar_t folder[MAX_PATH] = {};
    // CSIDL_PERSONAL is the Documents folder, and FALSE means it is not created when missing; if
    // the lookup fails, an empty string is returned.
    if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_PERSONAL, FALSE)) return {};
    return folder;
}

}  // namespace

std::wstring FileDialogStartFolder() {
    const std::wstring last = GetProfileString(kFileFolderSection, kFileFolderEntry, L"");
    if (!last.empty() && IsFolder(last)) return last;
    return DocumentsFolder();
}

void RememberFileDialogFolder(const std::wstring& chosenFile) {
    // Either kind of slash ends the folder part; a bare file name with no slash at all is not
    // remembered.
    const std::wstring::size_type cut = chosenFile.find_last_of(L"\\/");
    if (cut == std::wstring::npos) return;
    // "C:\file.kvp" keeps "C:\", not the drive-relative "C:".
    const std::wstring folder = chosenFile.substr(0, cut == 2 && chosenFile[1] == L':' ? cut + 1 : cut);
    (void)WriteProfileString(kFileFolderSection, kFileFolderEntry, folder);
}

}  // namespace kv
