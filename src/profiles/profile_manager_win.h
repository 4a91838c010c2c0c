// CKelvane_DlgProfile: the profile manager, modal over the main window (its button 1005), skinned from
// "Skins\Profile.ini". A list of profile data files (the keyboard's three profiles first, then files the
// user added or loaded), the marked row being the profile the keyboard uses; Apply stores the list in the
// framework's settings, switches the keyboard to the marked profile and reads the keyboard into the working
// file. Its texts come from the language file. Main window's thread only.
#pragma once

#include <windows.h>

#include <memory>

#include "device/keyboard.h"
#include "profiles/profile_list.h"
#include "skin/modal_dialog_part_win.h"
#include "skin/user_dialogs_win.h"

namespace kv {

// What the profile manager needs from the window it opens over.
class ProfileManagerHost {
public:
    virtual ~ProfileManagerHost() = default;
    [[nodiscard]] virtual HWND Window() const = 0;
    // Unsaved key or macro changes: mirrored by the window's Apply.
    [[nodiscard]] virtual bool IsDirty() const = 0;
    virtual void SetDirty(bool dirty) = 0;
    // Apply as the Apply button runs it; true when everything was written.
    [[nodiscard]] virtual bool ApplyNow() = 0;
    // The window's SelectProfile: lighting, panel, and the keyboard switched; 0 when the switch was refused.
    virtual int SelectProfile(int profile) = 0;
    // Every key and G-key button's checked look and tooltip from the working data.
    virtual void RefreshKeyMarks() = 0;
    // The keyboard the program talks to.
    [[nodiscard]] virtual Keyboard& TheKeyboard() = 0;
};

// The profile manager as the window and its profile flows hold it.
class ProfileManagerPart : public ModalDialogPart {
public:
    // Its Apply is enabled, so its list holds changes not applied yet.
    [[nodiscard]] virtual bool HasUnappliedChanges() const = 0;
    // The keyboard switched to this profile with nothing unapplied; its row is marked.
    virtual void DeviceProfileChanged(int profile) = 0;
};

class ProfileManagerWindow;

class CKelvane_DlgProfile final : public ProfileManagerPart {
public:
    // store: where the list is kept (the window's wiring gives the framework's per-user settings, section
    // "PROFILES").
    CKelvane_DlgProfile(ProfileManagerHost& host, UserDialogs& dialogs, ProfileListStore& store);
    ~CKelvane_DlgProfile() override;

    INT_PTR RunModal() override;
    [[nodiscard]] bool IsOpen() const override;
    [[nodiscard]] int OpenCount() const override;
    void Close() override;
    [[nodiscard]] HWND Handle() const override;
    [[nodiscard]] bool HasUnappliedChanges() const override;
    void DeviceProfileChanged(int profile) override;

private:
    ProfileManagerHost& host_;
    UserDialogs& dialogs_;
    ProfileListStore& store_;
    std::unique_ptr<ProfileManagerWindow> window_;  // exists while the dialog runs
};

[[nodiscard]] std::unique_ptr<ProfileManagerPart> MakeProfileManagerDialog(ProfileManagerHost& host,
                                                                           ProfileListStore& store);

}  // namespace kv
