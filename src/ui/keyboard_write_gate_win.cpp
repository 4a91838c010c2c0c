// Runs on the main window's thread.
#include "ui/keyboard_write_gate_win.h"

#include <string>

#include "device/keyboard_data_link.h"
#include "data/profile_data.h"
#include "profiles/keyboard_write_gate.h"
#include "ui/device_link_win.h"
#include "ui/ui_text_win.h"
#include "skin/skin_message_box_win.h"

namespace kv {

// The default button is No, so Enter keeps the unread keyboard; only Yes returns true.
bool AskReplaceUnreadKeyboard(HWND owner) {
    const int answer = skin::SkinMessageBox(owner, UiText(kMessageKeyboardUnread), UiText("MAIN_CAPTION"),
                                   MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING);
    return answer == IDYES;
}

bool ConfirmKeyboardWrite(HWND owner) {
    const std::wstring prefix = UiText("MACRO_NEW_PREFIX");
    // Widens each UTF-16 unit straight across, since wchar_t and char16_t are both 16-bit on
    // Windows.
    const std::u16string namePrefix(prefix.begin(), prefix.end());
    const KeyboardWriteGate gate =
        PrepareKeyboardWrite(ProgramKeyboard(), CurrentDefaultKeyTable(), namePrefix, TheProfileData());
    // A Write verdict needs no question; any other verdict asks, and the write goes ahead only on
    // Yes.
    return gate == KeyboardWriteGate::Write || AskReplaceUnreadKeyboard(owner);
}

}  // namespace kv
