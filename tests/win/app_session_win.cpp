/*
 * Drives Kelvane.exe from outside its process for the tests: AppSession points each program it
 * starts at a virtual keyboard channel and a scratch folder through environment variables, and
 * finds the program's windows by enumerating the top-level windows of its first still-running
 * process. It terminates what it started when destroyed. ShownSession builds on it to reach an
 * attached keyboard and a visible main window. The free functions wait either by polling (WaitFor)
 * or by a round trip through the window's queue (SettleWindow), read window and message box texts,
 * and run kvtool.
 */
#include "app_session_win.h"

#include <thread>

#include <gtest/gtest.h>

#include "ui/app_messages.h"
#include "skin/language.h"
#include "ui/resource_ids.h"
#include "ui/tray_icon_win.h"

namespace kvtest {
namespace {

// Each char becomes one wchar_t, so only ASCII names keep their meaning.
std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Carries the wanted process id, the filter and the results through EnumWindows' LPARAM.
struct Search {
    DWORD pid;
    std::function<bool(HWND)> match;
    std::vector<HWND> found;
};

// Always returns TRUE, so every top-level window is visited; the filter runs only on windows of
// the wanted process.
BOOL CALLBACK Visit(HWND w, LPARAM p) {
    auto& s = *reinterpret_cast<Search*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == s.pid && s.match(w)) s.found.push_back(w);
    return TRUE;
}

std::vector<HWND> TopWindowsOf(DWORD pid, std::function<bool(HWND)> match) {
    Search s{pid, std::move(match), {}};
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// "#32770" is the system dialog class, shared by dialogs and message boxes alike.
bool IsDialogClass(HWND w) {
    wchar_t cls[64] = {};
    GetClassNameW(w, cls, 64);
    return std::wstring(cls) == L"#32770";
}

// Failures are ignored: a file still held open leaves it and its folder in place.
void DeleteTree(const std::wstring& folder) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) DeleteTree(path);
            else DeleteFileW(path.c_str());
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

// Everything before the last backslash or slash of the test executable's path; Kelvane.exe,
// kvtool.exe and the Skins folder are looked up there.
std::wstring BinFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p = path;
    return p.substr(0, p.find_last_of(L"\\/"));
}

// Polls every 20 ms. The predicate is checked once more after the deadline, so a condition that
// becomes true during the last sleep still counts; with a zero limit it is called twice.
bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (pred()) return true;
        if (std::chrono::steady_clock::now() >= end) return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Each round posts a fresh number and waits until the window's property shows it. Everything
// posted earlier has then been taken off the queue, and later rounds also cover messages that the
// handlers posted in the meantime.
bool SettleWindow(HWND w, int rounds, std::chrono::milliseconds limit) {
    // The test build of the program notes the number of each "KelvaneTestSettle" its window's thread takes
    // from its queue in the window's property "KelvaneTestSettled"; posted messages are taken in order.
    static const UINT settle = RegisterWindowMessageW(L"KelvaneTestSettle");
    // Shared by all windows and calls, so each mark is new and a property left by an earlier round
    // can never match.
    static uintptr_t next = 0;
    for (int r = 0; r < rounds; ++r) {
        const uintptr_t mark = ++next;
        // Fails at once if the window is gone or the post is refused.
        if (!IsWindow(w) || !PostMessageW(w, settle, 0, static_cast<LPARAM>(mark))) return false;
        if (!WaitFor([&] { return reinterpret_cast<uintptr_t>(GetPropW(w, L"KelvaneTestSettled")) == mark; },
                     limit))
            return false;
    }
    return true;
}

// The test process id and the session name make the channel and the scratch folder distinct for
// each session and each concurrent test process.
AppSession::AppSession(const std::string& name, bool attached)
    : vk_("kv-app-" + name + "-" + std::to_string(GetCurrentProcessId())) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    scratch_ = std::wstring(temp) + L"kv_app_" + Widen(name) + L"_" + std::to_wstring(GetCurrentProcessId());
    // Clears leftovers of an earlier run with the same name and id before the folder is recreated.
    DeleteTree(scratch_);
    CreateDirectoryW(scratch_.c_str(), nullptr);
    userRoot_ = scratch_ + L"\\local";
    CreateDirectoryW(userRoot_.c_str(), nullptr);
    // Inherited by every program the session starts.
    SetEnvironmentVariableW(L"KELVANE_VK_CHANNEL", Widen(vk_.channel()).c_str());
    SetEnvironmentVariableW(L"KELVANE_VK_STATE", (scratch_ + L"\\keyboard.state").c_str());
    // With "0" the virtual keyboard starts detached, and the test attaches it later through
    // Vk().Attach().
    SetEnvironmentVariableW(L"KELVANE_VK_ATTACHED", attached ? L"1" : L"0");
    SetEnvironmentVariableW(L"KELVANE_TEST_LOCAL_APPDATA", userRoot_.c_str());
}

// Newest first: a process still running is terminated with exit code 1 and given up to 10 s to end
// before its handle is closed.
AppSession::~AppSession() {
    for (auto it = launched_.rbegin(); it != launched_.rend(); ++it) {
        if (WaitForSingleObject(it->process, 0) == WAIT_TIMEOUT) {
            TerminateProcess(it->process, 1);
            WaitForSingleObject(it->process, 10000);
        }
        CloseHandle(it->process);
    }
    // The daemon leaves by itself once the mutex is gone; give it no reason to hold files.
    DeleteTree(scratch_);
}

// The exe path is quoted and the working folder is the given folder. Only a successful start is
// recorded; on failure the returned Launched keeps its defaults.
Launched AppSession::Launch(const std::wstring& args, const std::wstring& folder) {
    std::wstring exe = folder + L"\\Kelvane.exe";
    std::wstring line = L"\"" + exe + L"\"" + (args.empty() ? L"" : L" " + args);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    Launched l;
    if (CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi)) {
        // The thread handle is not needed; the process handle stays open until the destructor.
        CloseHandle(pi.hThread);
        l.process = pi.hProcess;
        l.pid = pi.dwProcessId;
        launched_.push_back(l);
    }
    return l;
}

std::wstring AppSession::ScratchFolder(const std::wstring& name) const {
    const std::wstring folder = scratch_ + L"\\" + name;
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// The first launched process still running; 0 once all have exited.
DWORD AppSession::Pid() const {
    for (const auto& l : launched_)
        if (WaitForSingleObject(l.process, 0) == WAIT_TIMEOUT) return l.pid;
    return 0;
}

// Returns STILL_ACTIVE both for a missing handle and for a process still running after the limit.
DWORD AppSession::WaitExit(const Launched& p, std::chrono::milliseconds limit) {
    if (p.process == nullptr) return STILL_ACTIVE;
    if (WaitForSingleObject(p.process, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(p.process, &code);
    return code;
}

// The main window is recognized by the tag in its GWLP_USERDATA, not by its class or title.
HWND AppSession::MainWindow() const {
    const auto found = TopWindowsOf(Pid(), [](HWND w) {
        return static_cast<uint32_t>(GetWindowLongPtrW(w, GWLP_USERDATA)) == kv::kMainWindowTag;
    });
    return found.empty() ? nullptr : found.front();
}

// A nonzero tray picture means the main window exists and has set its property.
bool AppSession::WaitInitialised(std::chrono::milliseconds limit) {
    return WaitFor([this] { return TrayPicture() != 0; }, limit);
}

unsigned AppSession::TrayPicture() const {
    HWND main = MainWindow();
    if (main == nullptr) return 0;
    // The icon number is stored as the property's handle value.
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(GetPropW(main, kv::kTrayPictureProperty)));
}

std::wstring AppSession::TrayTip() const {
    HWND main = MainWindow();
    if (main == nullptr) return {};
    // The tip is a global atom whose number is the property's value; its name is read back,
    // truncated to 255 characters.
    const auto atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(GetPropW(main, kv::kTrayTipProperty)));
    wchar_t text[256] = {};
    if (atom == 0 || GlobalGetAtomNameW(atom, text, 256) == 0) return {};
    return text;
}

bool AppSession::MainVisible() const {
    HWND main = MainWindow();
    return main != nullptr && IsWindowVisible(main);
}

// A message box is told apart from other dialogs by its static text control 0xFFFF, the same
// control MessageBoxText reads.
HWND AppSession::FindMessageBox(const std::wstring& caption) const {
    HWND main = MainWindow();
    const auto found = TopWindowsOf(Pid(), [&](HWND w) {
        return w != main && IsDialogClass(w) && IsWindowVisible(w) && WindowText(w) == caption &&
               GetDlgItem(w, 0xFFFF) != nullptr;
    });
    return found.empty() ? nullptr : found.front();
}

HWND AppSession::WaitMessageBox(const std::wstring& caption, std::chrono::milliseconds limit) {
    HWND box = nullptr;
    WaitFor([&] { return (box = FindMessageBox(caption)) != nullptr; }, limit);
    return box;
}

// Message boxes are included, since they share the dialog class.
std::vector<HWND> AppSession::OtherDialogs() const {
    HWND main = MainWindow();
    return TopWindowsOf(Pid(), [&](HWND w) { return w != main && IsDialogClass(w) && IsWindowVisible(w); });
}

// A nonzero profile detaches the keyboard, sets that profile and attaches it again; 0 keeps the
// keyboard's profile.
ShownSession::ShownSession(const std::string& name, int keyboardProfile) : s(name) {
    using namespace std::chrono_literals;
    s.Launch(L"/Start");
    EXPECT_TRUE(WaitFor([&] { return s.TrayPicture() == kv::kIconAttached; }, 30s));
    main = s.MainWindow();
    if (keyboardProfile != 0) {
        // The keyboard comes in again on another profile: the window takes it over on attach.
        EXPECT_TRUE(s.Vk().Detach());
        EXPECT_TRUE(WaitFor([&] { return s.TrayPicture() == kv::kIconNoKeyboard; }));
        EXPECT_TRUE(s.Vk().SetProfile(keyboardProfile));
        EXPECT_TRUE(s.Vk().Attach());
        EXPECT_TRUE(WaitFor([&] { return s.TrayPicture() == kv::kIconAttached; }));
    }
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(ID_TRAY_OPEN, 0), 0);
    EXPECT_TRUE(WaitFor([&] { return s.MainVisible(); }));
    // The pause before ClearLog keeps the reports of opening the window out of what the test
    // counts.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(s.Vk().ClearLog());
}

// Clicks the default button, checks the confirmation prompt and answers Yes; it returns without
// waiting for the write-out.
void ShownSession::RestoreDefaults() {
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_FUNC_DEFAULT, BN_CLICKED), 0);
    HWND box = s.WaitMessageBox(kv::LookupText("MAIN_CAPTION", kv::GetLanguageIndex()));
    // On failure the assertion returns from RestoreDefaults without answering anything.
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), kv::LookupText("MAIN_PROMPT_DEFAULT", kv::GetLanguageIndex()));
    Answer(box, IDYES);
}

std::vector<std::vector<uint8_t>> VendorReports(const AppSession& s) {
    std::vector<std::vector<uint8_t>> reports;
    EXPECT_TRUE(s.Vk().Reports("vendor:", reports));
    return reports;
}

DWORD RunKvtool(const std::wstring& arguments) {
    // kvtool gets an attached keyboard. Afterwards the variable is set to "0", whatever it held
    // before, so later launches start detached. The exit code stays 0xFFFFFFFF if the start fails.
    SetEnvironmentVariableW(L"KELVANE_VK_ATTACHED", L"1");
    std::wstring line = L"\"" + BinFolder() + L"\\kvtool.exe\" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    DWORD code = 0xFFFFFFFF;
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
        WaitForSingleObject(pi.hProcess, 60000);
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    SetEnvironmentVariableW(L"KELVANE_VK_ATTACHED", L"0");
    return code;
}

// Remembers whether a language value existed and what it was; the destructor restores it, or
// deletes the value if there was none.
ChosenLanguage::ChosenLanguage(DWORD id) {
    DWORD size = sizeof before_;
    had_ = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Halvorn", L"dwLanguageId", RRF_RT_REG_DWORD, nullptr, &before_,
                        &size) == ERROR_SUCCESS;
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Halvorn", L"dwLanguageId", REG_DWORD, &id, sizeof id);
}

ChosenLanguage::~ChosenLanguage() {
    if (had_) RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Halvorn", L"dwLanguageId", REG_DWORD, &before_, sizeof before_);
    else RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Halvorn", L"dwLanguageId");
}

// Longer texts are cut to 511 characters.
std::wstring WindowText(HWND w) {
    wchar_t text[512] = {};
    GetWindowTextW(w, text, 512);
    return text;
}

// 0xFFFF is the id of a message box's text control.
std::wstring MessageBoxText(HWND box) {
    wchar_t text[1024] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 1024);
    return text;
}

void Answer(HWND box, int button) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); }

// The scan code goes into bits 16 to 23, where a key message's lParam carries it.
kv::KeyCode CodeOf(WORD virtualKey) {
    return kv::KeyCodeFromMessage(static_cast<uint8_t>(virtualKey), MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC) << 16);
}

// 0 when the picture has no key with that code.
int ControlOfKey(WORD virtualKey) {
    for (int position = 0; position < kv::kPictureKeyCount; ++position)
        if (kv::PictureKeyCode(position) == CodeOf(virtualKey)) return kv::ControlOfPictureKey(position);
    return 0;
}

// Returns false when the dump fails or its size differs from the block's; the block is then left
// untouched.
bool KeyTableOf(const AppSession& s, const std::string& area, kv::KeyTableBlock& block) {
    std::vector<uint8_t> bytes;
    if (!s.Vk().Dump(area, bytes) || bytes.size() != block.size()) return false;
    std::copy(bytes.begin(), bytes.end(), block.begin());
    return true;
}

}  // namespace kvtest
