// The lighting panel on a stand-in main window (the real skin and key buttons) against the virtual keyboard
// bound in this process: which controls show for which effect, what each control writes, per-key painting,
// restore defaults, and the preview's timer. With KV_LIGHTING_SHOTS=<folder> it also writes pictures of the
// window (every language, a few previews) for a person to look at.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ui/app_messages.h"
#include "ui/current_profile.h"
#include "core/program_paths.h"
#include "control_client.h"
#include "device/commands.h"
#include "device/hid_binding.h"
#include "keys/key_catalogue.h"
#include "lighting/led_numbers.h"
#include "lighting/lighting_session.h"
#include "lighting_panel_host_win.h"
#include "profiles/profile_file.h"
#include "skin/language.h"
#include "skin/language_store_win.h"
#include "skin_test_support.h"
#include "ui/device_link_win.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Handles the queued messages; the preview's timer only when asked for (each of its steps repaints the picture).
void Pump(std::chrono::milliseconds duration = std::chrono::milliseconds(0), bool timers = false) {
    // Runs rounds of up to 500 messages until the deadline. With a zero duration it makes exactly
    // one round and never sleeps. Unless timers is set, WM_TIMER is skipped by peeking the two
    // ranges on either side of it. With timers set, a round also stops once the deadline passes,
    // even if messages remain.
    const auto end = std::chrono::steady_clock::now() + duration;
    const auto take = [timers](MSG& msg) {
        return PeekMessageW(&msg, nullptr, 0, WM_TIMER - 1, PM_REMOVE) ||
               PeekMessageW(&msg, nullptr, WM_TIMER + 1, 0xFFFFFFFF, PM_REMOVE) ||
               (timers && PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    };
    do {
        MSG msg;
        for (int n = 0; n < 500 && (!timers || std::chrono::steady_clock::now() < end) && take(msg); ++n) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (duration.count() > 0) Sleep(5);
    } while (std::chrono::steady_clock::now() < end);
}

// The window as the screen shows it, as a BMP.
bool Capture(HWND window, const std::wstring& path) {
    // Copies the window's rectangle from the screen, not from the window itself, so anything
    // covering it is captured too. The negative height makes the DIB top-down, so row y starts at
    // px[y * w]. The top byte of each pixel is masked off before writing.
    RECT r;
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    SelectObject(mem, old);
    const auto* px = static_cast<const uint32_t*>(bits);
    const bool ok = skintest::WriteBmp(path, w, h, [&](int x, int y) { return px[y * w + x] & 0xFFFFFF; });
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok;
}

class LightingPanel : public ::testing::Test {
protected:
    // Runs once per suite. It creates a temporary folder per process with a user subfolder, and
    // sets the virtual keyboard's state file and channel through the environment. It then binds
    // the HID service in this process and points the program's user paths at the subfolder: the
    // settings file and the prefix of the per-profile colour files.
    static void SetUpTestSuite() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        dir_ = fs::path(temp) / (L"kvlighting-" + std::to_wstring(GetCurrentProcessId()));
        fs::create_directories(dir_ / L"Halvorn");
        channel_ = "kvlighting-" + std::to_string(GetCurrentProcessId());
        SetEnvironmentVariableW(L"KELVANE_VK_STATE", (dir_ / L"vk.state").c_str());
        SetEnvironmentVariableW(L"KELVANE_VK_CHANNEL", std::wstring(channel_.begin(), channel_.end()).c_str());
        std::string failure;
        // The callback keeps the bind result's description, so a failed assertion prints why
        // binding failed.
        const kv::BindResult bound = kv::BindHidService([&failure](const kv::BindResult& r) { failure = kv::DescribeBindResult(r); });
        ASSERT_EQ(bound.status, kv::BindStatus::Bound) << failure;
        const std::wstring user = (dir_ / L"Halvorn").wstring();
        kv::SetUserPaths({user, user + L"\\wskb.ini", user + L"\\UserDengColor_"});
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Every test starts the same way: the keyboard's memory reset, no injected faults, an empty
    // user folder, and a fresh, shown host window. Pump lets the window handle its queued messages
    // before profile 0 is selected.
    void SetUp() override {
        ASSERT_TRUE(vk_.ResetMemory());
        ASSERT_TRUE(vk_.ClearFaults());
        for (const auto& f : fs::directory_iterator(dir_ / L"Halvorn")) fs::remove(f.path());
        host_ = std::make_unique<lightingtest::PanelHost>();
        ASSERT_TRUE(host_->Create());
        ShowWindow(host_->Window(), SW_SHOW);
        Pump();
        (void)host_->SelectProfile(0);
    }
    // The host is destroyed first, then the pump handles whatever the destruction left queued.
    void TearDown() override {
        host_.reset();
        Pump();
    }

    kv::CLightingPanel& Panel() { return host_->Panel(); }
    // Controls are looked up by id on the host window, so every id used in the tests must be a
    // child of that window.
    HWND Control(int id) { return GetDlgItem(host_->Window(), id); }
    bool Shown(int id) { return IsWindowVisible(Control(id)) != FALSE; }
    // Sends the command synchronously, as the control would: the notification code goes in the
    // high word and the control's window in lParam. Pump then drains whatever the command queued.
    void Command(int id, UINT code = BN_CLICKED) {
        SendMessageW(host_->Window(), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(Control(id)));
        Pump();
    }
    // Picks the effect by its position in the session's list, not by its number. CB_SETCURSEL
    // sends no CBN_SELCHANGE itself, so the notification is sent by hand. A negative position
    // means the keyboard does not list the effect, and the test fails.
    void SelectEffect(int effect) {
        const int position = Panel().Session().Effects().PositionOf(effect);
        ASSERT_GE(position, 0) << effect;
        SendMessageW(Control(1146), CB_SETCURSEL, static_cast<WPARAM>(position), 0);
        Command(1146, CBN_SELCHANGE);
    }
    // Writes the effect straight to the keyboard, without going through the panel, so a later
    // SelectProfile or OpenPanel loads it.
    void SetStoredEffect(int profile, int effect) {
        ASSERT_EQ(kv::WriteLightingFields(kv::ProgramKeyboard(), profile, {kv::Field(kv::kFieldEffect, {static_cast<uint8_t>(effect)})}), kv::kResultSuccess);
    }
    // The same control both opens and closes per-key editing, as the tests below use it. The
    // assertions make sure each call really opens it.
    void OpenPanel() {
        ASSERT_FALSE(Panel().PerKeyEdit());
        Command(1167);
        ASSERT_TRUE(Panel().PerKeyEdit());
    }
    Bytes Lighting() {
        Bytes b;
        EXPECT_TRUE(vk_.Dump("lighting", b));
        return b;
    }
    Bytes Colours(int profile) {
        Bytes b;
        EXPECT_TRUE(vk_.Dump("colors " + std::to_string(profile), b));
        return b;
    }
    // Reads a file from the user folder as narrow text. A UTF-16LE file with its mark keeps only
    // the low byte of each code unit. That leaves ASCII intact, so searches such as "64=" work for
    // either encoding.
    std::string File(const std::wstring& name) {
        Bytes b;
        (void)kv::ReadWholeFile(dir_ / L"Halvorn" / name, b);
        std::string s;
        if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {  // UTF-16LE with its byte order mark
            for (std::size_t i = 2; i + 1 < b.size(); i += 2) s.push_back(static_cast<char>(b[i]));
        } else {
            s.assign(b.begin(), b.end());
        }
        return s;
    }
    // Clicks a slider at a fraction of its width, as the mouse would.
    void ClickSlider(int id, double fraction) {
        RECT r;
        GetClientRect(Control(id), &r);
        // For example, a slider 200 pixels wide clicked at 0.2 gets a press and release at x 40,
        // half-way down. Both messages go straight to the control.
        const LPARAM at = MAKELPARAM(static_cast<int>(r.right * fraction), r.bottom / 2);
        SendMessageW(Control(id), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(Control(id), WM_LBUTTONUP, 0, at);
        Pump();
    }

    static inline fs::path dir_;
    static inline std::string channel_;
    // Built for each test from the suite's channel name, which SetUpTestSuite has already filled
    // in before any test object is constructed.
    qvx::ControlClient vk_{channel_};
    std::unique_ptr<lightingtest::PanelHost> host_;
};

struct Visible {
    int id;
    const char* what;
};
// Every control whose visibility depends on the effect, each with a label for failure messages.
// Each case below lists which of these must be shown.
constexpr Visible kParameterControls[] = {
    {1146, "effect list"}, {1178, "brightness"}, {1179, "speed"}, {1149, "direction"}, {1155, "main colour"},
    {1156, "multicolour"}, {1152, "single colour"}, {1194, "effect 17 red"}, {1197, "effect 17 blue"},
    {1160, "paint colour"}, {1162, "base colour"}, {1164, "tool"}, {1198, "colour sets"},
};

TEST_F(LightingPanel, ShowsOnlyTheControlsOfTheSelectedEffect) {
    struct Case {
        int effect;
        std::vector<int> shown;
    } cases[] = {
        {4, {1146, 1178, 1179}},
        {1, {1146, 1178, 1179, 1149, 1155, 1156}},
        {6, {1146, 1178, 1152}},
        {12, {1146, 1178, 1179, 1149}},
        {17, {1146, 1178, 1194, 1197}},
        {18, {1146, 1178, 1149}},
        {20, {1146, 1178, 1160, 1162, 1164, 1198}},
        {21, {1146}},  // listed but unknown: only the list, to choose another effect
    };
    ASSERT_TRUE(vk_.SetEffects({1, 4, 6, 12, 17, 18, 20, 21}));
    SetStoredEffect(0, 4);
    OpenPanel();
    // Effect 4 is already stored, so opening loads it without a selection. The other effects are
    // selected in order. After each one, every control in the table is checked both ways, shown or
    // hidden.
    for (const Case& c : cases) {
        if (c.effect != 4) SelectEffect(c.effect);
        EXPECT_EQ(Panel().Session().Working().effect, c.effect);
        for (const Visible& v : kParameterControls) {
            const bool expected = std::find(c.shown.begin(), c.shown.end(), v.id) != c.shown.end();
            EXPECT_EQ(Shown(v.id), expected) << "effect " << c.effect << ": " << v.what;
        }
    }
    // 20 is the case selected just before 21, so byte 0 still holds 20 after the unknown effect.
    EXPECT_EQ(Lighting()[0], 20) << "an effect the program does not know writes nothing";
    Command(1167);
    EXPECT_FALSE(Panel().PerKeyEdit());
    for (const Visible& v : kParameterControls) EXPECT_FALSE(Shown(v.id)) << "closed: " << v.what;
    EXPECT_TRUE(Shown(1167));
    EXPECT_NE(File(L"wskb.ini").find("DengCheck=0"), std::string::npos);
}

TEST_F(LightingPanel, ControlsWriteTheirFieldsAtOnce) {
    ASSERT_TRUE(vk_.SetEffects({1, 2, 17, 20}));
    SetStoredEffect(0, 2);
    OpenPanel();
    // Each click reaches the keyboard at once; no save step comes between the click and the dump.
    ClickSlider(1178, 0.0);
    ClickSlider(1179, 1.0);
    EXPECT_EQ(Lighting()[1], 0) << "brightness at the left end";
    EXPECT_EQ(Lighting()[2], 0) << "speed at the right end is stored as 0";
    Command(1149);
    EXPECT_EQ(Lighting()[3], 255);
    // The picker is replaced, so no dialog opens. It hands back 0,126,255, which appears after a 0
    // in byte 4. The multicolour click below then sets that same byte 4 to 1.
    Panel().SetColourPicker([](HWND, uint32_t& c) { c = kv::MakeColor(0, 126, 255); return true; });
    Command(1155);
    const Bytes mem = Lighting();
    EXPECT_EQ(Bytes(mem.begin() + 4, mem.begin() + 8), (Bytes{0, 0x00, 0x7E, 0xFF}));
    Command(1156);
    EXPECT_EQ(Lighting()[4], 1);
    SelectEffect(17);
    Command(1196);
    EXPECT_EQ(Lighting()[17], 2);
}

TEST_F(LightingPanel, OpeningAsksForTheProfileAndStaysClosedWhenRefused) {
    host_->refuseSelect = true;
    const int before = host_->Selections();
    // Opening always goes through the host's SelectProfile, so the counter moves by one even when
    // the host refuses.
    Command(1167);
    EXPECT_EQ(host_->Selections(), before + 1);
    EXPECT_FALSE(Panel().PerKeyEdit());
    EXPECT_FALSE(Shown(1146));
    EXPECT_NE(File(L"wskb.ini").find("DengCheck=0"), std::string::npos);
    host_->refuseSelect = false;
    Command(1167);
    EXPECT_NE(File(L"wskb.ini").find("DengCheck=1"), std::string::npos);
}

TEST_F(LightingPanel, RestoreDefaultsTouchesTheLightingOnlyWhileOpen) {
    ASSERT_TRUE(vk_.SetEffects({1, 5, 20}));
    // Profile 1 gets effect 5 and speed 1 directly on the keyboard, so a restore has stored values
    // to change.
    ASSERT_EQ(kv::WriteLightingFields(kv::ProgramKeyboard(), 1, {kv::Field(kv::kFieldEffect, {5}), kv::Field(kv::kFieldSpeed, {1})}), kv::kResultSuccess);
    (void)host_->SelectProfile(1);
    const Bytes before = Lighting();
    // The window's restore-defaults asks the panel only while it is open; the panel itself also refuses.
    if (Panel().PerKeyEdit()) Panel().RestoreDefaults();
    Panel().RestoreDefaults();
    EXPECT_EQ(Lighting(), before);

    OpenPanel();
    Panel().RestoreDefaults();
    // Lets any messages the restore posted run before the keyboard is dumped and the controls are
    // read.
    Pump();
    const Bytes after = Lighting();
    EXPECT_EQ(Bytes(after.begin() + 42, after.begin() + 50), (Bytes{1, 5, 3, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(static_cast<int>(SendMessageW(Control(1146), CB_GETCURSEL, 0, 0)), 0);
    EXPECT_EQ(Panel().Session().SpeedPosition(), 2);
    EXPECT_EQ(host_->ReportRateShown(), 0);
}

TEST_F(LightingPanel, PaintingKeysWithTheCustomEffect) {
    ASSERT_TRUE(vk_.SetEffects({1, 20}));
    (void)host_->SelectProfile(0);
    OpenPanel();
    const UINT keyA = static_cast<UINT>(kv::ControlOfPictureKey(0));
    // Profile 0 carries no stored effect 20 here, so the click must leave no entry for key A in
    // the colour file.
    Command(static_cast<int>(keyA));
    EXPECT_EQ(File(L"UserDengColor_0.userd").find("64="), std::string::npos) << "no painting outside effect 20";

    SelectEffect(20);
    Panel().SetColourPicker([](HWND, uint32_t& c) { c = kv::MakeColor(0, 0, 255); return true; });
    Command(1165);  // tool 1: the base colour, following it
    Command(1162);  // base colour
    Command(static_cast<int>(keyA));
    // The colours page holds three bytes per key, so key A's entry, index 64, starts at byte 192.
    const Bytes page = Colours(0);
    EXPECT_EQ(Bytes(page.begin() + 64 * 3, page.begin() + 64 * 3 + 3), (Bytes{0, 0, 0xFF}));
    EXPECT_NE(File(L"UserDengColor_0.userd").find("64=0,0,255,1"), std::string::npos);
    EXPECT_TRUE(host_->KeyButton(keyA)->IsFrame());

    // A set renamed in place keeps its name in the profile's file.
    HWND sets = Control(1198);
    // Selecting set 3 makes it the profile's mode, which the file records as mode=3. The rename
    // then follows as an edit change and a loss of focus, as typing and leaving the box would
    // send.
    SendMessageW(sets, CB_SETCURSEL, 3, 0);
    Command(1198, CBN_SELCHANGE);
    SetWindowTextW(sets, L"Night");
    Command(1198, CBN_EDITCHANGE);
    Command(1198, CBN_KILLFOCUS);
    EXPECT_NE(File(L"UserDengColor_0.userd").find("3=Night"), std::string::npos);
    EXPECT_NE(File(L"UserDengColor_0.userd").find("mode=3"), std::string::npos);
    // A name of only spaces counts as empty, so the earlier name stays.
    SetWindowTextW(sets, L"   ");
    Command(1198, CBN_EDITCHANGE);
    Command(1198, CBN_KILLFOCUS);
    EXPECT_NE(File(L"UserDengColor_0.userd").find("3=Night"), std::string::npos) << "an empty name changes nothing";
}

// Outside per-key colours a key click paints nothing: a hint at the key says why, in the user's language,
// and goes when the effect that paints is chosen.
TEST_F(LightingPanel, AKeyClickOutsidePerKeyColoursShowsWhyAtTheKey) {
    ASSERT_TRUE(vk_.SetEffects({1, 6, 20}));
    SetStoredEffect(0, 6);
    (void)host_->SelectProfile(0);
    OpenPanel();
    const int keyA = kv::ControlOfPictureKey(0);
    // Effect 6 is stored, so per-key painting is off and no hint shows before a click.
    EXPECT_EQ(Panel().ShownHint(), L"");
    kv::RegistryLanguageStore languages;
    const uint32_t before = static_cast<uint32_t>(kv::GetLanguageId(languages));
    // Takes three languages in turn. For each, the expected hint is that language's text with %s
    // replaced by effect 20's mode name, and no %s may remain.
    for (int language : {0, 3, 1}) {
        languages.WriteStoredLanguageId(kv::kLanguageIds[language]);
        Panel().ApplyLanguage();
        Command(keyA);
        std::wstring expected = kv::LookupText("LIGHT_HINT_PER_KEY", language);
        expected.replace(expected.find(L"%s"), 2, kv::LookupModeText(20, language));
        EXPECT_EQ(Panel().ShownHint(), expected) << language;
        EXPECT_EQ(Panel().ShownHint().find(L"%s"), std::wstring::npos);
        // Where the user looks: under the key.
        RECT key{}, hint{};
        GetWindowRect(Control(keyA), &key);
        // FindWindowW finds only top-level windows, so this is the tooltip window itself. Its top
        // must be at or below the key's top, and its span must cover the key's horizontal middle.
        const HWND tip = FindWindowW(L"tooltips_class32", nullptr);
        ASSERT_NE(tip, nullptr);
        GetWindowRect(tip, &hint);
        EXPECT_GE(hint.top, key.top) << language;
        EXPECT_LE(hint.left, (key.left + key.right) / 2) << language;
        EXPECT_GE(hint.right, (key.left + key.right) / 2) << language;
        wchar_t folder[MAX_PATH] = {};
        if (GetEnvironmentVariableW(L"KV_LIGHTING_SHOTS", folder, MAX_PATH) != 0) {  // for a person to look at
            Pump(std::chrono::milliseconds(400));
            // The desktop is captured rather than the host, because the tooltip is a separate
            // top-level window.
            EXPECT_TRUE(Capture(GetDesktopWindow(), std::wstring(folder) + L"\\hint_lang" + std::to_wstring(language) + L".bmp"));
        }
    }
    // Puts the stored language back so the user's setting survives the test. Applying it also
    // removes the hint.
    languages.WriteStoredLanguageId(before);
    Panel().ApplyLanguage();
    EXPECT_EQ(Panel().ShownHint(), L"") << "a new language takes the old hint away";
    Command(keyA);
    EXPECT_NE(Panel().ShownHint(), L"");
    EXPECT_EQ(File(L"UserDengColor_0.userd").find("64="), std::string::npos) << "nothing painted";
    SelectEffect(20);
    EXPECT_EQ(Panel().ShownHint(), L"");
    Command(keyA);
    EXPECT_EQ(Panel().ShownHint(), L"") << "a key that takes the colour needs no hint";
    EXPECT_NE(File(L"UserDengColor_0.userd").find("64="), std::string::npos);
}

// The keyboard comes in on another profile with its information unreadable: that profile's colour set
// cannot be loaded then. The next read that works loads it, and painting goes to that profile's set, never
// to the set of the profile before.
TEST_F(LightingPanel, AColourSetUnreadAtAProfileChangeIsLoadedByTheNextRead) {
    ASSERT_TRUE(vk_.SetEffects({1, 20}));
    SetStoredEffect(0, 20);
    SetStoredEffect(1, 20);
    (void)host_->SelectProfile(0);
    OpenPanel();
    ASSERT_TRUE(vk_.DropAnswers(qvx::ControlClient::kAlways, kv::CMD_READ_INFO));
    kv::SetCurrentProfile(1);
    Panel().Reload(1);
    Panel().ProfileChanged(1);
    // The fault is cleared only after the profile change has run. Profile 0's file is taken as a
    // snapshot here, to show that the later paint leaves it untouched.
    ASSERT_TRUE(vk_.ClearFaults());
    const std::string before = File(L"UserDengColor_0.userd");

    Panel().Reload(1);  // the next read, as a lighting change on the keyboard brings it
    ASSERT_TRUE(Panel().PerKeyEdit());
    Command(static_cast<int>(kv::ControlOfPictureKey(0)));
    EXPECT_EQ(File(L"UserDengColor_0.userd"), before);
    EXPECT_NE(File(L"UserDengColor_1.userd").find("64="), std::string::npos);
    // SelectProfile was bypassed above, so the current profile is set back to 0 by hand.
    kv::SetCurrentProfile(0);
}

TEST_F(LightingPanel, PreviewRunsOnlyWhileOpenShownAndMoving) {
    ASSERT_TRUE(vk_.SetEffects({1, 6, 9, 20}));
    SetStoredEffect(0, 1);
    (void)host_->SelectProfile(0);
    EXPECT_FALSE(Panel().PreviewRunning()) << "closed panel: no timer";
    OpenPanel();
    EXPECT_TRUE(Panel().PreviewRunning());
    // Timers are pumped for 200 ms so that preview steps actually run and frame the keys.
    Pump(std::chrono::milliseconds(200), true);
    const UINT keyA = static_cast<UINT>(kv::ControlOfPictureKey(0));
    EXPECT_TRUE(host_->KeyButton(keyA)->IsFrame()) << "the preview frames the keys";
    // ShowWindow sends WM_SHOWWINDOW, which the host passes to the panel's WindowShown. That is
    // how hiding stops the timer and showing starts it again.
    ShowWindow(host_->Window(), SW_HIDE);
    Pump();
    EXPECT_FALSE(Panel().PreviewRunning()) << "hidden window: no timer";
    ShowWindow(host_->Window(), SW_SHOW);
    Pump();
    EXPECT_TRUE(Panel().PreviewRunning());
    SelectEffect(6);
    EXPECT_FALSE(Panel().PreviewRunning()) << "a static effect is drawn once";
    EXPECT_TRUE(host_->KeyButton(keyA)->IsFrame());
    SelectEffect(9);
    EXPECT_FALSE(Panel().PreviewRunning());
    EXPECT_FALSE(host_->KeyButton(keyA)->IsFrame()) << "effect 9 clears the frames";
    SelectEffect(1);
    EXPECT_TRUE(Panel().PreviewRunning());
    Command(1167);
    EXPECT_FALSE(Panel().PreviewRunning());
    EXPECT_FALSE(host_->KeyButton(keyA)->IsFrame());
}

// The preview shows the brightness as the keyboard will: a still effect is drawn again at once, darker.
TEST_F(LightingPanel, ThePreviewTakesTheBrightnessAtOnce) {
    ASSERT_TRUE(vk_.SetEffects({1, 6, 20}));
    SetStoredEffect(0, 6);
    (void)host_->SelectProfile(0);
    OpenPanel();
    ASSERT_FALSE(Panel().PreviewRunning()) << "a still effect has no timer";
    const HWND key = Control(kv::ControlOfPictureKey(0));
    // Pumps first, so the repaint caused by the slider click has reached the key before its pixel
    // is read.
    const auto frame = [&] {
        Pump();
        RECT r;
        GetClientRect(key, &r);
        HDC dc = GetDC(key);
        const COLORREF c = GetPixel(dc, 0, r.bottom / 2);  // the frame's left edge
        ReleaseDC(key, dc);
        return c;
    };
    // Sum of the three colour channels; 0 means black.
    const auto sum = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); };
    ClickSlider(1178, 1.0);
    ASSERT_EQ(Lighting()[1], 5);
    const COLORREF full = frame();
    ASSERT_GT(sum(full), 0);
    // A click at 0.2 of the width lands on brightness 1; the ends give 5 and 0. With integer
    // division a full frame summing 765 sets the limit for the dim one below 255.
    ClickSlider(1178, 0.2);
    ASSERT_EQ(Lighting()[1], 1);
    const COLORREF dim = frame();
    wchar_t folder[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"KV_LIGHTING_SHOTS", folder, MAX_PATH) != 0) {  // for a person to look at
        EXPECT_TRUE(Capture(host_->Window(), std::wstring(folder) + L"\\brightness1.bmp"));
    }
    EXPECT_GT(sum(dim), 0);
    EXPECT_LT(sum(dim), sum(full) / 3) << "brightness 1 of 5";
    ClickSlider(1178, 0.0);
    ASSERT_EQ(Lighting()[1], 0);
    EXPECT_EQ(sum(frame()), 0) << "the keyboard's lights are off";
}

// Pictures for a person to look at: KV_LIGHTING_SHOTS=<folder>.
TEST_F(LightingPanel, Screenshots) {
    wchar_t folder[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"KV_LIGHTING_SHOTS", folder, MAX_PATH) == 0) GTEST_SKIP() << "no folder for pictures";
    const std::wstring out = std::wstring(folder) + L"\\";
    kv::RegistryLanguageStore languages;
    const uint32_t before = static_cast<uint32_t>(kv::GetLanguageId(languages));
    // Moves the window to the screen's top-left corner so all of it is on screen, because Capture
    // copies from the screen.
    SetWindowPos(host_->Window(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(vk_.SetEffects({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20}));
    SetStoredEffect(0, 1);
    (void)host_->SelectProfile(0);
    OpenPanel();
    // For each language, five effects are shown with timers pumped for 300 ms. One file is written
    // per pair, named by the language id in four hex digits.
    for (uint32_t id : kv::kLanguageIds) {
        languages.WriteStoredLanguageId(id);
        Panel().ApplyLanguage();
        for (int effect : {1, 6, 17, 18, 20}) {
            SelectEffect(effect);
            Pump(std::chrono::milliseconds(300), true);
            wchar_t name[64];
            swprintf(name, 64, L"lang%04X_effect%d.bmp", id, effect);
            EXPECT_TRUE(Capture(host_->Window(), out + name));
        }
    }
    languages.WriteStoredLanguageId(before);
    Panel().ApplyLanguage();
    // Back in the stored language, each effect gets two shots, each taken after 700 ms of pumped
    // timers, so the two pictures catch the preview at different moments.
    for (int effect : {2, 3, 4, 5, 10, 11, 12, 13, 14, 15, 16, 18}) {
        SelectEffect(effect);
        for (int shot = 0; shot < 2; ++shot) {
            Pump(std::chrono::milliseconds(700), true);
            wchar_t name[64];
            swprintf(name, 64, L"preview_effect%d_%d.bmp", effect, shot);
            EXPECT_TRUE(Capture(host_->Window(), out + name));
        }
    }
}

}  // namespace
