// Kelvane.exe's profile manager and firmware update dialog end to end, through the real main
// window with the virtual keyboard.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "ui/app_messages.h"
#include "app_session_win.h"
#include "device/commands.h"
#include "skin/language.h"
#include "ui/resource_ids.h"

namespace kvtest {
namespace {

using namespace std::chrono_literals;

// Captions are compared with texts looked up in the language chosen at the moment of the call, so
// a test that changes the language gets the new texts from later calls.
std::wstring Text(const char* key) { return kv::LookupText(key, kv::GetLanguageIndex()); }

// Gives the command byte (index 3) of each vendor report the virtual keyboard logged since the
// last ClearLog; reports of three bytes or fewer are skipped. An empty result means the window
// sent nothing.
std::vector<uint8_t> Commands(const AppSession& s) {
    std::vector<std::vector<uint8_t>> reports;
    EXPECT_TRUE(s.Vk().Reports("vendor:", reports));
    std::vector<uint8_t> commands;
    for (const auto& r : reports)
        if (r.size() > 3) commands.push_back(r[3]);
    return commands;
}

// Posting returns at once, so callers see the click's effect only through WaitFor or WaitDialog.
void Post(HWND window, int id) { PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// The session's dialog with that caption, once it shows.
HWND WaitDialog(const AppSession& s, const std::wstring& caption) {
    // If several dialogs carry the caption, the last one enumerated is kept; on timeout the result
    // stays nullptr, which every caller asserts against.
    HWND found = nullptr;
    WaitFor([&] {
        for (HWND d : s.OtherDialogs())
            if (WindowText(d) == caption) found = d;
        return found != nullptr;
    });
    return found;
}

// s is declared before main, so it is constructed first and the constructor body can use it. The
// log is cleared last, so the reports a test counts are only those it causes after the window is
// open.
struct Shown {
    explicit Shown(const std::string& name) : s(name) {
        s.Launch(L"/Start");
        EXPECT_TRUE(WaitFor([&] { return s.TrayPicture() == kv::kIconAttached; }, 30s));
        main = s.MainWindow();
        PostMessageW(main, WM_COMMAND, MAKEWPARAM(ID_TRAY_OPEN, 0), 0);
        EXPECT_TRUE(WaitFor([&] { return s.MainVisible(); }));
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(s.Vk().ClearLog());
    }
    AppSession s;
    HWND main = nullptr;
};

TEST(AppProfiles, TheUpdateDialogRefusesAnEmptyUpdaterPathAndSendsNothing) {
    Shown w("update-dialog");
    Post(w.main, ID_MENU_UPDATE);
    HWND dialog = WaitDialog(w.s, Text("UPDATE_TITLE"));
    ASSERT_NE(dialog, nullptr);
    Post(dialog, IDC_UPDATE_BUTTON);
    HWND box = w.s.WaitMessageBox(Text("MAIN_CAPTION"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), Text("UPDATE_ERROR_FILE"));
    Answer(box, IDOK);
    // Holds only because Shown cleared the log once the window was open: the error box must stop
    // the update before any report goes out.
    EXPECT_TRUE(Commands(w.s).empty());
    Post(dialog, IDC_UPDATE_CANCEL);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));
}

TEST(AppProfiles, TheProfileManagerListsTheKeyboardsProfilesAndSwitchesOnApply) {
    Shown w("profile-manager");
    Post(w.main, IDC_FUNC_PROFILES);
    HWND dialog = WaitDialog(w.s, Text("PROFILE_MANAGER_TITLE"));
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, IDC_PROFILE_LIST);
    // One row per profile; the keyboard's info area numbers them 0 to 2.
    EXPECT_EQ(ListView_GetItemCount(list), 3);
    // Apply starts disabled and is enabled only once a row is chosen.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_PROFILE_APPLY)));
    // Choosing the third row (End) marks it; OK applies, which switches the keyboard and the window's
    // profile buttons.
    PostMessageW(list, WM_KEYDOWN, VK_END, 0);
    PostMessageW(list, WM_KEYUP, VK_END, 0);
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(dialog, IDC_PROFILE_APPLY)) != FALSE; }));
    Post(dialog, IDOK);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 20s));
    std::vector<uint8_t> info;
    ASSERT_TRUE(w.s.Vk().Dump("info", info));
    // The third row is profile index 2, and the window's third profile button follows it.
    EXPECT_EQ(info[kv::kInfoProfileOffset], 2);
    EXPECT_TRUE(WaitFor([&] { return SendDlgItemMessageW(w.main, IDC_PROFILE3, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
}

// A language chosen while the profile manager or the update dialog is open reaches the open dialog at once,
// as it reaches the main window and the key dialog: its caption is the new language's.
TEST(AppProfiles, AnOpenDialogFollowsALanguageChange) {
    // Each case gives the session name, the command that opens the dialog, the key of its caption
    // and the button that closes it.
    const struct {
        const char* session;
        int command;
        const char* titleKey;
        int cancel;
    } cases[] = {
        {"language-profile-manager", IDC_FUNC_PROFILES, "PROFILE_MANAGER_TITLE", IDCANCEL},
        {"language-update-dialog", ID_MENU_UPDATE, "UPDATE_TITLE", IDC_UPDATE_CANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session);
        Shown w(c.session);
        Post(w.main, c.command);
        HWND dialog = WaitDialog(w.s, Text(c.titleKey));
        ASSERT_NE(dialog, nullptr);
        {
            // The registry language is French only inside this block; the destructor restores the
            // earlier value before the dialog is closed.
            ChosenLanguage french(0x040C);
            const std::wstring title = Text(c.titleKey);
            // Without this check, a French title equal to the English one would let the caption
            // check pass with no change at all.
            ASSERT_NE(title, kv::LookupText(c.titleKey, 0)) << "the French title is the English one";
            // The posted index is read after the registry change, so it is the French one.
            PostMessageW(w.main, kv::MSG_LANGUAGE, kv::TAG_LANGUAGE, kv::GetLanguageIndex());
            EXPECT_TRUE(WaitFor([&] { return WindowText(dialog) == title; })) << "the dialog kept its caption";
        }
        Post(dialog, c.cancel);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));
    }
}

}  // namespace
}  // namespace kvtest
