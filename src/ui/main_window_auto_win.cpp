// Automatic profiles in the main window: their start and end, the switches they ask for, and the caption
// and tooltip that say which profile is in use and why. Main window's thread only.
#include <string>
#include <vector>

#include "profiles/auto_profiles_dialog_win.h"
#include "profiles/auto_profiles_win.h"
#include "profiles/profile_window_win.h"
#include "profiles/settings_store.h"
#include "core/program_paths.h"
#include "ui/device_link_win.h"
#include "ui/main_dialog_win.h"
#include "ui/resource_ids.h"
#include "ui/ui_text_win.h"

namespace kv {

void CKelvaneDlg::StartAutoProfiles() {
    autoProfiles_ = std::make_unique<AutoProfiles>(
        *this, PlatformSettingsStore(), std::filesystem::path(GetUserPaths().folder) / kAutoProfilesFileName);
    autoProfiles_->Load();
}

void CKelvaneDlg::StopAutoProfiles() { autoProfiles_.reset(); }

// A nonzero result from SelectProfile counts as a switch; only then are the automatic profiles
// told it came by hand, otherwise (or with none running) only the caption and tooltip are
// refreshed.
void CKelvaneDlg::SelectProfileByHand(int profile) {
    const int switched = SelectProfile(profile);
    if (autoProfiles_ && switched != 0) autoProfiles_->SwitchedByHand();
    else ProfileReasonChanged();
}

// -1 stands for no attached keyboard.
int CKelvaneDlg::KeyboardProfileNow() { return KeyboardAttached() ? TheKeyboard().GetDeviceProfile() : -1; }

// An open key assignment dialog is reported before any waiting edits; edits wait on unapplied
// main-window changes, a running write, the open exit question, or an open profile manager holding
// unapplied changes.
AutoWait CKelvaneDlg::SwitchMustWait() {
    if (parts_.keyDialog && parts_.keyDialog->OpenCount() > 0) return AutoWait::KeyDialog;
    const bool managerEdits = parts_.profileManager && parts_.profileManager->IsOpen() &&
                              parts_.profileManager->HasUnappliedChanges();
    if (dirty_ || applying_ || askingExit_ || managerEdits) return AutoWait::WaitingEdits;
    return AutoWait::None;
}

// Refuses while detached or while any wait applies; true only when SelectProfile reports a switch.
bool CKelvaneDlg::SwitchProfileAutomatically(int profile) {
    if (!KeyboardAttached() || SwitchMustWait() != AutoWait::None) return false;
    return SelectProfile(profile) != 0;
}

void CKelvaneDlg::ProfileReasonChanged() {
    // Nothing to show before the window exists or once the exit has begun.
    if (m_hWnd == nullptr || exiting_) return;
    ShowProfileCaption(m_hWnd, TheKeyboard());
    tray_.SetStatus(ActiveProfileStatus(TheKeyboard()));
}

// Each UTF-16 unit is copied into a wchar_t, which is 16 bits on Windows.
void CKelvaneDlg::Notice(const std::u16string& text) { tray_.ShowNotice(std::wstring(text.begin(), text.end())); }

void CKelvaneDlg::OpenAutoProfilesDialog() {
    if (!autoProfiles_) return;
    RunAutoProfilesDialog(m_hWnd, *autoProfiles_);
    ProfileReasonChanged();
}

}  // namespace kv
