// The foreground watcher as the system drives it: the hook procedure fed the events the system sends, and
// the kinds of window it tells apart (another program with its executable, this program, the desktop).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_session_win.h"
#include "profiles/foreground_watcher_win.h"

namespace kv {
namespace {

struct Seen {
    FrontKind kind;
    std::u16string path;
};

TEST(ForegroundWatcher, TheHookProcedureTellsWhoCameToTheFront) {
    // Another program with a window: the stand-in game.
    const std::wstring exe = kvtest::BinFolder() + L"\\probe\\kv_front_window.exe";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring line = L"\"" + exe + L"\" watched";
    ASSERT_TRUE(CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    HWND other = nullptr;
    ASSERT_TRUE(kvtest::WaitFor([&] { return (other = FindWindowW(L"KelvaneTestFrontWindow", L"watched")) != nullptr; }));
    HWND own = CreateWindowExW(0, L"STATIC", L"own", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(own, nullptr);

    std::vector<Seen> seen;
    {
        ForegroundWatcher watcher([&](FrontKind kind, const std::u16string& path) { seen.push_back({kind, path}); });
        // Wine sends no foreground events to such a hook: there the watcher looks for itself.
        EXPECT_EQ(watcher.Path(), ForegroundEventsMissing() ? ForegroundPath::Fallback : ForegroundPath::Event);
        ForegroundWatcher::OnWinEvent(nullptr, EVENT_SYSTEM_FOREGROUND, other, OBJID_WINDOW, CHILDID_SELF, 0, 0);
        EXPECT_TRUE(seen.empty()) << "not watching: nothing is looked at";

        watcher.Watch(true);
        seen.clear();  // watching starts with the window in front now, whichever it is
        const struct {
            DWORD event;
            HWND window;
            LONG object;
            bool reported;
            FrontKind kind;
        } cases[] = {
            {EVENT_SYSTEM_FOREGROUND, other, OBJID_WINDOW, true, FrontKind::Program},
            {EVENT_SYSTEM_FOREGROUND, own, OBJID_WINDOW, true, FrontKind::Own},
            {EVENT_SYSTEM_FOREGROUND, GetDesktopWindow(), OBJID_WINDOW, true, FrontKind::Shell},
            {EVENT_SYSTEM_FOREGROUND, nullptr, OBJID_WINDOW, true, FrontKind::Shell},
            {EVENT_OBJECT_CREATE, other, OBJID_WINDOW, false, FrontKind::Program},
            {EVENT_SYSTEM_FOREGROUND, other, OBJID_CARET, false, FrontKind::Program},
        };
        for (const auto& c : cases) {
            const std::size_t before = seen.size();
            ForegroundWatcher::OnWinEvent(nullptr, c.event, c.window, c.object, CHILDID_SELF, 0, 0);
            ASSERT_EQ(seen.size(), before + (c.reported ? 1 : 0)) << c.event;
            if (c.reported) {
                EXPECT_EQ(seen.back().kind, c.kind);
            }
        }
        // The program is named by its executable's full path.
        const std::u16string path = seen.front().path;
        EXPECT_EQ(std::wstring(path.begin(), path.end()).find(L"kv_front_window.exe"), path.size() - 19)
            << std::wstring(path.begin(), path.end());

        watcher.Watch(false);
        const std::size_t before = seen.size();
        ForegroundWatcher::OnWinEvent(nullptr, EVENT_SYSTEM_FOREGROUND, other, OBJID_WINDOW, CHILDID_SELF, 0, 0);
        EXPECT_EQ(seen.size(), before);
    }
    DestroyWindow(own);
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
}

}  // namespace
}  // namespace kv
