// The profile flows of the main window: loading the keyboard's data when it is attached, switching the
// keyboard's profile with its refusal and its question about unapplied changes, and export and import of
// profile data (the profile data file or its JSON form) through the system's file dialogs.
// Main window's thread only.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "keys/key_dialog_win.h"
#include "profiles/backup_extras.h"
#include "profiles/profile_manager_win.h"
#include "profiles/waiting_edits_win.h"
#include "skin/user_dialogs_win.h"

namespace kv {

// What the flows need from the window, besides what the attach's waiting edits need.
class ProfileFlowsHost : public WaitingEditsHost {
public:
    [[nodiscard]] virtual HWND Window() const = 0;
    // Apply as the Apply button runs it (busy animation, write-out); true when everything was written.
    [[nodiscard]] virtual bool ApplyNow() = 0;
    // Runs work that writes to the keyboard as Apply does: on a thread of its own with the busy animation,
    // the window pumping its messages while every window that could start another write is disabled.
    virtual void RunKeyboardWork(const std::function<void()>& work) = 0;
    // Every key and G-key button's checked look and tooltip from the working data (after a load or store).
    virtual void RefreshKeyMarks() = 0;
    // The keyboard's macro memory in bytes as read when it was attached, 0 while not known. May be asked
    // from inside RunKeyboardWork's work.
    [[nodiscard]] virtual std::size_t KnownMacroCapacity() const = 0;
    // The part of a JSON backup beside the profile data (lighting, per-key colours, colour sets, profile
    // names); null when the window keeps none.
    [[nodiscard]] virtual BackupExtras* TheBackupExtras() { return nullptr; }
    // After an import restored that part: the window shows the lighting and the profile names again.
    virtual void BackupExtrasRestored() {}
};

// Profile flows of the window: attach load, profile switch with its prompts, export and import.
class ProfileFlowsPart {
public:
    virtual ~ProfileFlowsPart() = default;
    // MSG_PROFILE: ensure the user folder, read the keyboard into the working file and load it; edits that
    // wait to be applied (the window's, or those kept from the last run) are kept instead.
    virtual void LoadOnAttach() = 0;
    // Switches the keyboard to the profile (may ask PROFILE_SELECT_PROMPT); 0 when refused or failed.
    virtual int SwitchProfile(int profile) = 0;
    virtual void Import() = 0;  // file menu 32776
    virtual void Export() = 0;  // file menu 32777
};

class ProfileFlows final : public ProfileFlowsPart {
public:
    // The key assignment dialog and the profile manager may be null (not part of the window).
    ProfileFlows(ProfileFlowsHost& host, KeyAssignmentPart* keyDialog, ProfileManagerPart* profileManager,
                 UserDialogs& dialogs = SystemDialogs());

    void LoadOnAttach() override;
    int SwitchProfile(int profile) override;
    void Import() override;
    void Export() override;

    // Imports the file as the menu's import does after its dialog.
    void ImportFile(const std::wstring& path);
    [[nodiscard]] bool QuestionOpen() const { return questionOpen_; }

private:
    ProfileFlowsHost& host_;
    KeyAssignmentPart* keyDialog_;
    ProfileManagerPart* profileManager_;
    UserDialogs& dialogs_;
    bool questionOpen_ = false;
};

// The window's profile flows, with the key assignment dialog and the profile manager made before them.
[[nodiscard]] std::unique_ptr<ProfileFlowsPart> MakeProfileFlows(ProfileFlowsHost& host, KeyAssignmentPart* keyDialog,
                                                                 ProfileManagerPart* profileManager);

// The update dialog's backup: a save dialog for a profile data file (or its JSON form, with the extras when
// given: a full backup), the working data written there, and a message saying whether it was.
void BackUpWorkingData(HWND owner, UserDialogs& dialogs, BackupExtras* extras = nullptr);

}  // namespace kv
