// Kelvane.exe end to end with automatic profiles: stand-in games (one small program copied under the names
// the rules give) come to the front in turn, and the virtual keyboard's log shows the information write that
// switches its profile, once per change; quick passes, edits that wait, a switch by hand and a damaged
// rules file.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ui/app_messages.h"
#include "app_session_win.h"
#include "device/commands.h"
#include "device/report.h"
#include "keys/key_catalogue.h"
#include "keys/key_dialog_win.h"
#include "keys/key_name.h"
#include "skin/language.h"
#include "ui/resource_ids.h"
#include "ui/tray_icon_win.h"

namespace kvtest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr UINT kComeToFront = WM_APP + 1;  // the stand-in game's request to come to the front

std::wstring Text(const char* key) { return kv::LookupText(key, kv::GetLanguageIndex()); }

// The profiles the keyboard was switched to, oldest first (byte 10 of each information write).
std::vector<int> Switches(const AppSession& s) {
    std::vector<std::vector<uint8_t>> reports;
    EXPECT_TRUE(s.Vk().Reports("vendor:", reports));
    std::vector<int> out;
    for (const auto& r : reports)
        if (r.size() > kv::kPayloadByte + kv::kInfoProfileOffset && r[kv::kCommandByte] == kv::CMD_WRITE_INFO)
            out.push_back(r[kv::kPayloadByte + kv::kInfoProfileOffset]);
    return out;
}

void WriteUtf16(const std::wstring& path, const std::wstring& text) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    const unsigned char bom[] = {0xFF, 0xFE};
    WriteFile(f, bom, 2, &done, nullptr);
    WriteFile(f, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &done, nullptr);
    CloseHandle(f);
}

std::string FileBytes(const std::wstring& path) {
    std::string out;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return out;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
    CloseHandle(f);
    return out;
}

// A session whose user folder holds the rules file before the program starts (none for no rules).
struct AutoSession {
    AutoSession(const std::string& name, const std::wstring& rules) : s(name) {
        const std::wstring folder = s.UserFolderRoot() + L"\\Halvorn";
        CreateDirectoryW(folder.c_str(), nullptr);
        rulesFile = folder + L"\\AutoProfiles.ini";
        if (!rules.empty()) WriteUtf16(rulesFile, rules);
        games = s.ScratchFolder(L"games");
    }
    ~AutoSession() {
        for (auto& g : started) {
            TerminateProcess(g.hProcess, 0);
            WaitForSingleObject(g.hProcess, 5000);
            CloseHandle(g.hProcess);
            CloseHandle(g.hThread);
        }
    }
    void Start() {
        s.Launch(L"/Start");
        ASSERT_TRUE(s.WaitInitialised());
        ASSERT_TRUE(WaitFor([&] { return s.TrayPicture() == kv::kIconAttached; }, 30s));
    }
    // Starts the stand-in game under this file name; its window comes to the front. Returns the window.
    HWND StartGame(const std::wstring& fileName) {
        const std::wstring path = games + L"\\" + fileName;
        EXPECT_TRUE(CopyFileW((BinFolder() + L"\\probe\\kv_front_window.exe").c_str(), path.c_str(), FALSE));
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        std::wstring line = L"\"" + path + L"\" " + fileName;
        EXPECT_TRUE(CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, games.c_str(), &si, &pi));
        started.push_back(pi);
        HWND found = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            struct Find {
                DWORD pid;
                HWND window;
            } find{pi.dwProcessId, nullptr};
            EnumWindows(
                [](HWND w, LPARAM p) -> BOOL {
                    auto* f = reinterpret_cast<Find*>(p);
                    DWORD pid = 0;
                    GetWindowThreadProcessId(w, &pid);
                    if (pid != f->pid || !IsWindowVisible(w)) return TRUE;
                    f->window = w;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&find));
            found = find.window;
            return found != nullptr && GetForegroundWindow() == found;
        }));
        return found;
    }
    // Brings the game's window to the front (asked again while the system has not done it).
    static void Front(HWND game) {
        EXPECT_TRUE(WaitFor([&] {
            if (GetForegroundWindow() == game) return true;
            PostMessageW(game, kComeToFront, 0, 0);
            SetForegroundWindow(game);
            return WaitFor([&] { return GetForegroundWindow() == game; }, 500ms);
        }));
    }
    // Waits until the keyboard has been switched `count` times in all; the time from `since` is noted.
    std::vector<int> WaitSwitches(std::size_t count, Clock::time_point since, const char* what) {
        std::vector<int> got;
        Clock::time_point asked = since;
        EXPECT_TRUE(WaitFor([&] {
            asked = Clock::now();  // the keyboard's log is read through its control channel: not counted
            return (got = Switches(s)).size() >= count;
        }, 10s)) << what << L" " << WindowText(s.MainWindow());
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(asked - since).count();
        ::testing::Test::RecordProperty(what, static_cast<int>(ms));
        std::printf("  %s: switched after %lld ms\n", what, static_cast<long long>(ms));
        return got;
    }

    AppSession s;
    std::wstring rulesFile, games;
    std::vector<PROCESS_INFORMATION> started;
};

TEST(AppAutoProfiles, TheProgramInFrontSwitchesTheKeyboardOncePerChange) {
    AutoSession a("auto-follow", L"[Settings]\r\nEnabled=1\r\nDefault=0\r\n[Rules]\r\nalpha.exe=2\r\n\u0418\u0433\u0440\u0430.exe=3\r\n");
    a.Start();
    ASSERT_TRUE(a.s.Vk().ClearLog());

    auto t = Clock::now();
    HWND alpha = a.StartGame(L"alpha.exe");
    EXPECT_EQ(a.WaitSwitches(1, t, "alpha"), (std::vector<int>{1}));

    t = Clock::now();
    HWND game = a.StartGame(L"\u0418\u0413\u0420\u0410.EXE");  // the rule's name in another case
    EXPECT_EQ(a.WaitSwitches(2, t, "non-ASCII name"), (std::vector<int>{1, 2}));

    t = Clock::now();
    AutoSession::Front(alpha);
    EXPECT_EQ(a.WaitSwitches(3, t, "alpha again"), (std::vector<int>{1, 2, 1}));

    // A pass of a tenth of a second over the other game switches nothing; the next one that stays does.
    AutoSession::Front(game);
    std::this_thread::sleep_for(100ms);
    AutoSession::Front(alpha);
    HWND other = a.StartGame(L"other.exe");  // no rule, and the default is to stay
    ASSERT_TRUE(WaitFor([&] { return WindowText(a.s.MainWindow()).find(L"other.exe") != std::wstring::npos; }));
    t = Clock::now();
    AutoSession::Front(game);
    EXPECT_EQ(a.WaitSwitches(4, t, "after a quick pass"), (std::vector<int>{1, 2, 1, 2}));
    (void)other;

    // A switch by hand from the tray holds while the game stays, even past the program's own window.
    HWND main = a.s.MainWindow();
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(ID_TRAY_PROFILE1, 0), 0);
    EXPECT_EQ(a.WaitSwitches(5, Clock::now(), "by hand"), (std::vector<int>{1, 2, 1, 2, 0}));
    EXPECT_TRUE(WaitFor([&] { return WindowText(main).find(Text("AUTO_WHY_HAND")) != std::wstring::npos; }))
        << WindowText(main);
    SetForegroundWindow(main);
    std::this_thread::sleep_for(400ms);  // the program's window stays in front a while, then the game again
    AutoSession::Front(game);
    std::this_thread::sleep_for(400ms);
    t = Clock::now();
    AutoSession::Front(alpha);
    EXPECT_EQ(a.WaitSwitches(6, t, "another program after the hand switch"), (std::vector<int>{1, 2, 1, 2, 0, 1}));

    // The window says which profile and why.
    const std::wstring why = Text("AUTO_WHY_RULE");
    const std::wstring expected = Text("PROFILE_NAME_2") + L": " + why.substr(0, why.find(L"%s")) + L"alpha.exe";
    EXPECT_TRUE(WaitFor([&] { return WindowText(main).rfind(expected, 0) == 0; })) << WindowText(main);
}

TEST(AppAutoProfiles, ADamagedRulesFileIsOffSaidOnceAndKept) {
    const std::wstring damaged = L"[Settings]\r\nEnabled=maybe\r\n[Rules]\r\nalpha.exe=2\r\n";
    AutoSession a("auto-damaged", damaged);
    const std::string before = FileBytes(a.rulesFile);
    a.Start();
    HWND main = a.s.MainWindow();
    ASSERT_TRUE(WaitFor([&] { return GetPropW(main, kv::kTrayNoticesProperty) != nullptr; }));
    ASSERT_TRUE(SettleWindow(main));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GetPropW(main, kv::kTrayNoticesProperty)), 1u);
    EXPECT_EQ(FileBytes(a.rulesFile), before);
    EXPECT_NE(WindowText(main).find(Text("AUTO_WHY_HAND")), std::wstring::npos) << WindowText(main);
}

// An edit made in the key dialog and confirmed: Apply is enabled, nothing written yet.
void EditWithoutApplying(HWND main, const AppSession& s) {
    const auto post = [](HWND w, int id) {
        PostMessageW(w, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(w, id)));
    };
    post(main, kv::ControlOfPictureKey(0));
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (HWND d : s.OtherDialogs())
            if (GetDlgItem(d, kv::IDC_PAGE_KEY) != nullptr) dialog = d;
        return dialog != nullptr;
    }));
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(kv::IDC_PAGE_MEDIA, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(dialog, kv::IDC_PAGE_MEDIA)), SMTO_NORMAL, 5000, &ignored);
    HWND list = GetDlgItem(dialog, kv::IDC_MEDIA_LIST);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(list) != FALSE; }));
    PostMessageW(list, WM_KEYDOWN, VK_HOME, 1);
    PostMessageW(list, WM_KEYDOWN, VK_DOWN, 1);
    ASSERT_TRUE(WaitFor([&] { return SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == 1; }));
    post(dialog, IDOK);
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(main, IDC_APPLY)) != FALSE; }));
}

TEST(AppAutoProfiles, ASwitchWaitsForEditsAndSaysSoThenFollowsApply) {
    AutoSession a("auto-edits", L"[Settings]\r\nEnabled=1\r\nDefault=0\r\n[Rules]\r\nalpha.exe=2\r\n");
    a.Start();
    HWND main = a.s.MainWindow();
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(ID_TRAY_OPEN, 0), 0);
    ASSERT_TRUE(WaitFor([&] { return a.s.MainVisible(); }));
    EditWithoutApplying(main, a.s);
    ASSERT_TRUE(a.s.Vk().ClearLog());

    a.StartGame(L"alpha.exe");
    const std::wstring wait = Text("AUTO_WAIT_EDITS");
    const std::wstring waiting = wait.substr(0, wait.find(L"%s")) + L"alpha.exe";
    ASSERT_TRUE(WaitFor([&] { return WindowText(main).find(waiting) != std::wstring::npos; })) << WindowText(main);
    EXPECT_TRUE(Switches(a.s).empty());

    // Apply writes the edits; the switch follows at once, after the write's end.
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_APPLY, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(main, IDC_APPLY)));
    EXPECT_EQ(a.WaitSwitches(1, Clock::now(), "after Apply"), (std::vector<int>{1}));
    std::vector<std::vector<uint8_t>> reports;
    ASSERT_TRUE(a.s.Vk().Reports("vendor:", reports));
    std::size_t end = reports.size(), info = reports.size();
    for (std::size_t i = 0; i < reports.size(); ++i) {
        if (reports[i][kv::kCommandByte] == kv::CMD_END && end == reports.size()) end = i;
        if (reports[i][kv::kCommandByte] == kv::CMD_WRITE_INFO) info = i;
    }
    EXPECT_LT(end, info) << "the edits are written before the switch";
    EXPECT_TRUE(WaitFor([&] { return WindowText(main).find(waiting) == std::wstring::npos; })) << WindowText(main);
}

// The session's open popup menu (its tracking loop reads the keys posted to its owner), or nullptr.
HWND OpenMenu(const AppSession& s) {
    DWORD program = 0;
    GetWindowThreadProcessId(s.MainWindow(), &program);
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w != nullptr;
         w = FindWindowExW(nullptr, w, L"#32768", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == program && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

// Chooses a popup menu's item from the keyboard: Home or End, then Down as often as asked, then Enter.
void ChooseFromMenu(const AppSession& s, HWND owner, UINT startKey, int downs) {
    ASSERT_TRUE(WaitFor([&] { return OpenMenu(s) != nullptr; })) << "no menu opened";
    PostMessageW(owner, WM_KEYDOWN, startKey, 1);
    for (int i = 0; i < downs; ++i) PostMessageW(owner, WM_KEYDOWN, VK_DOWN, 1);
    PostMessageW(owner, WM_CHAR, L'\r', 1);
    ASSERT_TRUE(WaitFor([&] { return OpenMenu(s) == nullptr; })) << "the menu stayed open";
}

// A new user's first tour: the second profile named "Shooter" in the profile manager, a rule made in the
// automatic-profiles dialog for a game that is running, and the game in front switches the keyboard to
// "Shooter"; the caption and the tray's tooltip say which profile and why.
TEST(AppAutoProfiles, ANewUserNamesAProfileAddsARuleAndTheGameInFrontSwitchesToIt) {
    AutoSession a("auto-walk", L"");
    a.Start();
    HWND main = a.s.MainWindow();
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(ID_TRAY_OPEN, 0), 0);
    ASSERT_TRUE(WaitFor([&] { return a.s.MainVisible(); }));

    // The profile manager: the second row's name cell from the keyboard, typed, Enter; the name is kept
    // whether or not the manager applies.
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_FUNC_PROFILES, BN_CLICKED), 0);
    HWND manager = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (HWND d : a.s.OtherDialogs())
            if (WindowText(d) == Text("PROFILE_MANAGER_TITLE")) manager = d;
        return manager != nullptr;
    }));
    HWND list = GetDlgItem(manager, IDC_PROFILE_LIST);
    for (UINT key : {VK_HOME, VK_DOWN, VK_RIGHT, VK_F2}) PostMessageW(list, WM_KEYDOWN, key, 1);
    HWND editor = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        editor = FindWindowExW(list, nullptr, L"Edit", nullptr);
        return editor != nullptr && IsWindowVisible(editor);
    })) << "the name cell did not open";
    SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Shooter"));
    PostMessageW(editor, WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(editor) || !IsWindow(editor); }));
    PostMessageW(manager, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(manager) || !IsWindowVisible(manager); }));

    // The game runs; the automatic-profiles dialog from the file menu: on, a rule picked from the programs
    // with a window open (the game's name sorts last), for "Shooter" (the second of the three profiles).
    HWND game = a.StartGame(L"Zombie Shooter.exe");
    SetForegroundWindow(main);
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(ID_MENU_AUTO_PROFILES, 0), 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (HWND d : a.s.OtherDialogs())
            if (WindowText(d) == Text("AUTO_TITLE")) dialog = d;
        return dialog != nullptr;
    }));
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(GetDlgItem(dialog, IDC_AUTO_ENABLED), BM_CLICK, 0, 0, SMTO_NORMAL, 5000, &ignored);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_AUTO_RUNNING, BN_CLICKED), 0);
    ChooseFromMenu(a.s, dialog, VK_END, 0);
    ChooseFromMenu(a.s, dialog, VK_HOME, 1);
    const auto saved = [&](const wchar_t* section, const wchar_t* key) {
        wchar_t value[64] = {};
        GetPrivateProfileStringW(section, key, L"", value, 64, a.rulesFile.c_str());
        return std::wstring(value);
    };
    EXPECT_TRUE(WaitFor([&] { return saved(L"Rules", L"Zombie Shooter.exe") == L"2"; })) << FileBytes(a.rulesFile);
    EXPECT_EQ(saved(L"Settings", L"Enabled"), L"1") << FileBytes(a.rulesFile);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));

    // The window minimised, the game in front: the keyboard goes to the second profile, and the user is
    // told why.
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_MINIMIZE, BN_CLICKED), 0);
    ASSERT_TRUE(WaitFor([&] { return IsIconic(main) != FALSE; }));
    ASSERT_TRUE(a.s.Vk().ClearLog());
    const auto t = Clock::now();
    AutoSession::Front(game);
    EXPECT_EQ(a.WaitSwitches(1, t, "the new rule"), (std::vector<int>{1}));
    const std::wstring why = Text("AUTO_WHY_RULE");
    const std::wstring expected = L"Shooter: " + why.substr(0, why.find(L"%s")) + L"Zombie Shooter.exe";
    EXPECT_TRUE(WaitFor([&] { return a.s.TrayTip().find(expected) != std::wstring::npos; })) << a.s.TrayTip();
    EXPECT_EQ(a.s.TrayTip().rfind(Text("KEYBOARD_TRAY_DESC"), 0), 0u) << a.s.TrayTip();
    EXPECT_TRUE(WaitFor([&] { return WindowText(main).rfind(expected, 0) == 0; })) << WindowText(main);
}

// For looking at the dialog: the window and the automatic-profiles dialog with two rules, in the language
// KV_SHOW_LANGUAGE names (0x0409, 0x040C, 0x0804, 0x0404), on screen for KV_SHOW_SECONDS (run with
// --gtest_also_run_disabled_tests --gtest_filter=*ShowTheDialog and take screenshots meanwhile).
TEST(AppAutoProfiles, DISABLED_ShowTheDialog) {
    char value[16] = {};
    const int seconds = GetEnvironmentVariableA("KV_SHOW_SECONDS", value, sizeof value) ? std::atoi(value) : 5;
    const DWORD language =
        GetEnvironmentVariableA("KV_SHOW_LANGUAGE", value, sizeof value) ? std::strtoul(value, nullptr, 16) : 0x0409;
    ChosenLanguage chosen(language);
    AutoSession a("auto-show", L"[Settings]\r\nEnabled=1\r\nDefault=2\r\n[Rules]\r\nZombie Shooter.exe=2\r\n"
                               L"C:\\Games\\\u0418\u0433\u0440\u0430\\\u0418\u0433\u0440\u0430.exe=3\r\n");
    a.Start();
    HWND main = a.s.MainWindow();
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(ID_TRAY_OPEN, 0), 0);
    ASSERT_TRUE(WaitFor([&] { return a.s.MainVisible(); }));
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(ID_MENU_AUTO_PROFILES, 0), 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (HWND d : a.s.OtherDialogs())
            if (WindowText(d) == Text("AUTO_TITLE")) dialog = d;
        return dialog != nullptr;
    }));
    PostMessageW(GetDlgItem(dialog, IDC_AUTO_LIST), WM_KEYDOWN, VK_HOME, 1);
    std::printf("SHOWING\n");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(seconds) * 1000);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

}  // namespace
}  // namespace kvtest
