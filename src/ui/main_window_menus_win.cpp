// The main window's menus and links: the notification-area icon's menu, the file menu, the About box, the
// web links, and the way out of the program. Main window's thread only.
#include "ui/main_dialog_win.h"

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "ui/app_messages.h"
#include "core/environment_win.h"
#include "core/program_paths.h"
#include "ui/single_instance_win.h"
#include "device/bank_indicator.h"
#include "device/commands.h"
#include "device/firmware_check_win.h"
#include "keys/assignment_action_code.h"
#include "keys/assignment_store.h"
#include "device/checked_data_link.h"
#include "device/keyboard_data_link.h"
#include "data/profile_data.h"
#include "macros/profile_write.h"
#include "profiles/profile_file.h"
#include "profiles/profile_paths.h"
#include "profiles/keyboard_write_gate.h"
#include "profiles/profile_read_keyboard.h"
#include "profiles/profile_transfer.h"
#include "profiles/profile_window_win.h"
#include "profiles/waiting_edits_win.h"
#include "skin/language.h"
#include "skin/placement_win.h"
#include "skin/window_dpi_win.h"
#include "ui/device_link_win.h"
#include "ui/main_window_controls_win.h"
#include "ui/key_click_target.h"
#include "ui/keyboard_write_gate_win.h"
#include "ui/progress_thread_win.h"
#include "ui/resource_ids.h"
#include "ui/ui_text_win.h"
#include "widgets/skin_menu_win.h"

namespace kv {

using namespace main_window;

namespace {

void OpenWithShell(HWND owner, const wchar_t* target) {
    OpenWebAddress(owner, target);  // only http and https addresses reach the shell
}

}  // namespace

void CKelvaneDlg::OnTrayCallback(LPARAM mouseMessage) {
    if (applying_) return;  // the window takes no commands while Apply writes
    switch (static_cast<UINT>(mouseMessage)) {
        case WM_RBUTTONUP: ShowTrayMenu(); break;
        case WM_LBUTTONDBLCLK:
            SetForegroundWindow(m_hWnd);
            SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(ID_TRAY_OPEN, 0), 0);
            break;
        default: break;
    }
}

// An image button turns a double click into two clicks; the page opens once for both.
void CKelvaneDlg::OpenLink(UINT id, const wchar_t* target) {
    const DWORD now = GetTickCount();
    if (id == lastLinkId_ && now - lastLinkTick_ <= GetDoubleClickTime()) return;
    lastLinkId_ = id;
    lastLinkTick_ = now;
    OpenWithShell(m_hWnd, target);
}

// The keyboard's three profiles (the one in use checked) and the automatic-profiles dialog lead the menu.
void CKelvaneDlg::ShowTrayMenu() {
    std::vector<TrayIcon::MenuItem> items;
    const int current = KeyboardAttached() ? TheKeyboard().CachedDeviceProfile() : -1;
    for (int p = 0; p < 3; ++p)
        items.push_back({static_cast<UINT>(ID_TRAY_PROFILE1 + p), OnBoardProfileName(p), p == current});
    items.push_back({ID_MENU_AUTO_PROFILES, UiText("AUTO_PROFILES_MENU"), false});
    tray_.ShowMenu(items);
}

void CKelvaneDlg::ShowAboutBox() { about_.Open(linkText_); }

// The user chose a language from the file menu: it is kept for the next start and every open window, the
// notification-area icon's tooltip and menu included, speaks it at once.
void CKelvaneDlg::ChooseLanguageFromMenu(int languageIndex) {
    if (languageIndex == UiLanguageIndex() || !ChooseLanguage(languageIndex)) return;
    SendMessageW(m_hWnd, MSG_LANGUAGE, TAG_LANGUAGE, languageIndex);
}

void CKelvaneDlg::ShowFileMenu() {
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_FILE_MENU));
    if (menu == nullptr) return;
    if (HMENU popup = GetSubMenu(menu, 0); popup != nullptr) {
        const struct {
            UINT id;
            const char* key;
        } texts[] = {{ID_FILE_IMPORT, "MENU_1"}, {ID_FILE_EXPORT, "MENU_2"}, {ID_TRAY_ABOUT, "MENU_3"},
                     {ID_MENU_EXIT, "MENU_4"}, {ID_MENU_AUTO_PROFILES, "AUTO_PROFILES_MENU"},
                     {ID_MENU_UPDATE, "MENU_UPDATE"}};
        for (const auto& t : texts) {
            const std::wstring text = UiText(t.key);
            ModifyMenuW(popup, t.id, MF_BYCOMMAND | MF_STRING, t.id, text.c_str());  // a missing item is skipped
        }
        // The languages, each by its own name, the one in use checked.
        static constexpr const char* kLanguageNames[kLanguageCount] = {
            "LANGUAGE_ENGLISH", "LANGUAGE_CHINESE_SIMPLIFIED", "LANGUAGE_CHINESE_TRADITIONAL", "LANGUAGE_FRENCH"};
        constexpr int kMenuOrder[kLanguageCount] = {0, 3, 1, 2};  // English, French, then the two Chinese
        AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
        const int current = UiLanguageIndex();
        for (int index : kMenuOrder) {
            const std::wstring name = UiText(kLanguageNames[index]);
            AppendMenuW(popup, MF_STRING | (index == current ? MF_CHECKED : MF_UNCHECKED),
                        static_cast<UINT_PTR>(ID_MENU_LANGUAGE1 + index), name.c_str());
        }
        POINT at{};
        GetCursorPos(&at);
        widgets::TrackSkinMenu(popup, TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, m_hWnd);
    }
    DestroyMenu(menu);
}

// The user exits: edits waiting to be applied are applied, dropped, or the program stays, as the user says.
void CKelvaneDlg::ExitAsked() {
    if (askingExit_) return;  // one question at a time (the tray's menu stays usable while it is open)
    if (dirty_) {
        askingExit_ = true;
        const int answer = AskBeforeExit(m_hWnd);
        askingExit_ = false;
        if (exiting_) return;  // ended meanwhile (MSG_KILL), the edits kept
        switch (answer) {
            case IDYES:
                if (!ApplyNow()) return;  // the write failed and said so: the edits and the program stay
                break;
            case IDNO: SetDirty(false); break;
            default: return;
        }
    }
    ExitProgram();
}

void CKelvaneDlg::ExitProgram() {
    if (exiting_) return;
    if (dirty_) KeepEditsForNextStart();  // told to end without a question (MSG_KILL, a declined update)
    exiting_ = true;
    HideMainWindow();
    CloseChildDialogs();
    CloseInstanceMutex();
    CloseInstanceEvents();
    StopAutoProfiles();
    tray_.Remove();
    SetDirty(false);
    FreeProfileData();
    KillTimer(m_hWnd, TIMER_PREVIEW);
    KillTimer(m_hWnd, TIMER_BUSY);
    KillTimer(m_hWnd, TIMER_RELOAD_LIGHTING);
    FreeBitmaps();
    EndDialog(IDOK);
}

}  // namespace kv
