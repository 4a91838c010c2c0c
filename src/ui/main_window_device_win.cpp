// The main window's side of the keyboard's events: start-up and open messages, an attach (the working data
// and the lighting read), a profile switch, the G-key bank, a detach. The device workers send or post these
// from their threads; every handler here runs on the main window's thread.
#include "ui/main_dialog_win.h"

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <functional>
#include <mutex>
#include <thread>

#include "ui/current_profile.h"
#include "device/bank_indicator.h"
#include "device/firmware_check.h"
#include "device/firmware_check_win.h"
#include "keys/assignment_store.h"
#include "profiles/keyboard_write_gate.h"
#include "core/program_paths.h"
#include "profiles/settings_store.h"
#include "profiles/profile_transfer.h"
#include "profiles/profile_window_win.h"
#include "ui/device_link_win.h"
#include "ui/main_window_controls_win.h"
#include "ui/ui_text_win.h"
#include "skin/skin_message_box_win.h"

namespace kv {

using namespace main_window;

namespace {

constexpr std::size_t kReportRateOffset = 15;

}  // namespace

int CKelvaneDlg::Profile() const { return CurrentProfile(); }

std::size_t CKelvaneDlg::MacroCapacity() const { return static_cast<std::size_t>(std::max(0, KeyboardMacroCapacity())); }

void CKelvaneDlg::OnInitMessage() {
    if (exiting_) return;  // the program is ending: no icon is ever added again
    tray_.Create(m_hWnd);
    StartAutoProfiles();
    initialised_.store(true);
    MarkWindowInitialised();
    HideMainWindow();
}

void CKelvaneDlg::OnOpenMessage() {
    (void)ReplyMessage(0);  // a second start goes its way now, not after the prompts below
    ShowMainWindow();
    if (CheckFirmwareVersion(ProgramKeyboard(), UiText(kFirmwareTooLowKey), UiText(kFirmwareTooLowCaptionKey), &skin::SkinMessageBox) ==
        FirmwareCheck::Declined)
        ExitProgram();
}

void CKelvaneDlg::OnProfileMessage() {
    if (parts_.profileFlows) parts_.profileFlows->LoadOnAttach();
    else ReloadProfileData();
    const int profile = KeyboardProfile();
    if (profile >= 0 && profile <= 2) {
        SetCurrentProfile(profile);
        ShowProfileButtons(profile);
    }
    FollowCurrentProfile();
    ProfileReasonChanged();  // the tooltip names the keyboard's profile
}

// The lighting (panel or report rate) and the key marks show the current profile.
void CKelvaneDlg::FollowCurrentProfile() {
    if (parts_.lighting) {
        parts_.lighting->Reload(CurrentProfile());
        parts_.lighting->ProfileChanged(CurrentProfile());
        parts_.lighting->Refresh();
    } else {
        ReloadLighting();
    }
    RefreshKeyMarks();
}

BackupExtras* CKelvaneDlg::TheBackupExtras() {
    if (!backupExtras_)
        backupExtras_ = std::make_unique<LightingBackupExtras>(ProgramKeyboard(), PlatformSettingsStore(),
                                                               std::filesystem::path(GetUserPaths().folder));
    return backupExtras_.get();
}

// A full backup was restored: the lighting, its colour set and the profile's name are shown as the files and
// the keyboard now hold them.
void CKelvaneDlg::BackupExtrasRestored() {
    FollowCurrentProfile();
    ProfileReasonChanged();
    ShowProfileCaption(m_hWnd, ProgramKeyboard());
}

// A keyboard was attached: read its key tables and macros into the working file and load that. When the
// keyboard cannot be read, what could be read (or the default block) stands in, marked as not the keyboard's,
// so Apply reads again before it writes.
void CKelvaneDlg::ReloadProfileData() {
    if (KeyboardProfile() < 0) {
        UseDefaultBlockUnread(TheProfileData());
        return;
    }
    const std::wstring prefix = UiText("MACRO_NEW_PREFIX");
    (void)RefreshFromKeyboard(ProgramKeyboard(), CurrentDefaultKeyTable(),
                              std::u16string(prefix.begin(), prefix.end()), WorkingFile(), TheProfileData());
}

// Without the lighting panel the window still follows the keyboard's report rate: byte 15 of the current
// profile's lighting record.
void CKelvaneDlg::ReloadLighting() { ReloadLightingOf(CurrentProfile()); }

void CKelvaneDlg::ReloadLightingOf(int profile) {
    if (parts_.lighting) {
        parts_.lighting->Reload(profile);
        parts_.lighting->Refresh();
        return;
    }
    uint8_t info[kInfoSize] = {};
    (void)ProgramKeyboard().ReadInfo(info);
    uint8_t rate[kPayloadSize] = {};
    if (ProgramKeyboard().ReadLighting(rate, 1, static_cast<int>(profile * kLightingRecordSize + kReportRateOffset)) == kResultSuccess)
        ShowReportRate(std::min<int>(rate[0], 3));
}

// The marks show the keys of the profile the key dialog reads and stores in.
void CKelvaneDlg::RefreshKeyMarks() { picture_.RefreshMarks(KeyEditProfile(), CurrentGKeyBank()); }

void CKelvaneDlg::LightingReloaded() {
    tray_.RefreshTooltip();
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

int CKelvaneDlg::SelectProfile(int profile) {
    if (profile < 0 || profile > 2) return 0;
    // The lighting of the profile asked for is read (and its colour page sent) first; the window takes the
    // profile as its own only once the keyboard uses it.
    if (parts_.lighting) {
        parts_.lighting->Reload(profile);
        parts_.lighting->ProfileChanged(profile);
        parts_.lighting->Refresh();
        if (parts_.lighting->PerKeyEdit()) parts_.lighting->EndPerKeyEdit();
    } else {
        ReloadLightingOf(profile);
    }
    if (ProgramKeyboard().GetDeviceProfile() == profile) {
        SetCurrentProfile(profile);
        return 1;
    }
    int switched = 0;
    if (parts_.profileFlows) switched = parts_.profileFlows->SwitchProfile(profile);
    else switched = ProgramKeyboard().WriteDeviceProfile(profile) == kResultSuccess ? 1 : 0;
    if (switched == 0) {
        // Refused or failed: the window goes on with the profile the keyboard still uses, its lighting too.
        FollowCurrentProfile();
        return 0;
    }
    SetCurrentProfile(profile);
    ShowProfileButtons(profile);
    RefreshKeyMarks();
    RedrawPicture();
    return switched;
}

void CKelvaneDlg::SetReportRate(int index) {
    ShowReportRate(index);
    const uint8_t value = static_cast<uint8_t>(index);
    Keyboard& keyboard = ProgramKeyboard();
    (void)keyboard.SendBegin();
    (void)keyboard.WriteLighting(&value, 1, static_cast<int>(CurrentProfile() * kLightingRecordSize + kReportRateOffset));
    (void)keyboard.SendEnd();
}

void CKelvaneDlg::RestoreDefaults() {
    if (skin::SkinMessageBox(m_hWnd, UiText("MAIN_PROMPT_DEFAULT"), UiText("MAIN_CAPTION"),
                    MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
        return;
    ResetKeysToDefault(TheProfileData(), static_cast<unsigned>(KeyEditProfile()), static_cast<unsigned>(CurrentGKeyBank()));
    RefreshKeyMarks();
    SetDirty(true);
    if (parts_.lighting && parts_.lighting->PerKeyEdit()) parts_.lighting->RestoreDefaults();
    (void)ApplyNow();
}

void CKelvaneDlg::FreeProfileData() {
    // Snapshot lock first, then the working data's: the order every writer keeps.
    ProfileDataSnapshot& snapshot = TheProfileDataSnapshot();
    std::lock_guard<std::mutex> snapshotLock(snapshot.lock);
    snapshot.table.clear();
    snapshot.macros.clear();
    snapshot.strings.clear();
    ProfileData& data = TheProfileData();
    std::lock_guard<std::mutex> dataLock(data.lock);
    data.content = ProfileContent();
}

void CKelvaneDlg::OnBankMessage() {
    // G1-G5 are named after the bank they now play: "A1".."A5" or "B1".."B5".
    const int bank = CurrentGKeyBank();
    const wchar_t bankLetter = bank == 0 ? L'A' : L'B';
    for (int i = 0; i < 5; ++i) {
        const wchar_t caption[3] = {bankLetter, static_cast<wchar_t>(L'1' + i), 0};
        SetDlgItemTextW(m_hWnd, kGKeyButtons[i], caption);
    }
    ShowBankLooks(bank);
    RefreshKeyMarks();
}

void CKelvaneDlg::CloseChildDialogs() {
    about_.Close();
    if (parts_.profileManager && parts_.profileManager->IsOpen()) parts_.profileManager->Close();
    if (parts_.keyDialog && parts_.keyDialog->IsOpen()) parts_.keyDialog->Close();
    if (parts_.updateDialog && parts_.updateDialog->IsOpen()) parts_.updateDialog->Close();
}

void CKelvaneDlg::OnDetachedMessage() {
    CloseChildDialogs();
    ProfileReasonChanged();  // no keyboard: no profile in the tooltip
    if (HWND effects = GetDlgItem(m_hWnd, lighting_panel::IDC_EFFECT_LIST); effects != nullptr) SetFocus(effects);
    if (HWND first = GetDlgItem(m_hWnd, IDC_PROFILE1); first != nullptr) SetFocus(first);
}

}  // namespace kv
