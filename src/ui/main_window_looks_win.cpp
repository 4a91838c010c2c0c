// The main window's layout and looks: its pictures and image buttons placed from "Skins\\Main.ini", showing
// and hiding, language texts and fonts, the profile, bank, report-rate and Flip looks, the busy frame.
// Main window's thread only.
#include "ui/main_dialog_win.h"

#include <shellapi.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <functional>
#include <mutex>
#include <thread>

#include "core/environment_win.h"
#include "skin/language.h"
#include "skin/dialog_placement_win.h"
#include "skin/placement_win.h"
#include "skin/window_dpi_win.h"
#include "ui/device_link_win.h"
#include "ui/main_window_controls_win.h"
#include "ui/ui_text_win.h"
#include "skin/skin_message_box_win.h"

namespace kv {

using namespace main_window;

namespace {

constexpr int kProfileButtons[] = {IDC_PROFILE1, IDC_PROFILE2, IDC_PROFILE3};
constexpr int kReportButtons[] = {IDC_REPORT1, IDC_REPORT2, IDC_REPORT3, IDC_REPORT4};
constexpr int kFKeys[] = {1010, 1011, 1012, 1013};  // F1-F4
constexpr int kF5Key = 1014;
constexpr int kEnterKey = 1070;
constexpr int kRightBracketKey = 1055;
constexpr int kColourEdits[] = {1208, 1209, 1210};
constexpr int kRgbStatic = 1207;

// Caption colours of the window's buttons (0x00BBGGRR).
constexpr const CaptionColours& kCaptionColours = kv::skin::kTextButtonColours;
constexpr UINT kCaptionCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;  // 37
constexpr UINT kCaptionLeftCentred = DT_VCENTER | DT_SINGLELINE;          // 36
constexpr UINT kCaptionLeftBottom = DT_BOTTOM | DT_SINGLELINE;            // 40

}  // namespace

kv::skin::SkinSurface* CKelvaneDlg::SkinPicture(int index) {
    if (index < 0 || index >= static_cast<int>(surfaces_.size())) return nullptr;
    return &surfaces_[static_cast<std::size_t>(index)];
}

CPngButton* CKelvaneDlg::ButtonOf(UINT id) {
    for (auto& b : buttons_)
        if (b->GetSafeHwnd() != nullptr && static_cast<UINT>(GetDlgCtrlID(b->GetSafeHwnd())) == id) return b.get();
    return picture_.Button(id);
}

// The template's button of that id becomes an image button of the window.
CPngButton& CKelvaneDlg::Adopt(UINT id) {
    auto button = std::make_unique<CPngButton>();
    (void)button->SubclassDlgItem(static_cast<int>(id), m_hWnd);
    buttons_.push_back(std::move(button));
    return *buttons_.back();
}

void CKelvaneDlg::LoadSkinPictures() {
    const wchar_t* files[] = {L"Skins\\main_normal.jpg", L"Skins\\main_over.jpg", L"Skins\\main_down.jpg",
                              L"Skins\\main_disable.jpg"};
    // The second set is the same four pictures: decoded once, rendered into surfaces of their own.
    for (int look = 0; look < 4; ++look) {
        const kv::skin::SkinImage image = kv::skin::LoadSkinImage(files[look]);
        kv::skin::RenderImageToSurface(surfaces_[static_cast<std::size_t>(look)], image, m_hWnd);
        kv::skin::RenderImageToSurface(surfaces_[static_cast<std::size_t>(4 + look)], image, m_hWnd);
    }
    kv::skin::RenderImageToSurface(surfaces_[ARROW], kv::skin::LoadSkinImage(L"Skins\\Arrow.jpg"), m_hWnd);
    kv::skin::RenderImageToSurface(surfaces_[COLOR0], kv::skin::LoadSkinImage(L"Skins\\main_color0.jpg"), m_hWnd);
    kv::skin::RenderImageToSurface(surfaces_[COLOR1], kv::skin::LoadSkinImage(L"Skins\\main_color1.jpg"), m_hWnd);
}

void CKelvaneDlg::PlaceButtons() {
    using kv::skin::PlaceButton;
    const CIniFile& ini = Layout();
    auto* n = &surfaces_[N];
    auto* h = &surfaces_[H];
    auto* p = &surfaces_[P];
    auto* d = &surfaces_[D];
    const SkinLooks standard{n, h, p, n, n};
    const SkinLooks withDisabled{n, h, p, d, n};
    const SkinLooks checkedIsDisabled{n, h, p, n, d};
    const SkinLooks indicator{n, n, n, n, h};

    CPngButton& link = Adopt(IDC_TORVEL_LINK);
    PlaceButton(link, ini, L"BUTTONINFO", L"TORVEL_LINK", {n, h, d, n, n});
    link.SetTooltip(linkText_.c_str(), true);

    CPngButton& profiles = Adopt(IDC_FUNC_PROFILES);
    PlaceButton(profiles, ini, L"BUTTONINFO", L"FUNC_PROFILES", standard);
    profiles.SetCaptionStyle(true, 10, L"Arial Unicode MS", kCaptionColours, kCaptionLeftBottom);
    profiles.SetCaptionRotation(268, true);

    PlaceButton(Adopt(IDC_FUNC_MACRO), ini, L"BUTTONINFO", L"FUNC_MACRO", standard);
    PlaceButton(Adopt(IDOK), ini, L"BUTTONINFO", L"CONTROL_OK", standard);
    PlaceButton(Adopt(IDCANCEL), ini, L"BUTTONINFO", L"CONTROL_CANCEL", standard);
    const struct {
        UINT id;
        const wchar_t* key;
        const char* tip;
    } titleButtons[] = {{IDC_HELP_BUTTON, L"CONTROL_HELP", "MAIN_HELP_PROMPT"},
                        {IDC_CLOSE_BUTTON, L"CONTROL_CLOSE", "MAIN_CLOSE_PROMPT"},
                        {IDC_MINIMIZE, L"CONTROL_MINIMIZE", "MAIN_MINIMIZE_PROMPT"},
                        {IDC_MENU_BUTTON, L"CONTROL_MENU", "MAIN_MENU_PROMPT"}};
    for (const auto& t : titleButtons) {
        CPngButton& b = Adopt(t.id);
        PlaceButton(b, ini, L"BUTTONINFO", t.key, standard);
        b.SetTooltip(UiText(t.tip).c_str(), true);
    }
    PlaceButton(Adopt(IDC_APPLY), ini, L"BUTTONINFO", L"CONTROL2_APPLY", withDisabled);
    EnableWindow(GetDlgItem(m_hWnd, IDC_APPLY), dirty_ ? TRUE : FALSE);  // placing may not enable it
    PlaceButton(Adopt(IDC_LOCK_CAPS), ini, L"BUTTONINFO", L"LOCK_CAPS", indicator);
    PlaceButton(Adopt(IDC_LOCK_NUM), ini, L"BUTTONINFO", L"LOCK_NUM", indicator);
    PlaceButton(Adopt(IDC_LOCK_SCROLL), ini, L"BUTTONINFO", L"LOCK_SCROLL", indicator);

    // The bank indicator overlaps the G-keys' column: they are drawn again after it.
    CPngButton& bank = Adopt(IDC_LOCK_AB);
    PlaceButton(bank, ini, L"BUTTONINFO", L"LOCK_AB", indicator);
    bank.SetTooltip(UiText("MAIN_BANK_PROMPT").c_str(), true);
    auto redrawGKeys = [this](HWND, bool) {
        for (int id : kGKeyButtons) InvalidateRect(GetDlgItem(m_hWnd, id), nullptr, FALSE);
    };
    bank.SetPaintCallback(redrawGKeys);
    if (CPngButton* enter = picture_.Button(kEnterKey)) {
        enter->SetPaintCallback([this](HWND, bool) {
            if (CPngButton* bracket = picture_.Button(kRightBracketKey)) bracket->Redraw();
        });
    }

    CPngButton& flip0 = Adopt(IDC_FLIP_0);
    PlaceButton(flip0, ini, L"BUTTONINFO", L"FLIP_0", {n, n, n, n, d});
    flip0.SetPaintCallback([this](HWND, bool) {
        const bool flipped = ReadFlip() != 0;
        const int* group = flipped ? kDKeys : kFKeys;
        const int count = flipped ? static_cast<int>(std::size(kDKeys)) : static_cast<int>(std::size(kFKeys));
        for (int i = 0; i < count; ++i)
            if (CPngButton* k = picture_.Button(static_cast<UINT>(group[i]))) k->Redraw();
        if (CPngButton* f5 = picture_.Button(kF5Key)) f5->Redraw();
        if (CPngButton* b = ButtonOf(IDC_FLIP_1)) b->Redraw();
        if (CPngButton* b = ButtonOf(IDC_FLIP_2)) b->Redraw();
    });
    PlaceButton(Adopt(IDC_FLIP_1), ini, L"BUTTONINFO", L"FLIP_1", {n, h, p, n, d});
    PlaceButton(Adopt(IDC_FLIP_2), ini, L"BUTTONINFO", L"FLIP_2", {n, h, p, n, d});
    // The strip of the two Flip buttons and their indicator says what it switches.
    for (UINT id : {IDC_FLIP_0, IDC_FLIP_1, IDC_FLIP_2})
        if (CPngButton* b = ButtonOf(id)) b->SetTooltip(UiText("MAIN_FLIP_PROMPT").c_str(), true);
    Adopt(IDC_LEFT_ARROW);
    Adopt(IDC_RIGHT_ARROW);
    ApplyFlip();
    ButtonOf(IDC_FLIP_1)->SetPaintCallback([this](HWND, bool normal) { OnFlipButtonPainted(true, normal); });
    ButtonOf(IDC_FLIP_2)->SetPaintCallback([this](HWND, bool normal) { OnFlipButtonPainted(false, normal); });
    OnFlipButtonPainted(true, true);
    OnFlipButtonPainted(false, true);

    CPngButton& version = Adopt(IDC_TORVEL_VER);
    SetWindowTextW(version.GetSafeHwnd(), L"");
    PlaceButton(version, ini, L"BUTTONINFO", L"TORVEL_VER", {n, n, n, n, n});
    version.SetCaptionStyle(true, 8, L"Verdana Unicode MS", kCaptionColours, kCaptionLeftCentred);
    EnableWindow(version.GetSafeHwnd(), FALSE);

    PlaceButton(Adopt(IDC_PROFILE1), ini, L"BUTTONINFO", L"FUNC_PROFILE1", checkedIsDisabled);
    PlaceButton(Adopt(IDC_PROFILE2), ini, L"BUTTONINFO", L"FUNC_PROFILE2", checkedIsDisabled);
    PlaceButton(Adopt(IDC_PROFILE3), ini, L"BUTTONINFO", L"FUNC_PROFILE3", checkedIsDisabled);
    PlaceButton(Adopt(IDC_FUNC_DEFAULT), ini, L"BUTTONINFO", L"FUNC_DEFAULT", checkedIsDisabled);
    for (int i = 0; i < 3; ++i) {
        const wchar_t* keys[] = {L"COLOR_R", L"COLOR_G", L"COLOR_B"};
        if (HWND edit = GetDlgItem(m_hWnd, kColourEdits[i]); edit != nullptr)
            kv::skin::PlaceControl(edit, ini, L"BUTTONINFO", keys[i]);
    }
    const wchar_t* reportKeys[] = {L"FUNC_REPORT1", L"FUNC_REPORT2", L"FUNC_REPORT3", L"FUNC_REPORT4"};
    for (int i = 0; i < 4; ++i)
        PlaceButton(Adopt(static_cast<UINT>(kReportButtons[i])), ini, L"BUTTONINFO", reportKeys[i], checkedIsDisabled);
    // KEY_FN is placed with the keyboard picture.
}

void CKelvaneDlg::PlaceOtherControls() {
    using kv::skin::PlaceControl;
    const CIniFile& ini = Layout();
    PlaceControl(GetDlgItem(m_hWnd, IDC_USB_STATIC), ini, L"BUTTONINFO", L"CONTROL_UsbStatic");
    PlaceControl(GetDlgItem(m_hWnd, IDC_BUSY_INDICATOR), ini, L"BUTTONINFO", L"CONTROL_JDTStatic");
    if (HWND rgb = GetDlgItem(m_hWnd, kRgbStatic); rgb != nullptr)
        PlaceControl(rgb, ini, L"BUTTONINFO", L"CONTROL_RGBStatic");
    PlaceControl(GetDlgItem(m_hWnd, IDC_NETWORK), ini, L"BUTTONINFO", L"CONTROL_Network");
    PlaceControl(GetDlgItem(m_hWnd, IDC_FACEBOOK), ini, L"BUTTONINFO", L"CONTROL_Facebook");
    PlaceControl(GetDlgItem(m_hWnd, IDC_TWITTER), ini, L"BUTTONINFO", L"CONTROL_twitter");
    // The social icons are part of the picture; one of them looks like a close button: each says where it
    // leads when the mouse rests on it. The picture's groove of the busy indicator, empty while nothing is
    // written, says what it is for too (the indicator itself is hidden then).
    constexpr UINT_PTR kBusyTool = 1;
    if (!socialTips_) {
        socialTips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, nullptr, nullptr);
        for (int id : {IDC_FACEBOOK, IDC_TWITTER}) {
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.hwnd = m_hWnd;
            tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(m_hWnd, id));
            tool.lpszText = const_cast<wchar_t*>(L"");
            SendMessageW(socialTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
        TTTOOLINFOW busy{};
        busy.cbSize = sizeof busy;
        busy.uFlags = TTF_SUBCLASS;
        busy.hwnd = m_hWnd;
        busy.uId = kBusyTool;
        busy.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(socialTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&busy));
    }
    // The groove's place follows the indicator's (placed above, at the window's scale).
    TTTOOLINFOW busy{};
    busy.cbSize = sizeof busy;
    busy.hwnd = m_hWnd;
    busy.uId = kBusyTool;
    GetWindowRect(GetDlgItem(m_hWnd, IDC_BUSY_INDICATOR), &busy.rect);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&busy.rect), 2);
    InflateRect(&busy.rect, 0, 4);
    SendMessageW(socialTips_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&busy));
    ApplySocialTips();
}

void CKelvaneDlg::ApplySocialTips() {
    if (!socialTips_) return;
    const struct {
        int id;
        const char* tip;
    } tips[] = {{IDC_FACEBOOK, "MAIN_SOCIAL_1_PROMPT"}, {IDC_TWITTER, "MAIN_SOCIAL_2_PROMPT"}, {0, "MAIN_BUSY_PROMPT"}};
    for (const auto& t : tips) {
        const std::wstring text = UiText(t.tip);
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = m_hWnd;
        tool.uId = t.id != 0 ? reinterpret_cast<UINT_PTR>(GetDlgItem(m_hWnd, t.id)) : 1;  // 1: the busy groove
        tool.lpszText = const_cast<wchar_t*>(text.c_str());
        SendMessageW(socialTips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void CKelvaneDlg::ShowMainWindow() {
    if (!KeyboardAttached()) {
        (void)skin::SkinMessageBox(m_hWnd, UiText("MAIN_NO_DEVICE_PROMPT"), L"", MB_OK);
        return;
    }
    const bool first = !shownOnce_;
    if (!shownOnce_ || !IsWindowVisible(m_hWnd)) {
        if (!shownOnce_) CentreOnCursorMonitor();
    }
    shownOnce_ = true;
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE,
                      (GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) & ~WS_EX_TOOLWINDOW) | WS_EX_APPWINDOW);
    ShowWindow(m_hWnd, IsIconic(m_hWnd) ? SW_RESTORE : SW_SHOWNORMAL);
    SetForegroundWindow(m_hWnd);
    if (first) {
        // The window is painted first; then, once, the key dialog is built hidden, so that the first key
        // the user clicks opens it as quickly as every later one.
        UpdateWindow(m_hWnd);
        PostMessageW(m_hWnd, MSG_PREPARE, TAG_PREPARE, 0);
    }
    FollowVisibility();
}

void CKelvaneDlg::HideMainWindow() {
    ShowWindow(m_hWnd, SW_HIDE);
    FollowVisibility();
}

// The lighting preview runs only while the window can be seen. Whoever hides or shows it (the device link
// on detach, minimise and restore, the notification area), the panel hears of each change once.
void CKelvaneDlg::FollowVisibility() {
    const bool seen = IsWindowVisible(m_hWnd) != FALSE && IsIconic(m_hWnd) == FALSE;
    if (seen == seenByUser_) return;
    seenByUser_ = seen;
    if (parts_.lighting) parts_.lighting->WindowShown(seen);
}

// The template puts the window at 0,0; it opens in the middle of the work area of the monitor the cursor
// is on (drawn small enough to fit it: the skinned dialog base sees to that).
void CKelvaneDlg::CentreOnCursorMonitor() { kv::skin::PlaceOverOwner(m_hWnd); }

void CKelvaneDlg::ApplyLanguageTexts() {
    const struct {
        UINT id;
        const char* tip;
    } tips[] = {{IDC_MINIMIZE, "MAIN_MINIMIZE_PROMPT"}, {IDC_MENU_BUTTON, "MAIN_MENU_PROMPT"},
                {IDC_CLOSE_BUTTON, "MAIN_CLOSE_PROMPT"}, {IDC_HELP_BUTTON, "MAIN_HELP_PROMPT"}};
    for (const auto& t : tips)
        if (CPngButton* b = ButtonOf(t.id)) b->SetTooltip(UiText(t.tip).c_str(), true);
    // The bank badge on the picture says what it shows.
    if (CPngButton* bank = ButtonOf(IDC_LOCK_AB)) bank->SetTooltip(UiText("MAIN_BANK_PROMPT").c_str(), true);
    for (UINT id : {IDC_FLIP_0, IDC_FLIP_1, IDC_FLIP_2})
        if (CPngButton* b = ButtonOf(id)) b->SetTooltip(UiText("MAIN_FLIP_PROMPT").c_str(), true);
    ApplySocialTips();
    if (parts_.lighting) parts_.lighting->ApplyLanguage();
    // The system menu's About item (the taskbar's menu of the window) speaks the program's language too.
    if (HMENU system = GetSystemMenu(m_hWnd, FALSE); system != nullptr) {
        const std::wstring about = UiText("MENU_22");
        ModifyMenuW(system, IDM_ABOUTBOX, MF_BYCOMMAND | MF_STRING, IDM_ABOUTBOX, about.c_str());
    }
    const std::wstring usb = LookupLightText("Usb", UiLanguageIndex());
    SetDlgItemTextW(m_hWnd, IDC_USB_STATIC, usb.c_str());
    SetLabelFont(GetDlgItem(m_hWnd, IDC_USB_STATIC), usb);

    const struct {
        UINT id;
        const char* key;
    } captions[] = {
        {IDC_PROFILE1, "PROFILE_1"},       {IDC_PROFILE2, "PROFILE_2"},     {IDC_PROFILE3, "PROFILE_3"},
        {IDC_FUNC_MACRO, "PROFILE_MACRO"}, {IDC_FUNC_DEFAULT, "PROFILE_DEFAULT"},
        {IDOK, "PROFILE_OK"},              {IDCANCEL, "PROFILE_CANCLE"}, {IDC_APPLY, "PROFILE_APPLY"},
        {IDC_FUNC_PROFILES, "MAIN_PROFILES"},
    };
    // These buttons carry an icon at their left end: their captions are centred in the rest.
    constexpr UINT kWithIcon[] = {IDC_PROFILE1, IDC_PROFILE2, IDC_PROFILE3, IDC_FUNC_MACRO, IDC_FUNC_DEFAULT};
    constexpr int kIconWidth = 30;
    for (const auto& c : captions) {
        SetDlgItemTextW(m_hWnd, static_cast<int>(c.id), UiText(c.key).c_str());
        if (CPngButton* b = ButtonOf(c.id)) {
            const bool rotated = c.id == IDC_FUNC_PROFILES;
            if (std::find(std::begin(kWithIcon), std::end(kWithIcon), c.id) != std::end(kWithIcon))
                b->SetCaptionMargins(kIconWidth, 0, 0, 0);
            b->SetCaptionStyle(true, 10, L"Arial Unicode MS", kCaptionColours,
                               rotated ? kCaptionLeftBottom : kCaptionCentred);
        }
    }
    InvalidateRect(GetDlgItem(m_hWnd, IDC_USB_STATIC), nullptr, TRUE);
    NameControls();
}

// A label's font: the captions' face at 10 points and the window's density, Chinese-capable when the text
// needs it.
void CKelvaneDlg::SetLabelFont(HWND label, const std::wstring& text) {
    if (label == nullptr) return;
    HDC dc = GetDC(label);
    LOGFONTW lf{};
    lf.lfHeight = -MulDiv(10, Dpi(), 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    const std::wstring face =
        CPngButton::FaceForText(dc, L"Arial Unicode MS", text.c_str(), static_cast<int>(text.size()));
    lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    ReleaseDC(label, dc);
    HFONT font = CreateFontIndirectW(&lf);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (labelFont_ != nullptr) DeleteObject(labelFont_);
    labelFont_ = font;
}

void CKelvaneDlg::OnDpiChanged(int) { ApplyLanguageTexts(); }

// The language message reaches every dialog open over the window through it (the modal ones too: a
// message from outside is handled inside their message loop).
void CKelvaneDlg::OnLanguageChanged(int languageIndex) {
    std::vector<HWND> open;
    if (about_.IsOpen()) open.push_back(about_.GetSafeHwnd());
    if (parts_.keyDialog) open.push_back(parts_.keyDialog->Handle());
    if (parts_.profileManager) open.push_back(parts_.profileManager->Handle());
    if (parts_.updateDialog) open.push_back(parts_.updateDialog->Handle());
    for (HWND dialog : open)
        if (dialog != nullptr) SendMessageW(dialog, MSG_LANGUAGE, TAG_LANGUAGE, languageIndex);
    ApplyLanguageTexts();
    tray_.RefreshTooltip();  // its menu looks its texts up each time it opens
    if (initialised_.load()) ProfileReasonChanged();  // the profile's caption and the tooltip's second line
}

void CKelvaneDlg::ShowKeyColours() {
    if (!parts_.lighting) return;
    LightingPart& lighting = *parts_.lighting;
    picture_.ShowColours([&lighting](UINT id, COLORREF& colour) { return lighting.KeyColour(id, colour); });
}

void CKelvaneDlg::ShowReportRate(int index) {
    if (index < 0 || index > 3) return;
    reportRate_ = index;
    for (int i = 0; i < 4; ++i)
        if (CPngButton* b = ButtonOf(static_cast<UINT>(kReportButtons[i]))) b->SetChecked(i == index, true);
}

void CKelvaneDlg::ShowProfileButtons(int profile) {
    for (int i = 0; i < 3; ++i)
        if (CPngButton* b = ButtonOf(static_cast<UINT>(kProfileButtons[i]))) b->SetChecked(i == profile, true);
}

int CKelvaneDlg::ReadFlip() const {
    const std::wstring text = GetProfileString(L"PROFILES", L"Flip", L"0");
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

void CKelvaneDlg::ToggleFlip() {
    const int next = ReadFlip() != 0 ? 0 : 1;
    (void)WriteProfileString(L"PROFILES", L"Flip", next == 1 ? L"1" : L"0");
    ApplyFlip();
}

void CKelvaneDlg::ApplyFlip() {
    const bool flipped = ReadFlip() != 0;
    picture_.EnableKeys(kFKeys, static_cast<int>(std::size(kFKeys)), !flipped);
    picture_.EnableKeys(kDKeys, static_cast<int>(std::size(kDKeys)), flipped);
    if (CPngButton* indicator = ButtonOf(IDC_FLIP_0)) {
        const int base = flipped ? N2 : N;
        auto* n = &surfaces_[static_cast<std::size_t>(base)];
        auto* d = &surfaces_[static_cast<std::size_t>(base + 3)];
        indicator->SetImages({n, n, n, d, n}, true);
    }
}

// FLIP_1 / FLIP_2 drawn in their resting look: the arrow beside each shows up (Flip on) or down.
void CKelvaneDlg::OnFlipButtonPainted(bool left, bool drawnWithNormal) {
    if (!drawnWithNormal) return;
    CPngButton* arrow = ButtonOf(left ? IDC_LEFT_ARROW : IDC_RIGHT_ARROW);
    if (arrow == nullptr) return;
    const bool flipped = ReadFlip() != 0;
    wchar_t origin[40];
    swprintf(origin, 40, L"%s%d", left ? (flipped ? L"UP_ARROW_LEFT" : L"DOWN_ARROW_LEFT")
                                       : (flipped ? L"UP_ARROW_RIGHT" : L"DOWN_ARROW_RIGHT"), 1);
    kv::skin::PlaceArrow(*arrow, Layout(), L"BUTTONINFO", left ? L"LEFT_ARROW" : L"RIGHT_ARROW", L"BUTTONINFO2",
                         origin, &surfaces_[ARROW]);
}

void CKelvaneDlg::ShowBankLooks(int bank) {
    CPngButton* indicator = ButtonOf(IDC_LOCK_AB);
    if (indicator == nullptr) return;
    auto* n = &surfaces_[N];
    auto* h = &surfaces_[H];
    if (bank != 0) indicator->SetImages({h, h, h, h, n}, true);
    else indicator->SetImages({n, n, n, n, h}, true);
    NameBankLight();
}

void CKelvaneDlg::DrawBusyFrame(const DRAWITEMSTRUCT& item) {
    if (busyFrames_.empty()) {
        for (int i = 1; i <= 10; ++i) {
            wchar_t name[16];
            swprintf(name, 16, L"jdt%d.bmp", i);
            busyFrames_.push_back(kv::skin::DecodePictureFile(SkinDirectory() + name));
        }
    }
    CBaseDialog::PaintBackgroundBehind(item.hwndItem, item.hDC, item.rcItem);
    const auto& frame = busyFrames_[static_cast<std::size_t>(busyFrame_ % 10)];
    if (frame) kv::skin::DrawPicture(item.hDC, *frame, kv::skin::WindowDpi(m_hWnd));
}

void CKelvaneDlg::PaintMinimised() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
    DrawIcon(dc, (rc.right - rc.left - cx + 1) / 2, (rc.bottom - rc.top - cy + 1) / 2, icon_);
    EndPaint(m_hWnd, &ps);
}

}  // namespace kv
