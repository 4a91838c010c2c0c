// The main window's frame: construction, start-up, its dialog procedure and command dispatch, timers and
// the key filter. Its looks, Apply, the device messages and the menus are in main_window_*_win.cpp.
//
// Runs on the main window's thread; the device workers reach it only through SendMessage / PostMessage and
// TIMER_RELOAD_LIGHTING, the tray icon's picture through TrayIcon's own lock. The working profile data is
// read and written under its own lock (data/profile_data.h); nothing here holds it across a message box.
#include "ui/main_dialog_win.h"

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <functional>
#include <mutex>
#include <thread>

#include "ui/app_messages.h"
#include "core/environment_win.h"
#include "core/program_paths.h"
#include "ui/single_instance_win.h"
#include "profiles/user_folder_seed.h"
#include "device/bank_indicator.h"
#include "device/commands.h"
#include "device/firmware_check.h"
#include "device/firmware_check_win.h"
#include "keys/assignment_action_code.h"
#include "keys/assignment_store.h"
#include "device/checked_data_link.h"
#include "device/keyboard_data_link.h"
#include "data/profile_data.h"
#include "macros/profile_write.h"
#include "profiles/auto_profiles_win.h"
#include "profiles/profile_file.h"
#include "profiles/profile_paths.h"
#include "profiles/keyboard_write_gate.h"
#include "profiles/profile_read_keyboard.h"
#include "profiles/profile_transfer.h"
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
#include "widgets/widget_palette.h"

namespace kv {

using namespace main_window;

namespace {

std::atomic<CKelvaneDlg*> g_instance{nullptr};

constexpr wchar_t kDefaultLink[] = L"https://www.halvorn.com/";
constexpr wchar_t kWebSite[] = L"https://www.halvorn.com/";
constexpr wchar_t kSocialPage1[] = L"https://www.facebook.com/halvorn";
constexpr wchar_t kSocialPage2[] = L"https://twitter.com/halvorn";

constexpr int kExtraKey = 1057;  // reacts only to per-key lighting

// The ten colour-set names of a new user's settings files, in the language the program starts in; a text the
// language file lacks keeps the factory name.
ColourSetNames SeededSetNames() {
    ColourSetNames names;
    for (int s = 0; s < kColorSetCount; ++s) {
        const std::string key = "LIGHT_SET_NAME_" + std::to_string(s);
        const std::wstring text = UiText(key.c_str());
        if (!text.empty() && text != kMissingText) names[static_cast<std::size_t>(s)] = std::u16string(text.begin(), text.end());
    }
    return names;
}

// Lets a message through the message filter of an elevated window (the shell runs with lower rights).
void AllowMessageFromShell(HWND window, UINT message) {
    using Filter = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
    static const auto filter = reinterpret_cast<Filter>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "ChangeWindowMessageFilterEx")));
    constexpr DWORD kAllow = 1;  // MSGFLT_ALLOW
    if (filter != nullptr && message != 0) filter(window, message, kAllow, nullptr);
}

}  // namespace

CKelvaneDlg* CKelvaneDlg::Instance() { return g_instance; }

CKelvaneDlg::CKelvaneDlg(const StartSwitches& switches)
    : CBaseDialog(IDD_KELVANE_DIALOG, nullptr, GetProgramPaths().mainSkin, GetProgramPaths().skinFolder) {
    g_instance = this;
    icon_ = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
    const std::wstring& exeName = GetProgramPaths().exeName;
    if (switches.kill) {
        if (const uint32_t pid = FindRunningInstance(exeName); pid != 0) {
            NotifyInstance(pid, kNotifyKill);
            ExitProcess(0);
        }
    }
    if (switches.start) MarkFirstAttachHandled();  // a logon start stays in the notification area
    if (OpenOrCreateInstanceMutex() == MutexState::AlreadyExists) {
        if (const uint32_t pid = FindRunningInstance(exeName); pid != 0) {
            NotifyInstance(pid, kNotifyOpen);
            ExitProcess(0);
        }
        // No instance found: keep the opened handle without owning it and go on.
    }
    StartDaemon();
}

CKelvaneDlg::~CKelvaneDlg() {
    if (keyFilter_ != nullptr) UnhookWindowsHookEx(keyFilter_);
    CKelvaneDlg* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

BOOL CKelvaneDlg::OnInitDialog() {
    CBaseDialog::OnInitDialog();  // size, outline and background from the skin
    about_.SetOwner(m_hWnd);      // the About box belongs to the main window

    if (HMENU system = GetSystemMenu(m_hWnd, FALSE); system != nullptr) {
        AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(system, MF_STRING, IDM_ABOUTBOX, L"&About...");
    }
    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));

    StartDeviceLink(m_hWnd);

    HMODULE user32 = GetModuleHandleW(L"User32.dll");
    if (user32 == nullptr || GetProcAddress(user32, "SetLayeredWindowAttributes") == nullptr) ExitProcess(0);

    SetDirty(false);
    LoadSkinPictures();
    linkText_ = Layout().ReadString(L"SCREEN", L"Link", kDefaultLink);
    if (linkText_.size() > kMaxPathChars - 1) linkText_.resize(kMaxPathChars - 1);

    picture_.Create(m_hWnd, {&surfaces_[N], &surfaces_[H], &surfaces_[P], &surfaces_[D]});
    picture_.LayOut(Layout());
    PlaceButtons();
    for (UINT flip : {IDC_FLIP_1, IDC_FLIP_2})
        if (CPngButton* b = ButtonOf(flip)) picture_.AddToWalk(*b);
    picture_.EnableKeyboardUse(kv::widgets::kSkinPalette.accent);

    SetUserPaths(ComputeUserPaths(LocalAppDataFolder()));
    SeedUserFolder(GetUserPaths(), GetProgramPaths(), SeededSetNames());
    parts_ = MakeMainWindowParts(*this);
    if (parts_.lighting) parts_.lighting->Create();
    PlaceOtherControls();

    // No taskbar button while hidden.
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE,
                      (GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, static_cast<LONG_PTR>(kMainWindowTag));
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, GetWindowLongPtrW(m_hWnd, GWL_STYLE) | WS_MINIMIZEBOX | WS_SYSMENU);
    SetWindowTextW(m_hWnd, UiText("MAIN_CAPTION").c_str());
    CentreOnCursorMonitor();

    // Running elevated, the window still hears the shell: its restart and the icon's mouse messages.
    AllowMessageFromShell(m_hWnd, TrayIcon::TaskbarCreatedMessage());
    AllowMessageFromShell(m_hWnd, MSG_TRAY_CALLBACK);

    CreateInstanceEvents();
    keyFilter_ = SetWindowsHookExW(WH_MSGFILTER, KeyFilter, nullptr, GetCurrentThreadId());

    PostMessageW(m_hWnd, MSG_INIT, TAG_INIT, 0);
    SendMessageW(m_hWnd, MSG_LANGUAGE, TAG_LANGUAGE, UiLanguageIndex());
    SetTimer(m_hWnd, TIMER_PREVIEW, kPreviewFirstPeriodMs, nullptr);  // one run; the panel re-arms it
    return TRUE;
}

INT_PTR CKelvaneDlg::DialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_WINDOWPOSCHANGING:
            // Start-up never shows the window, not even for one paint: until ShowMainWindow has run, a
            // request to show it (the dialog framework shows a modal dialog once its queue is empty) is
            // turned into nothing.
            if (!shownOnce_) reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
            break;
        case WM_WINDOWPOSCHANGED: FollowVisibility(); break;  // shown, hidden, minimised or restored
        case WM_QUERYENDSESSION:
            // The session ends without asking anyone: edits waiting to be applied are kept for the next start.
            if (dirty_) KeepEditsForNextStart();
            break;  // the default answer lets the session end
        case WM_NCPAINT:
            if (startHiddenCounter_ > 0 && !shownOnce_) {
                --startHiddenCounter_;
                ShowWindow(m_hWnd, SW_HIDE);
                return TRUE;
            }
            break;
        case WM_COMMAND:
            if (OnCommand(LOWORD(wParam), HIWORD(wParam))) return TRUE;
            break;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == IDM_ABOUTBOX) {
                ShowAboutBox();
                return TRUE;
            }
            return FALSE;
        case WM_TIMER: OnTimer(wParam); return TRUE;
        case WM_HELP: OpenHelpPage(m_hWnd); return TRUE;
        case WM_QUERYDRAGICON:
            SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(icon_));
            return TRUE;
        case WM_PAINT:
            if (IsIconic(m_hWnd)) {
                PaintMinimised();
                return TRUE;
            }
            break;  // the skin's background
        case WM_DRAWITEM:
            if (wParam == IDC_BUSY_INDICATOR) {
                DrawBusyFrame(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
                return TRUE;
            }
            break;
        case WM_CTLCOLORSTATIC:
            return reinterpret_cast<INT_PTR>(OnStaticColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
        default: break;
    }
    if (message == MSG_INIT && HasTag(wParam, TAG_INIT)) { OnInitMessage(); return TRUE; }
    if (message == MSG_OPEN && HasTag(wParam, TAG_OPEN)) {
        if (!PutOffWhileWriting(MSG_OPEN)) OnOpenMessage();
        return TRUE;
    }
    if (message == MSG_PREPARE && HasTag(wParam, TAG_PREPARE)) {
        // Building the dialog hidden sets its first control's focus, which takes the keyboard from the
        // window the user is in: it goes back there.
        HWND focus = GetFocus();
        const bool active = GetActiveWindow() == m_hWnd;
        if (parts_.keyDialog) parts_.keyDialog->Prepare();
        if (active && GetActiveWindow() != m_hWnd) SetActiveWindow(m_hWnd);
        if (focus != nullptr && GetFocus() != focus && IsChild(m_hWnd, focus)) SetFocus(focus);
        return TRUE;
    }
    if (message == MSG_KILL && HasTag(wParam, TAG_KILL)) {
        if (applying_) exitAfterApply_ = true;  // the write-out ends first
        else ExitProgram();
        return TRUE;
    }
    if (message == MSG_PROFILE && HasTag(wParam, TAG_PROFILE)) {
        if (!PutOffWhileWriting(MSG_PROFILE)) OnProfileMessage();
        return TRUE;
    }
    if (message == MSG_BANK && HasTag(wParam, TAG_BANK)) { OnBankMessage(); return TRUE; }
    if (message == MSG_DETACHED) { OnDetachedMessage(); return TRUE; }
    if (message == kMsgBusyTimer) {
        if (wParam != 0) SetTimer(m_hWnd, TIMER_BUSY, kBusyTimerPeriodMs, nullptr);
        else KillTimer(m_hWnd, TIMER_BUSY);
        return TRUE;
    }
    if (message == MSG_SLIDER) {
        if (parts_.lighting) parts_.lighting->OnSlider(wParam, lParam);
        return TRUE;
    }
    if (message == MSG_TRAY_CALLBACK) {
        if (wParam == TRAY_ICON_ID) OnTrayCallback(lParam);
        return TRUE;
    }
    if (message == TrayIcon::TaskbarCreatedMessage() && message != 0) {
        tray_.AddAgain();
        return TRUE;
    }
    return CBaseDialog::DialogProc(message, wParam, lParam);
}

HBRUSH CKelvaneDlg::OnStaticColour(HDC dc, HWND control) {
    if (parts_.lighting) {
        if (HBRUSH brush = parts_.lighting->StaticColour(dc, control); brush != nullptr) return brush;
    }
    // Labels and click areas lie on the skin: the background shows through them.
    RECT rc;
    GetClientRect(control, &rc);
    CBaseDialog::PaintBackgroundBehind(control, dc, rc);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0xC8, 0xCC, 0xD4));
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

bool CKelvaneDlg::OnCommand(UINT id, UINT notifyCode) {
    // Menu items carry 0; of a control only the click counts (a link area's double click arrives as a click
    // and then STN_DBLCLK), so a double click reacts once. While a write runs the window is disabled: a click
    // that still arrives is not taken.
    if (applying_ && notifyCode == BN_CLICKED) return true;
    if (parts_.lighting && parts_.lighting->OnCommand(id, notifyCode)) return true;
    if (notifyCode != BN_CLICKED) return false;
    if (OnKeyCommand(id)) return true;
    switch (id) {
        case IDC_APPLY: (void)ApplyNow(); return true;
        case IDC_FUNC_MACRO: KeyClick(kMacroGKeyControl); return true;
        case IDC_FUNC_PROFILES:
            if (parts_.profileManager) parts_.profileManager->RunModal();
            return true;
        case IDC_TORVEL_LINK: OpenLink(id, linkText_.c_str()); return true;
        case IDC_HELP_BUTTON: OpenHelpPage(m_hWnd); return true;
        case IDC_MINIMIZE: PostMessageW(m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0); return true;
        case IDC_CLOSE_BUTTON: ExitAsked(); return true;
        case IDC_MENU_BUTTON: ShowFileMenu(); return true;
        case IDC_LOCK_AB:
        case IDC_FLIP_0: return true;
        case IDC_FLIP_1:
        case IDC_FLIP_2: ToggleFlip(); return true;
        case IDC_PROFILE1: SelectProfileByHand(0); return true;
        case IDC_PROFILE2: SelectProfileByHand(1); return true;
        case IDC_PROFILE3: SelectProfileByHand(2); return true;
        case ID_TRAY_PROFILE1:
        case ID_TRAY_PROFILE1 + 1:
        case ID_TRAY_PROFILE1 + 2: SelectProfileByHand(static_cast<int>(id - ID_TRAY_PROFILE1)); return true;
        case ID_MENU_AUTO_PROFILES: OpenAutoProfilesDialog(); return true;
        case IDC_FUNC_DEFAULT: RestoreDefaults(); return true;
        case IDC_REPORT1: SetReportRate(0); return true;
        case IDC_REPORT2: SetReportRate(1); return true;
        case IDC_REPORT3: SetReportRate(2); return true;
        case IDC_REPORT4: SetReportRate(3); return true;
        case IDC_NETWORK: OpenLink(id, kWebSite); return true;
        case IDC_FACEBOOK: OpenLink(id, kSocialPage1); return true;
        case IDC_TWITTER: OpenLink(id, kSocialPage2); return true;
        case ID_TRAY_OPEN: ShowMainWindow(); return true;
        case ID_MENU_RELOAD_LIGHTING:
            ReloadLighting();
            tray_.RefreshTooltip();
            InvalidateRect(m_hWnd, nullptr, TRUE);
            return true;
        case ID_TRAY_ABOUT: ShowAboutBox(); return true;
        case ID_TRAY_EXIT:
        case ID_MENU_EXIT: ExitAsked(); return true;
        case ID_FILE_IMPORT:
            if (parts_.profileFlows) {
                parts_.profileFlows->Import();
                RefreshKeyMarks();
            }
            return true;
        case ID_FILE_EXPORT:
            if (parts_.profileFlows) parts_.profileFlows->Export();
            return true;
        case ID_MENU_UPDATE:
            if (parts_.updateDialog) parts_.updateDialog->RunModal();
            return true;
        case ID_MENU_LANGUAGE1:
        case ID_MENU_LANGUAGE1 + 1:
        case ID_MENU_LANGUAGE1 + 2:
        case ID_MENU_LANGUAGE1 + 3: ChooseLanguageFromMenu(static_cast<int>(id - ID_MENU_LANGUAGE1)); return true;
        default: return false;
    }
}

// The keyboard picture's commands: with per-key lighting edit on, a key (and D1-D6, 1057, Fn) paints its
// colour; otherwise it opens the key assignment dialog. G-keys always open the dialog.
bool CKelvaneDlg::OnKeyCommand(UINT id) {
    const bool dKey = std::find(std::begin(kDKeys), std::end(kDKeys), static_cast<int>(id)) != std::end(kDKeys);
    const bool pictureKey = KeyboardPicture::IsPictureControl(id) || dKey || id == kExtraKey;
    if (!pictureKey) return false;
    const bool gKey = std::find(std::begin(kGKeyButtons), std::end(kGKeyButtons), static_cast<int>(id)) !=
                      std::end(kGKeyButtons);
    if (!gKey && parts_.lighting && parts_.lighting->PerKeyEdit()) {
        parts_.lighting->PaintKey(id);
        return true;
    }
    KeyClick(id);  // Fn, D1-D6 and 1057 are no keys: nothing happens
    return true;
}

int CKelvaneDlg::KeyClick(UINT controlId) {
    if (parts_.keyDialog) parts_.keyDialog->SetMacroFlag(controlId == kMacroGKeyControl);
    const std::optional<KeyClickTarget> target = TargetOfKeyControl(static_cast<int>(controlId), CurrentGKeyBank());
    if (!target) return -1;
    SetPropW(m_hWnd, kKeyTargetProperty,
             reinterpret_cast<HANDLE>(static_cast<uintptr_t>(target->keyIndex) |
                                      (target->macroFlag ? kKeyTargetMacroFlag : 0)));
    if (!parts_.keyDialog) return 0;
    parts_.keyDialog->SetTarget(0, target->keyIndex, controlId);
    picture_.SetSelectedLook(controlId);
    parts_.keyDialog->RunModal();
    return 0;
}

void CKelvaneDlg::OnOK() {
    (void)ApplyNow();
    HideMainWindow();
}

void CKelvaneDlg::OnCancel() { HideMainWindow(); }

void CKelvaneDlg::OnTimer(UINT_PTR id) {
    switch (id) {
        case TIMER_BUSY:
            busyFrame_ = (busyFrame_ + 1) % 10;
            InvalidateRect(GetDlgItem(m_hWnd, IDC_BUSY_INDICATOR), nullptr, FALSE);
            break;
        case TIMER_RELOAD_LIGHTING:
            KillTimer(m_hWnd, TIMER_RELOAD_LIGHTING);
            if (!PutOffWhileWriting(TIMER_RELOAD_LIGHTING)) ReloadLighting();
            break;
        case TIMER_PREVIEW:
            // The preview runs only while the panel shows one; the panel arms the timer again itself.
            KillTimer(m_hWnd, TIMER_PREVIEW);
            if (parts_.lighting && parts_.lighting->PerKeyEdit()) parts_.lighting->PreviewStep();
            break;
        default: break;
    }
}

// Enter and Escape never close or apply the main window; the arrow keys are kept from the lighting-effect
// list. The About box is modeless inside the main window's modal loop: its keys (Enter, Escape, Tab) are
// given to it here, since that loop only knows the main window. The dialog's own loop asks this filter
// before it dispatches a message.
LRESULT CALLBACK CKelvaneDlg::KeyFilter(int code, WPARAM wParam, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    CKelvaneDlg* self = g_instance.load();
    if (code == MSGF_DIALOGBOX && self != nullptr && self->m_hWnd != nullptr && msg != nullptr) {
        HWND about = self->about_.IsOpen() ? self->about_.GetSafeHwnd() : nullptr;
        if (about != nullptr && (msg->hwnd == about || IsChild(about, msg->hwnd)) &&
            IsDialogMessageW(about, msg))
            return 1;
        if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) &&
            (msg->hwnd == self->m_hWnd || IsChild(self->m_hWnd, msg->hwnd))) {
            // Enter on a key of the picture clicks that key.
            const bool keyOfPicture = msg->wParam == VK_RETURN && self->picture_.IsWalkButton(msg->hwnd);
            if ((msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) && !keyOfPicture) return 1;
            const bool arrow = msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT || msg->wParam == VK_UP ||
                               msg->wParam == VK_DOWN;
            if (arrow && GetDlgCtrlID(GetFocus()) == lighting_panel::IDC_EFFECT_LIST && IsChild(self->m_hWnd, GetFocus())) return 1;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace kv
