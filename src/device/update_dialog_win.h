// CKelvane_DlgUpdate: the firmware update dialog, modal over the main window (command 32780, the file
// menu's "Firmware update…"), skinned from "Skins\UpdateDlg.ini". It chooses the updater program, backs the
// profile data up, puts the keyboard into its boot loader and starts the updater. Its texts come from the
// language file. Main window's thread only.
#pragma once

#include <windows.h>

#include <memory>

#include "device/firmware_update.h"
#include "device/keyboard.h"
#include "skin/modal_dialog_part_win.h"
#include "skin/user_dialogs_win.h"

namespace kv {

// What the dialog needs from the window it opens over.
class UpdateDialogHost {
public:
    virtual ~UpdateDialogHost() = default;
    [[nodiscard]] virtual HWND Window() const = 0;
    // The backup button: the profile data saved where the user chooses, through these dialogs, and the user
    // told whether it was.
    virtual void BackUpProfileData(HWND owner, UserDialogs& dialogs) = 0;
    // The keyboard the program talks to.
    [[nodiscard]] virtual Keyboard& TheKeyboard() = 0;
};

class UpdateDialogWindow;

class CKelvane_DlgUpdate final : public ModalDialogPart {
public:
    // launch: the boot request and the updater's start; null for the keyboard and the system's shell.
    explicit CKelvane_DlgUpdate(UpdateDialogHost& host, UserDialogs& dialogs = SystemDialogs(),
                                UpdaterLaunch* launch = nullptr);
    ~CKelvane_DlgUpdate() override;

    INT_PTR RunModal() override;
    [[nodiscard]] bool IsOpen() const override;
    [[nodiscard]] int OpenCount() const override { return IsOpen() ? 1 : 0; }
    void Close() override;
    [[nodiscard]] HWND Handle() const override;

private:
    UpdateDialogHost& host_;
    UserDialogs& dialogs_;
    UpdaterLaunch* launch_;
    std::unique_ptr<UpdateDialogWindow> window_;  // exists while the dialog runs
};

[[nodiscard]] std::unique_ptr<ModalDialogPart> MakeUpdateDialog(UpdateDialogHost& host);

}  // namespace kv
