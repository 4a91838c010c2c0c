// Runs on the main window's thread.
#include "skin/user_dialogs_win.h"

#include <commdlg.h>

#include <algorithm>

#include "skin/language.h"
#include "skin/skin_message_box_win.h"

namespace kv {

namespace {

class SystemUserDialogs final : public UserDialogs {
public:
    // MB_DEFBUTTON2 makes No the default, so Enter at the opening answers No; any answer other
    // than IDYES gives false.
    bool AskYesNo(HWND owner, const std::wstring& text) override {
        return skin::SkinMessageBox(owner, text, Text("MAIN_CAPTION"),
                           MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES;
    }
    void Tell(HWND owner, const std::wstring& text) override {
        (void)skin::SkinMessageBox(owner, text, Text("MAIN_CAPTION"), MB_OK);
    }
    FileChoice ChooseFile(HWND owner, const FileDialogRequest& request) override {
        // "Description\0pattern\0...\0\0"
        std::wstring filter;
        // Each filter adds its description and pattern, each ended by a NUL; the NUL pushed after
        // the loop ends the whole list.
        for (const FileFilter& f : request.filters) {
            filter += f.description;
            filter.push_back(L'\0');
            filter += f.pattern;
            filter.push_back(L'\0');
        }
        filter.push_back(L'\0');
        std::vector<wchar_t> file(32768, L'\0');
        // The proposed name is cut to leave at least one NUL at the end of the 32768-character
        // buffer the dialog writes into.
        request.fileName.copy(file.data(), std::min<std::size_t>(request.fileName.size(), file.size() - 1));
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = filter.c_str();
        // The dialog counts filters from 1, so 1 preselects the first.
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file.data();
        ofn.nMaxFile = static_cast<DWORD>(file.size());
        ofn.lpstrInitialDir = request.folder.empty() ? nullptr : request.folder.c_str();
        ofn.lpstrDefExt = request.defaultExtension.empty() ? nullptr : request.defaultExtension.c_str();
        ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                    (request.save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
        const BOOL ok = request.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
        FileChoice choice;
        // Cancel or failure returns an empty path.
        if (!ok) return choice;
        choice.path = file.data();
        // Back to counting from 0: a reported 2 gives 1; a 0 stays 0.
        choice.filterIndex = ofn.nFilterIndex > 0 ? static_cast<int>(ofn.nFilterIndex) - 1 : 0;
        return choice;
    }
};

}  // namespace

int UserDialogs::AskYesNoCancel(HWND owner, const std::wstring& text) {
    const int answer = skin::SkinMessageBox(owner, text, Text("MAIN_CAPTION"), MB_YESNOCANCEL | MB_ICONQUESTION);
    // Any other answer, such as from closing the box, is reported as IDCANCEL.
    return answer == IDYES || answer == IDNO ? answer : IDCANCEL;
}

UserDialogs& SystemDialogs() {
    static SystemUserDialogs dialogs;
    return dialogs;
}

std::wstring Text(const char* key) { return LookupText(key, GetLanguageIndex()); }

std::wstring TextWith(const char* key, const std::wstring& argument) {
    std::wstring text = Text(key);
    const std::size_t at = text.find(L"%s");
    // Only the first "%s" is replaced; without one the text is returned unchanged.
    if (at != std::wstring::npos) text.replace(at, 2, argument);
    return text;
}

}  // namespace kv
