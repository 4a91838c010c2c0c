// Kelvane.exe as a screen reader and a user without a mouse meet it: the main window's accessible objects
// read from outside through the system's accessibility API (names, descriptions, states, in each language),
// and the keyboard picture walked with key presses through the system's input queue (SendInput).
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app_session_win.h"
#include "keys/key_catalogue.h"
#include "keys/key_dialog_win.h"
#include "skin/language.h"
#include "skin/language_message.h"
#include "ui/keyboard_picture_win.h"
#include "ui/resource_ids.h"

namespace kvtest {
namespace {

using namespace std::chrono_literals;

// The system's IID_IAccessible written out (the import library's is another GUID).
constexpr GUID kIidAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

struct Facts {
    bool read = false;
    std::wstring name, description;
    long state = 0;
};

std::wstring Take(BSTR text) {
    std::wstring s = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return s;
}

Facts FactsOf(IAccessible* object) {
    Facts f;
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr, description = nullptr;
    VARIANT state;
    VariantInit(&state);
    f.read = SUCCEEDED(object->get_accName(self, &name));
    f.name = Take(name);
    if (object->get_accDescription(self, &description) == S_OK) f.description = Take(description);
    if (SUCCEEDED(object->get_accState(self, &state)) && state.vt == VT_I4) f.state = state.lVal;
    return f;
}

// The client object of a window, as a screen reader asks the window for it.
Facts FactsOfWindow(HWND w) {
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(w, static_cast<DWORD>(OBJID_CLIENT), kIidAccessible,
                                          reinterpret_cast<void**>(&object))) || object == nullptr)
        return {};
    Facts f = FactsOf(object);
    object->Release();
    return f;
}

// The main window's accessible tree one level down: its client object's children, each by its window's
// client object, keyed by control id.
std::map<int, Facts> Tree(HWND main) {
    std::map<int, Facts> tree;
    IAccessible* root = nullptr;
    if (FAILED(AccessibleObjectFromWindow(main, static_cast<DWORD>(OBJID_CLIENT), kIidAccessible,
                                          reinterpret_cast<void**>(&root))) || root == nullptr)
        return tree;
    long count = 0;
    root->get_accChildCount(&count);
    std::vector<VARIANT> children(static_cast<std::size_t>(count > 0 ? count : 0));
    long got = 0;
    if (count > 0 && SUCCEEDED(AccessibleChildren(root, 0, count, children.data(), &got))) {
        for (long i = 0; i < got; ++i) {
            VARIANT& child = children[static_cast<std::size_t>(i)];
            if (child.vt == VT_DISPATCH && child.pdispVal != nullptr) {
                IAccessible* object = nullptr;
                HWND w = nullptr;
                if (SUCCEEDED(child.pdispVal->QueryInterface(kIidAccessible, reinterpret_cast<void**>(&object))) &&
                    object != nullptr) {
                    if (SUCCEEDED(WindowFromAccessibleObject(object, &w)) && w != nullptr && w != main)
                        tree[GetDlgCtrlID(w)] = FactsOfWindow(w);
                    object->Release();
                }
            }
            VariantClear(&child);
        }
    }
    root->Release();
    return tree;
}

class ComApartment {
public:
    ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComApartment() { CoUninitialize(); }
};

// The window that has the keyboard focus in the program's window thread.
HWND FocusOf(HWND main) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

int FocusedControl(HWND main) {
    HWND focus = FocusOf(main);
    return focus != nullptr && GetParent(focus) == main ? GetDlgCtrlID(focus) : 0;
}

bool Press(WORD vk) {
    const WORD scan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki = KEYBDINPUT{vk, scan, 0, 0, 0};
    in[1].ki = KEYBDINPUT{vk, scan, KEYEVENTF_KEYUP, 0, 0};
    return SendInput(2, in, sizeof(INPUT)) == 2;
}

// Presses the key and waits until the focus is on the control.
bool PressAndLand(HWND main, WORD vk, int control) {
    return Press(vk) && WaitFor([&] { return FocusedControl(main) == control; }, 3s);
}

bool IsPictureControl(int id) { return kv::KeyboardPicture::IsPictureControl(static_cast<UINT>(id)); }

TEST(AppAccessibility, TheMainWindowsControlsAreNamedInEachLanguage) {
    ComApartment com;
    ShownSession w("acc-names");
    ASSERT_NE(w.main, nullptr);
    const int keyA = ControlOfKey('A');
    const int numLock = ControlOfKey(VK_NUMLOCK);
    ASSERT_NE(keyA, 0);
    ASSERT_NE(numLock, 0);
    const struct {
        int control;
        const wchar_t* names[4];  // English, French, simplified and traditional Chinese
    } table[] = {
        {IDC_APPLY, {L"Apply", L"Appliquer", L"应用", L"套用"}},
        {IDC_PROFILE2, {L"Profile 2", L"Profil 2", L"配置 2", L"設定檔 2"}},
        {IDC_REPORT3, {L"Report rate 500 Hz", L"Taux de rapport 500 Hz", L"回报率 500 Hz", L"回報率 500 Hz"}},
        {IDC_HELP_BUTTON, {L"Help", L"Aide", L"帮助", L"說明"}},
        {IDC_FACEBOOK, {L"Halvorn on Facebook", L"Halvorn sur Facebook", L"Halvorn 的 Facebook 页面",
                            L"Halvorn 的 Facebook 頁面"}},
        {IDC_LOCK_AB, {L"G-key bank A", L"Banque de touches G A", L"G 键组 A", L"G 鍵組 A"}},
        {keyA, {L"A", L"A", L"A", L"A"}},
        {numLock, {L"Num Lock", L"Verr. num.", L"Num Lock", L"Num Lock"}},
        {IDC_G3, {L"G3", L"G3", L"G3", L"G3"}},  // named by its key; its window text is its bank's "A3"
        {kv::kFnButtonControl, {L"Fn", L"Fn", L"Fn", L"Fn"}},
    };
    const DWORD languages[] = {0x0409, 0x040C, 0x0804, 0x0404};
    for (int l = 0; l < 4; ++l) {
        SCOPED_TRACE(::testing::Message() << "language " << std::hex << languages[l]);
        // The language changes while the window is open: the names follow at once.
        ChosenLanguage chosen(languages[l]);
        PostMessageW(w.main, kv::MSG_LANGUAGE, kv::TAG_LANGUAGE, kv::GetLanguageIndex());
        ASSERT_TRUE(SettleWindow(w.main));
        const std::map<int, Facts> tree = Tree(w.main);
        ASSERT_GT(tree.size(), 100u) << "the main window's children were not read";
        for (const auto& row : table) {
            SCOPED_TRACE(row.control);
            const auto it = tree.find(row.control);
            ASSERT_NE(it, tree.end());
            EXPECT_EQ(it->second.name, row.names[l]);
        }
        // The current profile's and report rate's buttons say that they are the ones chosen.
        EXPECT_NE(tree.at(IDC_PROFILE1).state & STATE_SYSTEM_CHECKED, 0);
        EXPECT_EQ(tree.at(IDC_PROFILE2).state & STATE_SYSTEM_CHECKED, 0);
        // Every control that can be reached has a name.
        for (const auto& [id, facts] : tree) {
            HWND control = GetDlgItem(w.main, id);
            const bool tabStop = (GetWindowLongPtrW(control, GWL_STYLE) & WS_TABSTOP) != 0;
            if (!IsWindowVisible(control) || (!tabStop && !IsPictureControl(id))) continue;
            EXPECT_FALSE(facts.name.empty()) << "control " << id << " has no name";
        }
    }
    // Bank B: G3's window text becomes "B3", its name stays "G3"; the bank light says which bank plays.
    PostMessageW(w.main, kv::MSG_LANGUAGE, kv::TAG_LANGUAGE, kv::GetLanguageIndex());
    ASSERT_TRUE(w.s.Vk().SwitchBank());
    ASSERT_TRUE(WaitFor([&] { return WindowText(GetDlgItem(w.main, IDC_G3)) == L"B3"; }));
    ASSERT_TRUE(SettleWindow(w.main));
    EXPECT_EQ(FactsOfWindow(GetDlgItem(w.main, IDC_G3)).name, L"G3");
    std::wstring bankB = kv::LookupText("MAIN_BANK_LIGHT_NAME", kv::GetLanguageIndex());
    ASSERT_NE(bankB.find(L"%s"), std::wstring::npos);
    bankB.replace(bankB.find(L"%s"), 2, L"B");
    EXPECT_EQ(FactsOfWindow(GetDlgItem(w.main, IDC_LOCK_AB)).name, bankB);
}

TEST(AppAccessibility, ThePictureIsOneTabStopWalkedByTheKeysPlaces) {
    ComApartment com;
    ShownSession w("acc-walk");
    ASSERT_NE(w.main, nullptr);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == w.main; }));
    // Tab reaches the picture on its first key.
    int presses = 0;
    while (!IsPictureControl(FocusedControl(w.main)) && presses++ < 80) {
        ASSERT_TRUE(Press(VK_TAB));
        ASSERT_TRUE(SettleWindow(w.main));
    }
    ASSERT_EQ(FocusedControl(w.main), kv::KeyboardPicture::FirstWalkControl()) << "after " << presses << " Tabs";
    // Down three rows from Esc to Caps Lock, then A, S; one stop: Tab leaves the picture and comes back to S.
    const struct {
        WORD key;
        int lands;
    } walk[] = {{VK_DOWN, ControlOfKey(VK_OEM_3)}, {VK_DOWN, ControlOfKey(VK_TAB)}, {VK_DOWN, ControlOfKey(VK_CAPITAL)},
                {VK_RIGHT, ControlOfKey('A')},     {VK_RIGHT, ControlOfKey('S')}};
    for (const auto& step : walk) ASSERT_TRUE(PressAndLand(w.main, step.key, step.lands)) << FocusedControl(w.main);
    ASSERT_TRUE(Press(VK_TAB));
    ASSERT_TRUE(WaitFor([&] { return !IsPictureControl(FocusedControl(w.main)); }, 3s));
    for (presses = 0; !IsPictureControl(FocusedControl(w.main)) && presses < 80; ++presses) {
        ASSERT_TRUE(Press(VK_TAB));
        ASSERT_TRUE(SettleWindow(w.main));
    }
    EXPECT_EQ(FocusedControl(w.main), ControlOfKey('S'));

    // Enter on A opens the key dialog on it, which a screen reader hears as A being selected.
    ASSERT_TRUE(PressAndLand(w.main, VK_LEFT, ControlOfKey('A')));
    HWND keyA = GetDlgItem(w.main, ControlOfKey('A'));
    auto keyDialog = [&] {
        for (HWND d : w.s.OtherDialogs())
            if (GetDlgItem(d, kv::IDC_PAGE_KEY) != nullptr) return d;
        return static_cast<HWND>(nullptr);
    };
    auto target = [&] { return reinterpret_cast<uintptr_t>(GetPropW(w.main, kv::kKeyTargetProperty)); };
    RemovePropW(w.main, kv::kKeyTargetProperty);
    ASSERT_TRUE(Press(VK_RETURN));
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = keyDialog()) != nullptr; }));
    EXPECT_EQ(target(), static_cast<uintptr_t>(kv::KeyIndexOf(CodeOf('A'))));
    EXPECT_NE(FactsOfWindow(keyA).state & STATE_SYSTEM_SELECTED, 0);
    // B pressed on the dialog's key page, OK: A's description is its new assignment, and it is marked.
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog; }));
    ASSERT_TRUE(Press('B'));
    ASSERT_TRUE(WaitFor([&] { return !WindowText(GetDlgItem(dialog, kv::IDC_CAPTURED_KEY)).empty(); }));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    ASSERT_TRUE(WaitFor([&] { return keyDialog() == nullptr; }));
    ASSERT_TRUE(SettleWindow(w.main));
    const Facts a = FactsOfWindow(keyA);
    EXPECT_EQ(a.name, L"A");
    EXPECT_EQ(a.description, L"Key (B)");
    EXPECT_NE(a.state & STATE_SYSTEM_CHECKED, 0);
    EXPECT_EQ(a.state & STATE_SYSTEM_SELECTED, 0);
    EXPECT_EQ(FactsOfWindow(GetDlgItem(w.main, ControlOfKey('S'))).description, L"");

    // The focus is back on A. Home and End lead to the row's ends, the G-keys and the keypad's +.
    ASSERT_TRUE(WaitFor([&] { return FocusedControl(w.main) == ControlOfKey('A'); }));
    const struct {
        WORD key;
        int lands;
    } more[] = {{VK_HOME, IDC_G3},  // the G-key column starts A's row
                {VK_END, ControlOfKey(VK_ADD)},       {VK_HOME, IDC_G2},  // the keypad's tall + starts in the row above
                {VK_RIGHT, ControlOfKey(VK_TAB)},     {VK_UP, ControlOfKey(VK_OEM_3)}, {VK_UP, ControlOfKey(VK_ESCAPE)},
                // The Flip switches above the function row are on the walk too.
                {VK_UP, IDC_FLIP_1},                  {VK_RIGHT, IDC_FLIP_2},          {VK_DOWN, ControlOfKey(VK_F1)},
                {VK_RIGHT, ControlOfKey(VK_F2)},      {VK_RIGHT, ControlOfKey(VK_F3)},
                {VK_RIGHT, ControlOfKey(VK_F4)},      {VK_RIGHT, ControlOfKey(VK_F5)}, {VK_DOWN, ControlOfKey('6')},
                {VK_UP, ControlOfKey(VK_F5)}};
    for (const auto& step : more) ASSERT_TRUE(PressAndLand(w.main, step.key, step.lands)) << FocusedControl(w.main);

    // Space on a G-key opens the dialog on it too.
    PostMessageW(w.main, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(w.main, IDC_G3)), TRUE);
    ASSERT_TRUE(WaitFor([&] { return FocusedControl(w.main) == IDC_G3; }));
    RemovePropW(w.main, kv::kKeyTargetProperty);
    ASSERT_TRUE(Press(VK_SPACE));
    ASSERT_TRUE(WaitFor([&] { return (dialog = keyDialog()) != nullptr; }));
    EXPECT_EQ(target(), 0x102u);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_TRUE(WaitFor([&] { return keyDialog() == nullptr; }));
}

}  // namespace
}  // namespace kvtest
