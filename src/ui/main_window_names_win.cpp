// What a screen reader hears of the main window's controls. Buttons whose picture shows what they are and
// that draw no caption take their name as window text; the link areas (statics, which would draw a text)
// and the keyboard picture (named by keyboard_picture_win.cpp) are named through their accessible object.
// Every image button also tells whether it shows its checked look (the current profile, report rate, bank).
// Main window's thread only; run again on every language change.
#include <oleacc.h>

#include <cwchar>

#include "device/bank_indicator.h"
#include "skin/accessible_facts_win.h"
#include "ui/main_dialog_win.h"
#include "ui/main_window_controls_win.h"
#include "ui/ui_text_win.h"
#include "widgets/widget_base_win.h"

namespace kv {

namespace {

// The language text with its one %s filled in.
std::wstring Filled(const char* key, const std::wstring& value) {
    std::wstring text = UiText(key);
    const std::size_t at = text.find(L"%s");
    if (at != std::wstring::npos) text.replace(at, 2, value);
    return text;
}

}  // namespace

void CKelvaneDlg::NameControls() {
    using kv::widgets::SetTextIfChanged;
    const struct {
        UINT id;
        const char* key;
    } named[] = {
        {IDC_HELP_BUTTON, "MAIN_HELP_PROMPT"},          {IDC_CLOSE_BUTTON, "MAIN_CLOSE_PROMPT"},
        {IDC_MINIMIZE, "MAIN_MINIMIZE_PROMPT"},         {IDC_MENU_BUTTON, "MAIN_MENU_PROMPT"},
        {IDC_LOCK_CAPS, "MAIN_CAPS_LIGHT_NAME"},        {IDC_LOCK_NUM, "MAIN_NUM_LIGHT_NAME"},
        {IDC_LOCK_SCROLL, "MAIN_SCROLL_LIGHT_NAME"},    {IDC_FLIP_0, "MAIN_FLIP_LIGHT_NAME"},
        {IDC_FLIP_1, "MAIN_FLIP_SWITCH_NAME"},          {IDC_FLIP_2, "MAIN_FLIP_SWITCH_NAME"},
        {IDC_TORVEL_LINK, "MAIN_LINK_NAME"},
    };
    for (const auto& n : named) SetTextIfChanged(GetDlgItem(m_hWnd, static_cast<int>(n.id)), UiText(n.key));
    const wchar_t* rates[] = {L"125", L"250", L"500", L"1000"};
    const UINT reportButtons[] = {IDC_REPORT1, IDC_REPORT2, IDC_REPORT3, IDC_REPORT4};
    for (int i = 0; i < 4; ++i)
        SetTextIfChanged(GetDlgItem(m_hWnd, static_cast<int>(reportButtons[i])), Filled("MAIN_REPORT_RATE_NAME", rates[i]));
    NameBankLight();

    // The link areas would draw a window text: their names go to their accessible objects only.
    const struct {
        UINT id;
        const char* key;
    } links[] = {{IDC_NETWORK, "MAIN_LINK_NAME"}, {IDC_FACEBOOK, "MAIN_FACEBOOK_NAME"}, {IDC_TWITTER, "MAIN_TWITTER_NAME"}};
    for (const auto& l : links) {
        const char* key = l.key;
        (void)kv::skin::SetAccessibleFacts(GetDlgItem(m_hWnd, static_cast<int>(l.id)), [key] {
            kv::skin::AccessibleFacts facts;
            facts.name = UiText(key);
            return facts;
        });
    }
    for (const auto& b : buttons_) {
        CPngButton* button = b.get();
        (void)kv::skin::SetAccessibleFacts(button->GetSafeHwnd(), [button] {
            kv::skin::AccessibleFacts facts;
            if (button->IsChecked()) facts.addedState = STATE_SYSTEM_CHECKED;
            return facts;
        });
    }
}

void CKelvaneDlg::NameBankLight() {
    kv::widgets::SetTextIfChanged(GetDlgItem(m_hWnd, IDC_LOCK_AB),
                                  Filled("MAIN_BANK_LIGHT_NAME", CurrentGKeyBank() == 0 ? L"A" : L"B"));
}

}  // namespace kv
