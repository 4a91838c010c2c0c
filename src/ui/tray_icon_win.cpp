// Threads: Create, AddAgain, Remove, RefreshTooltip, ShowNotice and ShowMenu run on the main window's thread;
// SetPicture also runs on the attach worker and busy-state threads. lock_ guards the icon's state.
#include "ui/tray_icon_win.h"

#include <shellapi.h>

#include <string>

#include "ui/app_messages.h"
#include "ui/resource_ids.h"
#include "ui/ui_text_win.h"
#include "widgets/skin_menu_win.h"

namespace kv {

// The first call creates the icon; C++ runs that first initialisation of a function-local static
// only once, even when several threads call at the same time.
TrayIcon& ProgramTrayIcon() {
    static TrayIcon* icon = new TrayIcon;  // never destroyed: worker threads may still call it at exit
    return *icon;
}

UINT TrayIcon::TaskbarCreatedMessage() {
    // RegisterWindowMessageW gives every caller the same number for the same string, so it is
    // looked up once and kept.
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

// Every call fills the whole record, so a modify also resends the picture and the tooltip with the
// current status_.
bool TrayIcon::Notify(DWORD action, unsigned picture) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner_;
    data.uID = TRAY_ICON_ID;
    data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = MSG_TRAY_CALLBACK;
    // The picture is loaded at the small-icon size from the program's own resources, and it is
    // released after the call whether or not the shell took it.
    data.hIcon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(picture), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    // A longer text does not fit the platform's tooltip field: it is cut to 127 characters.
    std::wstring tip = UiText("KEYBOARD_TRAY_DESC");
    if (!status_.empty()) tip += L"\n" + status_;
    lstrcpynW(data.szTip, tip.c_str(), static_cast<int>(std::size(data.szTip)));
    const bool ok = Shell_NotifyIconW(action, &data) != FALSE;
    if (data.hIcon != nullptr) DestroyIcon(data.hIcon);
    // The published text is the cut copy in szTip, so the property holds exactly what the shell
    // was given; a delete publishes nothing.
    if (ok && action != NIM_DELETE) PublishTip(data.szTip);
    return ok;
}

void TrayIcon::PublishTip(const std::wstring& tip) {
    // The new atom is added before the old one is deleted. When the text is unchanged both name
    // the same atom, whose count goes from two to one instead of to zero, so the property never
    // names a freed atom.
    const ATOM atom = GlobalAddAtomW(tip.c_str());
    if (tipAtom_ != 0) GlobalDeleteAtom(tipAtom_);
    tipAtom_ = atom;
    SetPropW(owner_, kTrayTipProperty, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(atom)));
}

void TrayIcon::Create(HWND owner) {
    std::lock_guard<std::mutex> lock(lock_);
    if (removed_) return;  // the program is ending: the icon never comes back
    owner_ = owner;
    // A new start resets the picture to the default base, since SetPicture ignores every call
    // while owner_ is null.
    picture_ = TrayPictureState{};
    added_ = Notify(NIM_ADD, picture_.Current());
    SetPropW(owner_, kTrayPictureProperty, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(picture_.Current())));
    if (added_ && !pendingNotice_.empty()) NotifyBalloon(pendingNotice_);
    // The pending notice is cleared even when the add failed, and AddAgain does not show it.
    pendingNotice_.clear();
}

void TrayIcon::SetPicture(int mode, unsigned picture) {
    std::lock_guard<std::mutex> lock(lock_);
    // Before Create and after Remove, owner_ is null and nothing changes. Set returns false when
    // the shown picture stays the same, for example busy asked twice, and then the shell is not
    // called.
    if (owner_ == nullptr || !picture_.Set(mode, picture)) return;
    if (added_) Notify(NIM_MODIFY, picture_.Current());
    SetPropW(owner_, kTrayPictureProperty, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(picture_.Current())));
}

unsigned TrayIcon::CurrentPicture() {
    std::lock_guard<std::mutex> lock(lock_);
    return picture_.Current();
}

void TrayIcon::AddAgain() {
    std::lock_guard<std::mutex> lock(lock_);
    if (owner_ == nullptr) return;
    Notify(NIM_DELETE, picture_.Current());
    // The delete's result is ignored; added_ follows only the new add.
    added_ = Notify(NIM_ADD, picture_.Current());
}

void TrayIcon::Remove() {
    std::lock_guard<std::mutex> lock(lock_);
    // Set before the owner check, so a Remove that comes before Create still stops a later Create.
    removed_ = true;
    if (owner_ == nullptr) return;
    if (added_) Notify(NIM_DELETE, picture_.Current());
    added_ = false;
    RemovePropW(owner_, kTrayPictureProperty);
    RemovePropW(owner_, kTrayNoticesProperty);
    RemovePropW(owner_, kTrayTipProperty);
    if (tipAtom_ != 0) GlobalDeleteAtom(tipAtom_);
    tipAtom_ = 0;
    owner_ = nullptr;
    removed_ = true;
}

void TrayIcon::RefreshTooltip() {
    std::lock_guard<std::mutex> lock(lock_);
    if (added_) Notify(NIM_MODIFY, picture_.Current());
}

void TrayIcon::SetStatus(const std::wstring& status) {
    std::lock_guard<std::mutex> lock(lock_);
    // An unchanged status makes no shell call. A status given while the icon is not added is kept
    // and appears at the next add.
    if (status == status_) return;
    status_ = status;
    if (added_) Notify(NIM_MODIFY, picture_.Current());
}

void TrayIcon::ShowNotice(const std::wstring& text) {
    std::lock_guard<std::mutex> lock(lock_);
    if (removed_) return;
    if (owner_ == nullptr) {
        // Only one notice waits, and a later one replaces it. With an owner but no icon added, the
        // notice is dropped.
        pendingNotice_ = text;
        return;
    }
    if (added_) NotifyBalloon(text);
}

void TrayIcon::NotifyBalloon(const std::wstring& text) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner_;
    data.uID = TRAY_ICON_ID;
    // Only the balloon fields are sent, so the picture and tooltip stay as they are.
    data.uFlags = NIF_INFO;
    data.dwInfoFlags = NIIF_INFO;
    lstrcpynW(data.szInfo, text.c_str(), static_cast<int>(std::size(data.szInfo)));
    lstrcpynW(data.szInfoTitle, UiText("MAIN_CAPTION").c_str(), static_cast<int>(std::size(data.szInfoTitle)));
    if (Shell_NotifyIconW(NIM_MODIFY, &data) == FALSE) return;
    ++notices_;
    SetPropW(owner_, kTrayNoticesProperty, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(notices_)));
}

void TrayIcon::ShowMenu(const std::vector<MenuItem>& leading) {
    HWND owner;
    {
        std::lock_guard<std::mutex> lock(lock_);
        // owner_ is copied and the lock released before the menu's modal loop, so threads calling
        // SetPicture are not held while the menu is open.
        owner = owner_;
    }
    if (owner == nullptr) return;
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TRAY_MENU));
    if (menu == nullptr) return;
    HMENU popup = GetSubMenu(menu, 0);
    if (popup != nullptr) {
        const struct {
            UINT id;
            const char* key;
        } texts[] = {{ID_TRAY_OPEN, "MENU_11"}, {ID_TRAY_ABOUT, "MENU_22"}, {ID_TRAY_EXIT, "MENU_33"}};
        for (const auto& t : texts) {
            const std::wstring text = UiText(t.key);
            ModifyMenuW(popup, t.id, MF_BYCOMMAND | MF_STRING, t.id, text.c_str());
        }
        // Leading items take positions 0, 1, ... in order, then a separator: with two items the
        // separator lands at 2 and the menu's own items follow it.
        UINT at = 0;
        for (const MenuItem& item : leading)
            InsertMenuW(popup, at++, MF_BYPOSITION | MF_STRING | (item.checked ? MF_CHECKED : 0), item.id, item.text.c_str());
        if (!leading.empty()) InsertMenuW(popup, at, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        // after the texts: replacing an item's text clears its bold look
        SetMenuDefaultItem(popup, ID_TRAY_OPEN, FALSE);
        POINT cursor{};
        GetCursorPos(&cursor);
        SetForegroundWindow(owner);
        widgets::TrackSkinMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, owner);
        PostMessageW(owner, WM_NULL, 0, 0);  // lets the menu close when the user clicks elsewhere
    }
    // Destroying the loaded menu also destroys its submenu, popup included.
    DestroyMenu(menu);
}

}  // namespace kv
