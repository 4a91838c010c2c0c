// Key and macro edits that wait to be applied, when something happens around them: the keyboard is attached
// again (a USB reset, a resume, a replugged cable), the program ends, the session ends, the program starts
// again. They are never replaced or dropped without the user's word. Main window's thread only.
#pragma once

#include <windows.h>

#include <string>

#include "device/keyboard.h"
#include "skin/user_dialogs_win.h"

namespace kv {

// What the attach needs from the window: its unapplied-edits state, and a notice over the
// notification-area icon.
class WaitingEditsHost {
public:
    virtual ~WaitingEditsHost() = default;
    [[nodiscard]] virtual bool IsDirty() const = 0;
    virtual void SetDirty(bool dirty) = 0;
    virtual void ShowNotice(const std::wstring& text) = 0;
    // The keyboard the program talks to.
    [[nodiscard]] virtual Keyboard& TheKeyboard() = 0;
};

// At an attach (MSG_PROFILE): true when edits wait, the window's own or those kept from the last run, and
// the keyboard's key tables and macros must not replace them; kept edits become the working data and the
// window's (host.SetDirty(true)). The user is told once, by a balloon over the notification-area icon, until
// the edits are applied or dropped.
[[nodiscard]] bool KeepWaitingEditsOnAttach(WaitingEditsHost& host);

// The program or the session ends with edits waiting: they are kept in the working file for the next start.
void KeepEditsForNextStart();

// The edits were applied or dropped: nothing is kept any more, and edits that wait later are told of again.
void EditsSettled();

// The user exits with edits waiting: Apply (IDYES), drop them (IDNO) or stay (IDCANCEL).
[[nodiscard]] int AskBeforeExit(HWND owner, UserDialogs& dialogs = SystemDialogs());

}  // namespace kv
