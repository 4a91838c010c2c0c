// The "Automatic profiles" dialog: the switch, the rules (program -> on-board profile) and what happens when
// no rule matches. Every change is written at once through the host's store. Main window's thread only.
#pragma once

#include <windows.h>

#include <string>

#include "profiles/auto_profile_store.h"
#include "skin/user_dialogs_win.h"

namespace kv {

// What the dialog needs from whoever keeps the rules.
class AutoProfilesDialogHost {
public:
    virtual ~AutoProfilesDialogHost() = default;
    [[nodiscard]] virtual AutoProfileStore& Rules() = 0;
    // The rules or the switch changed: watching and the program in front follow.
    virtual void RulesChanged() = 0;
    // The name of on-board profile 0..2 as the user sees it.
    [[nodiscard]] virtual std::wstring ProfileDisplayName(int profile) = 0;
};

// Runs the dialog modally over the owner.
void RunAutoProfilesDialog(HWND owner, AutoProfilesDialogHost& host, UserDialogs& dialogs = SystemDialogs());

// The executables of the programs that have a visible top-level window now (not this program's), each once.
[[nodiscard]] std::vector<std::wstring> ProgramsWithWindows();

}  // namespace kv
