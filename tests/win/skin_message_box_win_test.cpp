// The program's skinned message box under Wine: found as the system's box is found (a dialog captioned
// with the caption, the message in the static control 0xFFFF, the language's button texts), and the
// answer the user gives by mouse or keyboard is what it returns.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "skin/language.h"
#include "skin/skin_message_box_win.h"

namespace {

using namespace std::chrono_literals;

constexpr wchar_t kCaption[] = L"Kelvane box test";

std::wstring TextOf(HWND w) {
    wchar_t text[512] = {};
    GetWindowTextW(w, text, 512);
    return text;
}

HWND FindBox() {
    struct Search {
        HWND found = nullptr;
    } search;
    EnumWindows(
        [](HWND w, LPARAM p) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            wchar_t cls[32] = {};
            GetClassNameW(w, cls, 32);
            if (pid == GetCurrentProcessId() && IsWindowVisible(w) && TextOf(w) == kCaption &&
                std::wstring(cls) == L"#32770") {
                reinterpret_cast<Search*>(p)->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The control with the keyboard focus in the box's thread.
HWND Focused(HWND box) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info);
    return info.hwndFocus ? info.hwndFocus : box;
}

struct Step {
    enum Kind { Key, Char, Click } kind;
    WPARAM value;  // a virtual key, a character or a button id
};

// Opens the box on this thread; another thread finds it, checks what it shows, and plays the steps.
struct Played {
    int answer = 0;
    std::wstring message;
    std::vector<std::wstring> buttons;
    bool found = false;
};
Played Play(UINT type, std::vector<Step> steps) {
    Played played;
    std::thread user([&] {
        HWND box = nullptr;
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!(box = FindBox()) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
        if (!box) return;
        played.found = true;
        played.message = TextOf(GetDlgItem(box, kv::skin::kMessageTextId));
        for (int id : {IDYES, IDNO, IDOK, IDCANCEL})
            if (HWND b = GetDlgItem(box, id)) played.buttons.push_back(TextOf(b));
        for (const Step& s : steps) {
            std::this_thread::sleep_for(50ms);  // the box takes each step in its own loop
            switch (s.kind) {
                case Step::Key:
                    PostMessageW(Focused(box), WM_KEYDOWN, s.value, 1);
                    PostMessageW(Focused(box), WM_KEYUP, s.value, 0xC0000001);
                    break;
                case Step::Char: PostMessageW(Focused(box), WM_CHAR, s.value, 1); break;
                case Step::Click:
                    PostMessageW(box, WM_COMMAND, MAKEWPARAM(s.value, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(GetDlgItem(box, static_cast<int>(s.value))));
                    break;
            }
        }
    });
    played.answer = kv::skin::SkinMessageBox(nullptr, L"Restore the defaults?", kCaption, type);
    user.join();
    return played;
}

}  // namespace

TEST(SkinMessageBox, ShowsTheTextAndTheLanguagesButtonsAndReturnsTheUsersAnswer) {
    const int language = kv::GetLanguageIndex();
    const std::wstring yes = kv::LookupText("MSGBOX_YES", language), no = kv::LookupText("MSGBOX_NO", language),
                       ok = kv::LookupText("MSGBOX_OK", language), cancel = kv::LookupText("MSGBOX_CANCEL", language);
    struct Case {
        const char* what;
        UINT type;
        std::vector<Step> steps;
        int answer;
        std::vector<std::wstring> buttons;  // in the order Yes, No, OK, Cancel
    } cases[] = {
        {"Yes clicked", MB_YESNO, {{Step::Click, IDYES}}, IDYES, {yes, no}},
        {"No clicked", MB_YESNO | MB_DEFBUTTON2, {{Step::Click, IDNO}}, IDNO, {yes, no}},
        {"Enter: the default, No", MB_YESNO | MB_DEFBUTTON2, {{Step::Key, VK_RETURN}}, IDNO, {yes, no}},
        {"Enter: the default, Yes", MB_YESNO, {{Step::Key, VK_RETURN}}, IDYES, {yes, no}},
        {"Tab to No, Enter", MB_YESNO, {{Step::Key, VK_TAB}, {Step::Key, VK_RETURN}}, IDNO, {yes, no}},
        {"access key Y", MB_YESNO | MB_DEFBUTTON2, {{Step::Char, 'y'}}, IDYES, {yes, no}},
        {"access key N", MB_YESNO, {{Step::Char, 'n'}}, IDNO, {yes, no}},
        // A Yes/No question is not answered by Escape: the click after it is the answer.
        {"Escape on Yes/No, then Yes", MB_YESNO | MB_DEFBUTTON2, {{Step::Key, VK_ESCAPE}, {Step::Click, IDYES}}, IDYES,
         {yes, no}},
        {"OK clicked", MB_OK, {{Step::Click, IDOK}}, IDOK, {ok}},
        {"Escape on OK", MB_OK, {{Step::Key, VK_ESCAPE}}, IDOK, {ok}},
        {"Escape on OK/Cancel", MB_OKCANCEL, {{Step::Key, VK_ESCAPE}}, IDCANCEL, {ok, cancel}},
        {"Escape on Yes/No/Cancel", MB_YESNOCANCEL, {{Step::Key, VK_ESCAPE}}, IDCANCEL, {yes, no, cancel}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Played p = Play(c.type, c.steps);
        ASSERT_TRUE(p.found);
        EXPECT_EQ(p.answer, c.answer);
        EXPECT_EQ(p.message, L"Restore the defaults?");
        EXPECT_EQ(p.buttons, c.buttons);
    }
}
