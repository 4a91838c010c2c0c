// Kelvane.exe as a user first sees it: where its windows open (inside the work area, the dialogs centred
// over the main window), and a language chosen from the file menu reaching the open windows at once. The
// test command runs this suite a second time on a display scaled to 150 %, where the main window at its
// full density would be wider than the 1600 x 1000 screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app_session_win.h"
#include "lighting/lighting_panel_win.h"
#include "profiles/profile_names.h"
#include "skin/language.h"
#include "ui/resource_ids.h"

namespace kvtest {
namespace {

using namespace std::chrono_literals;

void Post(HWND window, int id) { PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

RECT WindowRect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

RECT WorkAreaOf(HWND w) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

::testing::AssertionResult InsideWorkArea(HWND w, HWND mainWindow) {
    const RECT r = WindowRect(w), area = WorkAreaOf(mainWindow);
    if (r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "window " << r.left << "," << r.top << "-" << r.right << "," << r.bottom
                                         << " outside the work area " << area.left << "," << area.top << "-"
                                         << area.right << "," << area.bottom;
}

// The one dialog of the session that is not the main window, once it shows.
HWND WaitOtherDialog(const AppSession& s) {
    HWND found = nullptr;
    WaitFor([&] {
        const auto dialogs = s.OtherDialogs();
        found = dialogs.size() == 1 ? dialogs.front() : nullptr;
        return found != nullptr;
    });
    return found;
}

int Centre(LONG a, LONG b) { return static_cast<int>((a + b) / 2); }

TEST(AppLook, TheMainWindowAndEveryDialogOpenInsideTheWorkAreaTheDialogsCentredOverIt) {
    ShownSession w("look-placement");
    ASSERT_NE(w.main, nullptr);
    EXPECT_TRUE(InsideWorkArea(w.main, w.main)) << "main window";
    const RECT main = WindowRect(w.main);
    // Drawn whole, its own proportions kept (the skin is 1120 x 668) however far it was scaled down.
    EXPECT_NEAR((main.right - main.left) * 668.0 / (main.bottom - main.top), 1120.0, 3.0);

    const struct {
        const char* what;
        int command;  // on the main window
        int close;    // on the dialog
        bool centred;
    } cases[] = {
        {"key dialog on A", 0, IDCANCEL, false},
        {"profile manager", IDC_FUNC_PROFILES, IDCANCEL, true},
        {"firmware update", ID_MENU_UPDATE, IDC_UPDATE_CANCEL, true},
        {"automatic profiles", ID_MENU_AUTO_PROFILES, IDOK, true},
        {"about", ID_TRAY_ABOUT, IDOK, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Post(w.main, c.command != 0 ? c.command : ControlOfKey('A'));
        HWND dialog = WaitOtherDialog(w.s);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(SettleWindow(dialog));
        EXPECT_TRUE(InsideWorkArea(dialog, w.main));
        if (c.centred) {
            const RECT d = WindowRect(dialog);
            EXPECT_NEAR(Centre(d.left, d.right), Centre(main.left, main.right), 10);
            EXPECT_NEAR(Centre(d.top, d.bottom), Centre(main.top, main.bottom), 10);
        }
        Post(dialog, c.close);
        ASSERT_TRUE(WaitFor([&] { return w.s.OtherDialogs().empty(); }));
    }
}

// A text of the language file; "CAPTION" is the main window's caption, which names the profile in use (the
// keyboard's first, chosen by hand) before the program.
std::wstring Text(const char* section, const char* key, int language) {
    if (std::string(section) == "LIGHT") return kv::LookupLightText(key, language);
    if (std::string(section) == "CAPTION")
        return kv::LookupText(kv::ProfileNameKey(0), language) + L": " + kv::LookupText("AUTO_WHY_HAND", language) +
               kv::LookupText("PROFILE_TIP", language);
    return kv::LookupText(key, language);
}

// The file menu's language items store the choice and every open window shows the new texts at once: the
// main window's buttons and caption, the lighting panel's labels, the open About box.
TEST(AppLook, ALanguageChosenFromTheFileMenuChangesTheOpenWindowsAtOnce) {
    ChosenLanguage english(0x0409);  // the choice made here is undone afterwards
    ShownSession w("look-language");
    ASSERT_NE(w.main, nullptr);
    Post(w.main, ID_TRAY_ABOUT);
    HWND about = WaitOtherDialog(w.s);
    ASSERT_NE(about, nullptr);

    namespace panel = kv::lighting_panel;
    const struct {
        HWND window;
        int control;  // 0: the window's own caption
        const char* section;
        const char* key;
    } texts[] = {
        {w.main, 0, "CAPTION", "MAIN_CAPTION"},
        {w.main, IDC_APPLY, "TEXT", "PROFILE_APPLY"},
        {w.main, IDC_FUNC_MACRO, "TEXT", "PROFILE_MACRO"},
        {w.main, IDC_PROFILE1, "TEXT", "PROFILE_1"},
        {w.main, IDC_USB_STATIC, "LIGHT", "Usb"},
        {w.main, panel::IDC_TITLE, "LIGHT", "Deng"},
        {w.main, panel::IDC_BRIGHTNESS_LABEL, "LIGHT", "Light"},
        {w.main, panel::IDC_SPEED_LABEL, "LIGHT", "Speed"},
        {about, 0, "TEXT", "LANG_ABOUT_TITLE"},
    };
    auto shows = [&](int language) {
        for (const auto& t : texts) {
            HWND shown = t.control != 0 ? GetDlgItem(t.window, t.control) : t.window;
            if (WindowText(shown) != Text(t.section, t.key, language)) return false;
        }
        return true;
    };
    auto expectShown = [&](int language) {
        for (const auto& t : texts) {
            HWND shown = t.control != 0 ? GetDlgItem(t.window, t.control) : t.window;
            EXPECT_EQ(WindowText(shown), Text(t.section, t.key, language)) << t.key;
        }
    };
    EXPECT_TRUE(WaitFor([&] { return shows(0); })) << "the English texts at start";
    expectShown(0);

    const struct {
        int index;  // in the language list: English, simplified Chinese, traditional Chinese, French
        DWORD id;
    } choices[] = {{3, 0x040C}, {1, 0x0804}, {2, 0x0404}, {0, 0x0409}};
    for (const auto& c : choices) {
        SCOPED_TRACE(c.id);
        if (c.index != 0) {
            ASSERT_NE(Text("LIGHT", "Speed", c.index), Text("LIGHT", "Speed", 0)) << "the texts would not change";
        }
        Post(w.main, ID_MENU_LANGUAGE1 + c.index);
        EXPECT_TRUE(WaitFor([&] { return shows(c.index); }));
        expectShown(c.index);
        EXPECT_EQ(kv::GetLanguageId(), static_cast<int>(c.id)) << "kept for the next start";
    }
    Post(about, IDOK);
}

}  // namespace
}  // namespace kvtest
