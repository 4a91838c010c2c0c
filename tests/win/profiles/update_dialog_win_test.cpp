// The firmware update dialog against the virtual keyboard: Update without an updater sends nothing; with
// one, the keyboard goes into boot mode, the updater starts and the path is emptied; backup writes a file.
#include <gtest/gtest.h>

#include "device/commands.h"
#include "device/update_dialog_win.h"
#include "data/profile_data.h"
#include "profile_test_host_win.h"
#include "profiles/profile_exchange.h"
#include "device/update_dialog_ids.h"
#include "ui/resource_ids.h"  // the main window's file menu

namespace kv {
namespace {

using kvtest::Click;
using kvtest::Keyboard;

// Each test starts from an attached keyboard with no faults, an empty log and no updater path, so
// VendorCommands and BootMode see only what the test itself caused.
class UpdateDialogVk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Keyboard().Attach());  // also ends boot mode
        ASSERT_TRUE(Keyboard().ClearFaults());
        ASSERT_TRUE(Keyboard().ClearLog());
        // UpdaterPath is program-wide state that the dialog reads and Cancel empties; clearing it
        // keeps one test's path from reaching the next.
        UpdaterPath().clear();
    }
    // Attaching again means a test that left the keyboard in boot mode or detached does not affect
    // later tests.
    void TearDown() override { (void)Keyboard().Attach(); }
    static std::string BootMode() {
        std::string value;
        EXPECT_TRUE(Keyboard().StatusValue("boot-mode", value));
        return value;
    }
    // A program every system has that starts and ends at once.
    static std::wstring HarmlessProgram() {
        wchar_t folder[MAX_PATH] = {};
        GetSystemDirectoryW(folder, MAX_PATH);
        return std::wstring(folder) + L"\\hostname.exe";
    }

    kvtest::TestHost host_;
    kvtest::ScriptedDialogs dialogs_;
    // Declared after host_ and dialogs_, so both exist when the dialog is built with references to
    // them.
    CKelvane_DlgUpdate dialog_{host_, dialogs_};
};

TEST_F(UpdateDialogVk, UpdateWithoutAnUpdaterShowsItsMessageAndSendsNothing) {
    kvtest::RunModalWith(dialog_, [&](HWND d) {
        Click(d, IDC_UPDATE_BUTTON);
        EXPECT_TRUE(IsWindow(d));
    });
    // The click shows exactly one message and leaves the dialog open.
    EXPECT_EQ(dialogs_.told, std::vector<std::wstring>{Text("UPDATE_ERROR_FILE")});
    EXPECT_TRUE(kvtest::VendorCommands().empty());
    EXPECT_EQ(BootMode(), "no");
}

TEST_F(UpdateDialogVk, AStartedUpdaterPutsTheKeyboardInBootModeAndEmptiesThePath) {
    const std::wstring updater = HarmlessProgram();
    // Skipped rather than failed where the system folder has no hostname.exe.
    if (GetFileAttributesW(updater.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no hostname.exe";
    // One queued choice answers the file dialog that the Open button shows.
    dialogs_.files = {FileChoice{updater, 0}};
    const INT_PTR result = kvtest::RunModalWith(dialog_, [&](HWND d) {
        Click(d, IDC_UPDATE_OPEN);
        wchar_t shown[MAX_PATH] = {};
        GetDlgItemTextW(d, IDC_UPDATE_PATH, shown, MAX_PATH);
        EXPECT_EQ(std::wstring(shown), updater);
        Click(d, IDC_UPDATE_BUTTON);
    });
    // IDOK means Update ended the dialog itself, so the Cancel that RunModalWith posts to a
    // still-open dialog never came into play.
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(dialogs_.told.empty());
    EXPECT_EQ(dialogs_.requests.at(0).filters.at(0).pattern, L"*.exe");
    // Exactly one vendor report, the boot command, reached the keyboard.
    EXPECT_EQ(kvtest::VendorCommands(), std::vector<uint8_t>{CMD_ENTER_BOOT});
    EXPECT_EQ(BootMode(), "yes");
    EXPECT_TRUE(UpdaterPath().empty());

    // Once more: the path is empty, so the file message comes and nothing more is sent.
    ASSERT_TRUE(Keyboard().Attach());
    ASSERT_TRUE(Keyboard().ClearLog());
    kvtest::RunModalWith(dialog_, [&](HWND d) { Click(d, IDC_UPDATE_BUTTON); });
    EXPECT_EQ(dialogs_.told, std::vector<std::wstring>{Text("UPDATE_ERROR_FILE")});
    EXPECT_TRUE(kvtest::VendorCommands().empty());
}

TEST_F(UpdateDialogVk, ARefusedBootRequestKeepsTheDialogAndThePath) {
    const std::wstring updater = HarmlessProgram();
    if (GetFileAttributesW(updater.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no hostname.exe";
    UpdaterPath() = updater;
    // With the keyboard detached the boot request is refused, so Update must show the boot error
    // and keep both the dialog and the path.
    ASSERT_TRUE(Keyboard().Detach());
    kvtest::RunModalWith(dialog_, [&](HWND d) {
        Click(d, IDC_UPDATE_BUTTON);
        EXPECT_TRUE(IsWindow(d));
        EXPECT_EQ(UpdaterPath(), std::filesystem::path(updater));
    });
    EXPECT_EQ(dialogs_.told, std::vector<std::wstring>{Text("UPDATE_ERROR_BOOT")});
    EXPECT_TRUE(UpdaterPath().empty()) << "closing the dialog is Cancel, which empties the path";
}

TEST_F(UpdateDialogVk, CancelEmptiesThePathAndBackupWritesTheProfileData) {
    UpdaterPath() = HarmlessProgram();
    const std::filesystem::path backup = kvtest::TestEnvironment().scratch / "backup.kvp";
    // The first backup goes to a writable file; the second names a folder that does not exist and
    // fails, so the two messages come in that order.
    dialogs_.files = {FileChoice{backup.wstring(), 0}, FileChoice{(kvtest::TestEnvironment().scratch / "no" / "x.kvp").wstring(), 0}};
    const INT_PTR result = kvtest::RunModalWith(dialog_, [&](HWND d) {
        Click(d, IDC_UPDATE_BACKUP);
        Click(d, IDC_UPDATE_BACKUP);
        Click(d, IDC_UPDATE_CANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(UpdaterPath().empty());
    EXPECT_EQ(dialogs_.told, (std::vector<std::wstring>{Text("UPDATE_BACKUP_OK"), Text("UPDATE_BACKUP_FAILED")}));
    ProfileContent back;
    ASSERT_EQ(ReadProfileForImport(backup, back).code, kValidateOk);
    // The profile data is shared, so its lock is held while its macros are compared with the
    // file's.
    std::lock_guard<std::mutex> hold(TheProfileData().lock);
    EXPECT_EQ(back.macros, TheProfileData().content.macros);
}

// The file menu's item of the dialog shows the language text whenever the menu opens.
TEST(UpdateDialogMenu, TheMenuItemTakesItsLanguageText) {
    kvtest::TestHost host;
    const std::unique_ptr<ModalDialogPart> part = MakeUpdateDialog(host);
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_FILE_MENU));
    ASSERT_NE(menu, nullptr);
    HMENU popup = GetSubMenu(menu, 0);
    // Sent to the host window, as the system does just before a popup menu opens; the item's text
    // is read back afterwards.
    SendMessageW(host.Window(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    wchar_t text[128] = {};
    GetMenuStringW(popup, ID_MENU_UPDATE, text, 128, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(text), Text("MENU_UPDATE"));
    // The menu was loaded from the test module's resources and never attached to a window, so it
    // is destroyed here.
    DestroyMenu(menu);
}

}  // namespace
}  // namespace kv
