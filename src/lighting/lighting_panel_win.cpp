/*
 * Runs the keyboard lighting panel inside a host window: it builds skinned controls, places them
 * from the host's layout file, and shows or hides each one to match the chosen effect's traits.
 * User commands go to a lighting session (effect, brightness, speed, direction, colours) or to a
 * per-key colour map with named colour sets. While the panel is open and the window is shown, a
 * timer steps a preview that paints coloured frames on the host's key buttons, repainting only
 * keys whose colour changed. A balloon tooltip at a clicked key explains why painting does
 * nothing, and hides itself after a few seconds. Create must run before commands, refreshes or
 * language changes have any effect.
 */
#include "lighting/lighting_panel_win.h"

#include <commctrl.h>

#include <algorithm>

#include "core/program_paths.h"
#include "device/commands.h"
#include "keys/key_catalogue.h"
#include "lighting/led_numbers.h"
#include "skin/base_dialog_win.h"
#include "skin/language.h"
#include "skin/placement_win.h"
#include "skin/skin_image_win.h"
#include "widgets/widget_palette.h"

namespace kv {
namespace {

using namespace lighting_panel;

constexpr wchar_t kOpenSection[] = L"KEYCOLOR";
constexpr wchar_t kOpenKey[] = L"DengCheck";

// Row i gives the off and on pictures of colour-choice button i, which has the control id
// IDC_CHOICE_RED + i and is placed by kChoiceKeys[i].
const wchar_t* const kChoicePictures[4][2] = {
    {L"hong.bmp", L"hongok.bmp"}, {L"huang.bmp", L"huangok.bmp"}, {L"lv.bmp", L"lvok.bmp"}, {L"lan.bmp", L"lanok.bmp"}};
const wchar_t* const kChoiceKeys[4] = {L"CONTROL_HONGPIC", L"CONTROL_HUANGPIC", L"CONTROL_LVPIC", L"CONTROL_LANPIC"};

// Direction pictures by kind: first (255) off/on, second (0) off/on.
struct DirectionPictures {
    DirectionKind kind;
    const wchar_t* first[2];
    const wchar_t* second[2];
    const wchar_t* labelKey;
    const wchar_t* firstKey;
    const wchar_t* secondKey;
};
// One entry per direction kind. Besides the pictures, each entry names the layout keys that move
// the label and both buttons, so one pair of controls can serve every kind.
constexpr DirectionPictures kDirections[] = {
    {DirectionKind::LeftRight, {L"leftup.bmp", L"leftdown.bmp"}, {L"rightup.bmp", L"rightdown.bmp"},
     L"CONTROL_BLFXStatic", L"CONTROL_BLFXLStaPic", L"CONTROL_BLFXRStaPic"},
    {DirectionKind::UpDown, {L"upup.bmp", L"updown.bmp"}, {L"downup.bmp", L"downdown.bmp"},
     L"CONTROL_BLFXStatic2", L"CONTROL_BLFXLStaPic2", L"CONTROL_BLFXRStaPic2"},
    // Effect 18 has no speed: its direction takes the speed row.
    {DirectionKind::OutIn, {L"kuosan.bmp", L"kuosandown.bmp"}, {L"julong.bmp", L"julongdown.bmp"},
     L"CONTROL_BLFXStatic3", L"CONTROL_BLFXLStaPic3", L"CONTROL_BLFXRStaPic3"},
};

// Linear search of kDirections; DirectionKind::None, or any kind without an entry, gives nullptr,
// and callers then leave the direction look alone.
const DirectionPictures* DirectionOf(DirectionKind kind) {
    for (const DirectionPictures& d : kDirections)
        if (d.kind == kind) return &d;
    return nullptr;
}

std::wstring SkinFolder() { return skin::ProgramDirectory() + L"Skins\\"; }
std::wstring SkinFile(const wchar_t* name) { return SkinFolder() + name; }

// Per-user folder handed to the settings object, which keeps the colour sets there.
std::filesystem::path UserFolder() { return std::filesystem::path(GetUserPaths().folder); }

// SW_SHOWNA shows a window without activating it, so showing controls never takes focus away; a
// null handle is skipped.
void Show(HWND hwnd, bool shown) {
    if (hwnd != nullptr) ShowWindow(hwnd, shown ? SW_SHOWNA : SW_HIDE);
}

std::wstring Light(const char* key) { return LookupLightText(key, GetLanguageIndex()); }

// The text looked up under this key may hold one %s, which ShowPerKeyHint replaces with the
// per-key effect's name.
constexpr char kPerKeyHintKey[] = "LIGHT_HINT_PER_KEY";  // %s: the per-key effect's name
constexpr UINT_PTR kHintTimer = 1;                         // on the hint's own window
constexpr UINT kHintShownMs = 5000;
// Widest hint in pixels at 96 dpi; ShowPerKeyHint scales it by the screen's dpi.
constexpr int kHintWidth = 320;

// Timer callback and plain hide routine in one: it stops the hint's timer and ends tracking of
// tool 1. The tool was registered on the hint's owner, the host window, so the owner is read back
// from the hint itself.
void CALLBACK HideHintAfterAWhile(HWND hint, UINT, UINT_PTR id, DWORD) {
    KillTimer(hint, id);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = GetWindow(hint, GW_OWNER);
    tool.uId = 1;
    SendMessageW(hint, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

constexpr COLORREF kLabelColour = RGB(190, 196, 206);
constexpr COLORREF kTitleColour = RGB(236, 238, 242);

}  // namespace

std::unique_ptr<LightingPart> MakeLightingPanel(LightingPanelHost& host) { return std::make_unique<CLightingPanel>(host); }

// The preview starts with no cells; Create replaces it once the key buttons' places are known.
CLightingPanel::CLightingPanel(LightingPanelHost& host)
    : host_(host),
      settings_(PlatformSettingsStore(), UserFolder()),
      session_(host.TheKeyboard()),
      map_(host.TheKeyboard(), settings_),
      preview_({}) {}

// Undoes only what this panel started: the preview timer on the host window, plus the hint window
// and its font.
CLightingPanel::~CLightingPanel() {
    if (timerRunning_) KillTimer(host_.Window(), TIMER_PREVIEW);
    if (hint_) DestroyWindow(hint_);
    if (hintFont_) DeleteObject(hintFont_);
}

HWND CLightingPanel::Control(int id) const { return GetDlgItem(host_.Window(), id); }

// ---- creation and placement ------------------------------------------------------------------------

void CLightingPanel::Create() {
    // A second call does nothing, so controls are never created twice.
    if (created_) return;
    HWND window = host_.Window();
    // Set before the steps below because ApplyLanguage returns early while created_ is false.
    created_ = true;
    CreateControls();
    PlaceControls();
    ApplyLanguage();

    // The preview's grid: each key button's place on the picture, 23 columns by 6 rows.
    struct Placed {
        UINT id;
        RECT rect;
    };
    std::vector<Placed> placed;
    // Records one key button's rectangle in host-window client coordinates. Missing buttons, and
    // buttons at most 2 pixels wide, get no cell.
    const auto add = [&](UINT id) {
        HWND button = GetDlgItem(window, static_cast<int>(id));
        RECT r{};
        if (button == nullptr || !GetWindowRect(button, &r)) return;
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        if (r.right - r.left <= 2) return;  // a button the skin leaves out
        placed.push_back({id, r});
    };
    for (int i = 0; i < kPictureKeyCount; ++i) add(static_cast<UINT>(ControlOfPictureKey(i)));
    for (int g = 0; g < kGButtonCount; ++g) add(static_cast<UINT>(ControlOfGButton(g)));
    add(static_cast<UINT>(kFnButtonControl));
    std::vector<PreviewCell> cells;
    if (!placed.empty()) {
        // Bounds come from button centres across and from top edges down, so each row of keys
        // lines up even when the keys differ in width.
        int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
        for (const Placed& p : placed) {
            const int cx = (p.rect.left + p.rect.right) / 2;
            left = std::min(left, cx), right = std::max(right, cx);
            top = std::min<int>(top, p.rect.top), bottom = std::max<int>(bottom, p.rect.top);
        }
        for (const Placed& p : placed) {
            const int cx = (p.rect.left + p.rect.right) / 2;
            // Scales the centre onto columns 0..kPreviewColumns-1, rounding halves up. With left
            // 100, right 320 and 23 columns, a centre at 115 gives (15*22*2+220)/440 = 2. If every
            // button has the same centre, each one lands in column 0.
            const int column = right > left ? ((cx - left) * (kPreviewColumns - 1) * 2 + (right - left)) / (2 * (right - left)) : 0;
            // Rows use the same rounding on top edges; if every top is equal, each button lands in
            // row 0.
            const int row = bottom > top ? ((p.rect.top - top) * (kPreviewRows - 1) * 2 + (bottom - top)) / (2 * (bottom - top)) : 0;
            cells.push_back({column, row});
            // Cells and previewControls_ are filled together, so index i names the same key in
            // both and in frameColours_.
            previewControls_.push_back(p.id);
        }
    }
    preview_ = LightingPreview(std::move(cells));
    // CLR_INVALID means no preview colour shown on that key yet, so the first step paints every
    // key.
    shownFrames_.assign(previewControls_.size(), CLR_INVALID);
    // The open flag is read before ShowControls, which depends on it.
    open_ = ReadOpenFlag();
    ShowControls();
}

void CLightingPanel::CreateControls() {
    HWND window = host_.Window();

    (void)panelSwitch_.Create(window, IDC_PANEL_SWITCH);
    panelSwitch_.SetPictures(SkinFile(L"dengup.bmp"), SkinFile(L"dengdown.bmp"));
    (void)title_.Create(window, IDC_TITLE);
    title_.SetStyle(kTitleColour, 10, true);

    const auto label = [&](widgets::CTextLabel& l, int id) {
        (void)l.Create(window, id);
        l.SetStyle(kLabelColour, 9, false);
    };
    label(brightnessLabel_, IDC_BRIGHTNESS_LABEL);
    label(speedLabel_, IDC_SPEED_LABEL);
    label(directionLabel_, IDC_DIRECTION_LABEL);
    label(mainColourLabel_, IDC_MAIN_LABEL);
    label(mainMultiLabel_, IDC_MAIN_MULTI_LABEL);
    label(pairColourLabel_, IDC_PAIR_LABEL);
    label(pairMultiLabel_, IDC_PAIR_MULTI_LABEL);
    label(paintLabel_, IDC_PAINT_LABEL);
    label(baseLabel_, IDC_BASE_LABEL);
    label(toolLabel_, IDC_TOOL_LABEL);

    std::vector<std::wstring> sliderPictures;
    // Pictures slider0.bmp up to slider<kMaxBrightness>.bmp, one per position; the speed slider
    // reuses the same set.
    for (int i = 0; i <= kMaxBrightness; ++i) sliderPictures.push_back(SkinFolder() + L"slider" + std::to_wstring(i) + L".bmp");
    (void)brightness_.Create(window, IDC_BRIGHTNESS, WS_TABSTOP);
    brightness_.SetPictures(sliderPictures);
    (void)speed_.Create(window, IDC_SPEED, WS_TABSTOP);
    speed_.SetPictures(sliderPictures);

    (void)directionFirst_.Create(window, IDC_DIRECTION_FIRST);
    (void)directionSecond_.Create(window, IDC_DIRECTION_SECOND);
    (void)mainColour_.Create(window, IDC_MAIN_COLOUR);
    (void)pairColour_.Create(window, IDC_PAIR_COLOUR);
    (void)mainMulti_.Create(window, IDC_MAIN_MULTI);
    mainMulti_.SetPictures(SkinFile(L"sjsup.bmp"), SkinFile(L"sjsdown.bmp"));
    (void)pairMulti_.Create(window, IDC_PAIR_MULTI);
    pairMulti_.SetPictures(SkinFile(L"sjsup.bmp"), SkinFile(L"sjsdown.bmp"));
    for (int i = 0; i < 4; ++i) {
        (void)choice_[static_cast<std::size_t>(i)].Create(window, IDC_CHOICE_RED + i);
        choice_[static_cast<std::size_t>(i)].SetPictures(SkinFile(kChoicePictures[i][0]), SkinFile(kChoicePictures[i][1]));
    }
    (void)paintColour_.Create(window, IDC_PAINT_COLOUR);
    (void)baseColour_.Create(window, IDC_BASE_COLOUR);
    (void)toolPaint_.Create(window, IDC_TOOL_PAINT);
    toolPaint_.SetPictures(SkinFile(L"user1up.bmp"), SkinFile(L"user1down.bmp"));
    (void)toolFollow_.Create(window, IDC_TOOL_FOLLOW);
    toolFollow_.SetPictures(SkinFile(L"user2up.bmp"), SkinFile(L"user2down.bmp"));

    (void)effectList_.Create(window, IDC_EFFECT_LIST, /*editable=*/false);
    (void)setList_.Create(window, IDC_SET_LIST, /*editable=*/true);
    // Set names longer than 31 characters cannot be typed; CommitSetName's 64-character buffer
    // holds any name the field accepts.
    setList_.SetTextLimit(31);
    // Shown with the panel's other controls.
    ShowWindow(effectList_.GetSafeHwnd(), SW_HIDE);
    ShowWindow(setList_.GetSafeHwnd(), SW_HIDE);
}

void CLightingPanel::PlaceControls() {
    // Each control's rectangle comes from the BUTTONINFO section of the host's layout under the
    // key given. The direction controls get their first place here; ShowDirectionLook moves them
    // per direction kind.
    const CIniFile& layout = host_.MainLayout();
    const auto place = [&](HWND hwnd, const wchar_t* key) { skin::PlaceControl(hwnd, layout, L"BUTTONINFO", key); };
    place(panelSwitch_.Handle(), L"CONTROL_DengStaPic");
    place(title_.Handle(), L"CONTROL_DengStatic");
    place(effectList_.GetSafeHwnd(), L"CONTROL_XGcombox");
    place(brightnessLabel_.Handle(), L"CONTROL_LightStatic");
    place(brightness_.Handle(), L"CONTROL_LightSlider");
    place(speedLabel_.Handle(), L"CONTROL_SpeedStatic");
    place(speed_.Handle(), L"CONTROL_SpeedSlider");
    place(directionLabel_.Handle(), L"CONTROL_BLFXStatic");
    place(directionFirst_.Handle(), L"CONTROL_BLFXLStaPic");
    place(directionSecond_.Handle(), L"CONTROL_BLFXRStaPic");
    place(pairColourLabel_.Handle(), L"CONTROL_FYYSStatic");
    place(pairColour_.Handle(), L"CONTROL_FYYSButton");
    place(pairMulti_.Handle(), L"CONTROL_FYSJSStaPic");
    place(pairMultiLabel_.Handle(), L"CONTROL_FYSJSStatic");
    place(mainColourLabel_.Handle(), L"CONTROL_HXysStatic");
    place(mainColour_.Handle(), L"CONTROL_HXysButton");
    place(mainMultiLabel_.Handle(), L"CONTROL_HXsjsStatic");
    place(mainMulti_.Handle(), L"CONTROL_HXsjsStaPic");
    for (int i = 0; i < 4; ++i) place(choice_[static_cast<std::size_t>(i)].Handle(), kChoiceKeys[i]);
    place(paintLabel_.Handle(), L"CONTROL_USERysStatic");
    place(paintColour_.Handle(), L"CONTROL_USERysButton");
    place(baseLabel_.Handle(), L"CONTROL_USERjsStatic");
    place(baseColour_.Handle(), L"CONTROL_USERjsButton");
    place(toolLabel_.Handle(), L"CONTROL_USERgjStatic");
    place(toolPaint_.Handle(), L"CONTROL_USERgjStaPic1");
    place(toolFollow_.Handle(), L"CONTROL_USERgjStaPic2");
    place(setList_.GetSafeHwnd(), L"CONTROL_umCombo");
}

// ---- texts -----------------------------------------------------------------------------------------

// The combo boxes' face: the widgets' own, or one that covers Chinese when the language's texts are Chinese.
void CLightingPanel::MakeFont(const std::wstring& sample) {
    // The sample is measured on a device context of the host window, so the chosen face is one
    // that can draw those characters there.
    HDC dc = GetDC(host_.Window());
    const std::wstring face = CPngButton::FaceForText(dc, widgets::kWidgetFontFace, sample.c_str(), static_cast<int>(sample.size()));
    ReleaseDC(host_.Window(), dc);
    effectList_.SetFace(face);
    setList_.SetFace(face);
}

void CLightingPanel::ApplyLanguage() {
    if (!created_) return;
    // The hint's text is in the old language, so it is hidden first.
    HideHint();
    // The sample mixes the panel title with one effect name, so the combo face covers the
    // characters the effect list will show.
    MakeFont(Light("Deng") + LookupModeText(1, GetLanguageIndex()));
    title_.SetText(Light("Deng"));
    brightnessLabel_.SetText(Light("Light"));
    speedLabel_.SetText(Light("Speed"));
    directionLabel_.SetText(Light("FX"));
    mainColourLabel_.SetText(Light("Color"));
    pairColourLabel_.SetText(Light("Color"));
    paintLabel_.SetText(Light("Color"));
    mainMultiLabel_.SetText(Light("DC"));
    pairMultiLabel_.SetText(Light("DC"));
    baseLabel_.SetText(Light("JColor"));
    toolLabel_.SetText(Light("Tool"));
    // Effect names depend on the language, so the list is rebuilt and the session's current
    // position selected again.
    FillEffectList();
}

void CLightingPanel::FillEffectList() {
    HWND c = effectList_.GetSafeHwnd();
    SendMessageW(c, CB_RESETCONTENT, 0, 0);
    const EffectList& effects = session_.Effects();
    const int language = GetLanguageIndex();
    // Entries follow the session's effect list in order, so a combo index is the same as a
    // position for SelectEffectAt.
    for (int i = 0; i < effects.Count(); ++i) {
        const std::wstring name = LookupModeText(effects.EffectAt(i), language);
        SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    SendMessageW(c, CB_SETCURSEL, static_cast<WPARAM>(session_.EffectPosition()), 0);
}

void CLightingPanel::FillSetList() {
    HWND c = setList_.GetSafeHwnd();
    SendMessageW(c, CB_RESETCONTENT, 0, 0);
    for (int s = 0; s < kColorSetCount; ++s) {
        const std::u16string& name = map_.SetName(s);
        // Copies code unit by code unit; wchar_t is 16 bits on Windows, so the text is unchanged.
        const std::wstring text(name.begin(), name.end());
        SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // The remembered selection is the set CommitSetName renames, since an edited combo may not
    // report a selection.
    setListSelection_ = map_.ActiveSet();
    SendMessageW(c, CB_SETCURSEL, static_cast<WPARAM>(setListSelection_), 0);
    // Refilling drops any typed but uncommitted name.
    setNameEdited_ = false;
}

// ---- state from the keyboard -----------------------------------------------------------------------

bool CLightingPanel::ReadOpenFlag() {
    // Only the stored value "1" counts as open; a missing entry reads as "0", so the panel starts
    // closed.
    const std::u16string v = PlatformSettingsStore().Read(std::filesystem::path(GetUserPaths().settingsFile), u"KEYCOLOR",
                                                           u"DengCheck", u"0");
    return v == u"1";
}

void CLightingPanel::WriteOpenFlag(bool open) {
    (void)kOpenSection, (void)kOpenKey;
    (void)PlatformSettingsStore().Write(std::filesystem::path(GetUserPaths().settingsFile), u"KEYCOLOR", u"DengCheck",
                                        open ? u"1" : u"0");
}

// Order matters: records are read before the profile is loaded from them, and per-key support is
// only known after the read.
void CLightingPanel::Reload(int profile) {
    (void)session_.Read();  // a failed read keeps the previous records and an empty effect list
    session_.Load(profile);
    open_ = ReadOpenFlag();
    // The profile's colour set was not loaded when it became current (its read failed): now it can be.
    if (setUnread_ && session_.Effects().OffersPerKey()) ProfileChanged(profile);
}

// Loads the new profile's active colour set and refills the set list if the controls exist.
void CLightingPanel::ProfileChanged(int profile) {
    if (!session_.Effects().OffersPerKey()) {
        // Unknown whether the keyboard offers per-key colours: the set of the profile before is not edited
        // in this profile's name.
        map_.Forget();
        // Reload will try the load again once a read shows the keyboard offers per-key colours.
        setUnread_ = true;
        return;
    }
    setUnread_ = false;
    (void)map_.LoadActiveSet(profile);
    if (created_) FillSetList();
}

// Pushes the session's working record into every control, then, when open, repaints the keys and
// restarts the preview for the current effect.
void CLightingPanel::Refresh() {
    if (!created_) return;
    const LightingRecord& w = session_.Working();
    FillEffectList();
    brightness_.SetPosition(w.brightness);
    speed_.SetPosition(session_.SpeedPosition());
    ShowColourLooks();
    host_.ShowReportRate(w.reportRate);
    ShowControls();
    if (open_) {
        if (PerKeySelected()) ShowPerKeyColours();
        RestartPreview();
    }
}

// ---- what shows for which effect -------------------------------------------------------------------

void CLightingPanel::ShowControls() {
    // A closed panel acts as if the effect were unknown, so every effect control below is hidden
    // and only the switch and title stay.
    const EffectTraits* e = open_ ? FindEffect(EffectNumber()) : nullptr;
    panelSwitch_.SetOn(open_);
    panelSwitch_.Show(true);
    title_.Show(true);
    // An effect the program does not know still leaves the list, so the user can choose another one.
    Show(effectList_.GetSafeHwnd(), open_);
    const bool known = e != nullptr;
    brightnessLabel_.Show(known);
    brightness_.Show(known);
    // known is tested first, so e is never read when null.
    speedLabel_.Show(known && e->speed);
    speed_.Show(known && e->speed);
    const bool direction = known && e->direction != DirectionKind::None;
    // Pictures and places are set before the controls show, so the old direction's look never
    // flashes.
    if (direction) ShowDirectionLook();
    directionLabel_.Show(direction);
    directionFirst_.Show(direction);
    directionSecond_.Show(direction);
    const bool main = known && e->colour == ColourKind::Main;
    mainColourLabel_.Show(main);
    mainColour_.Show(main);
    mainMulti_.Show(main);
    mainMultiLabel_.Show(main);
    const bool pair = known && e->colour == ColourKind::SinglePair;
    pairColourLabel_.Show(pair);
    pairColour_.Show(pair);
    pairMulti_.Show(pair);
    pairMultiLabel_.Show(pair);
    for (auto& c : choice_) c.Show(known && e->colourChoice);
    ShowSetControls();
}

void CLightingPanel::ShowSetControls() {
    // The per-key controls need three things at once: an open panel, the per-key effect chosen,
    // and a keyboard that offers per-key colours.
    const bool perKey = open_ && PerKeySelected() && session_.Effects().OffersPerKey();
    paintLabel_.Show(perKey);
    paintColour_.Show(perKey);
    baseLabel_.Show(perKey);
    baseColour_.Show(perKey);
    toolLabel_.Show(perKey);
    toolPaint_.Show(perKey);
    toolFollow_.Show(perKey);
    Show(setList_.GetSafeHwnd(), perKey);
    // Colours and tool states are only pushed when the controls are visible.
    if (!perKey) return;
    paintColour_.SetColour(map_.Options().paintColor);
    baseColour_.SetColour(map_.Options().baseColor);
    toolPaint_.SetOn(map_.Options().tool == kToolPaint);
    toolFollow_.SetOn(map_.Options().tool == kToolFollow);
}

// The direction pictures and places of the effect, and which of the two is chosen.
void CLightingPanel::ShowDirectionLook() {
    const EffectTraits* e = FindEffect(EffectNumber());
    const DirectionPictures* d = e != nullptr ? DirectionOf(e->direction) : nullptr;
    if (d == nullptr) return;
    // directionLook_ caches the kind already loaded, so pictures are read and controls moved only
    // when the kind changes.
    if (directionLook_ != static_cast<int>(d->kind)) {
        directionLook_ = static_cast<int>(d->kind);
        directionFirst_.SetPictures(SkinFile(d->first[0]), SkinFile(d->first[1]));
        directionSecond_.SetPictures(SkinFile(d->second[0]), SkinFile(d->second[1]));
        const CIniFile& layout = host_.MainLayout();
        skin::MoveControl(directionLabel_.Handle(), layout, L"BUTTONINFO", d->labelKey);
        skin::MoveControl(directionFirst_.Handle(), layout, L"BUTTONINFO", d->firstKey);
        skin::MoveControl(directionSecond_.Handle(), layout, L"BUTTONINFO", d->secondKey);
    }
    // The two buttons act as a pair: exactly one is on, the second for any value other than
    // kDirectionFirst.
    directionFirst_.SetOn(session_.Working().direction == kDirectionFirst);
    directionSecond_.SetOn(session_.Working().direction != kDirectionFirst);
}

void CLightingPanel::ShowColourLooks() {
    const LightingRecord& w = session_.Working();
    // Both colour buttons and both multicolour switches get the same working values; ShowControls
    // decides which pair is visible.
    mainColour_.SetColour(w.colour);
    pairColour_.SetColour(w.colour);
    mainMulti_.SetOn(w.multicolour);
    pairMulti_.SetOn(w.multicolour);
    // Only the choice button whose index equals colourChoice is on; any value outside 0..3 leaves
    // all four off.
    for (int i = 0; i < 4; ++i) choice_[static_cast<std::size_t>(i)].SetOn(w.colourChoice == i);
    if (FindEffect(EffectNumber()) != nullptr && FindEffect(EffectNumber())->direction != DirectionKind::None)
        ShowDirectionLook();
}

// ---- opening and closing ---------------------------------------------------------------------------

void CLightingPanel::Open() {
    // The profile is selected again first (it may ask about unapplied changes); refused, the panel stays shut.
    if (host_.SelectProfile(host_.Profile()) == 0) {
        // The refusal is also stored, so the next start opens closed too.
        open_ = false;
        WriteOpenFlag(false);
        ShowControls();
        return;
    }
    open_ = true;
    WriteOpenFlag(true);
    // Clearing key colours and marking every frame unshown makes the first preview step or per-key
    // paint start from plain keys.
    host_.ClearKeyColours();
    std::fill(shownFrames_.begin(), shownFrames_.end(), CLR_INVALID);
    preview_.Reset();
    Refresh();
}

void CLightingPanel::Close() {
    // open_ must be false before UpdatePreviewTimer, whose run condition needs it, so the timer
    // stops here.
    HideHint();
    open_ = false;
    WriteOpenFlag(false);
    UpdatePreviewTimer();
    host_.ClearKeyColours();
    std::fill(shownFrames_.begin(), shownFrames_.end(), CLR_INVALID);
    // With the colours gone, the host redraws its own marks on the keys.
    host_.RefreshKeyMarks();
    ShowControls();
}

void CLightingPanel::EndPerKeyEdit() {
    if (open_) Close();
}

// ---- commands --------------------------------------------------------------------------------------

bool CLightingPanel::PickColour(uint32_t& colour) {
    if (picker_) return picker_(host_.Window(), colour);
    widgets::CColourButton chooser;  // the system's picker, on the colour the button shows
    chooser.SetColour(colour);
    if (!chooser.Pick(host_.Window())) return false;
    colour = chooser.Colour();
    return true;
}

// Returns true for ids the panel handles, even when the notification is ignored, and false for
// anything else so the host can handle it.
bool CLightingPanel::OnCommand(UINT id, UINT notifyCode) {
    if (!created_) return false;
    const int idInt = static_cast<int>(id);
    switch (idInt) {
        case IDC_PANEL_SWITCH:
            if (open_) Close(); else Open();
            return true;
        case IDC_EFFECT_LIST:
            if (notifyCode == CBN_SELCHANGE) {
                const int position = static_cast<int>(SendMessageW(effectList_.GetSafeHwnd(), CB_GETCURSEL, 0, 0));
                // Captured before the change, so leaving the per-key effect can clear the colours
                // it painted.
                const bool wasPerKey = PerKeySelected();
                (void)session_.SelectEffectAt(position);
                HideHint();
                ShowControls();
                if (PerKeySelected()) {
                    ShowPerKeyColours();
                } else if (wasPerKey) {
                    host_.ClearKeyColours();
                    std::fill(shownFrames_.begin(), shownFrames_.end(), CLR_INVALID);
                }
                RestartPreview();
            }
            return true;
        case IDC_DIRECTION_FIRST:
        case IDC_DIRECTION_SECOND:
            (void)session_.SetDirection(idInt == IDC_DIRECTION_FIRST ? kDirectionFirst : kDirectionSecond);
            ShowDirectionLook();
            return true;
        case IDC_MAIN_COLOUR:
        case IDC_PAIR_COLOUR: {
            uint32_t colour = session_.Working().colour;
            if (PickColour(colour)) {
                (void)session_.SetColour(colour);
                ShowColourLooks();
            }
            return true;
        }
        case IDC_MAIN_MULTI:
        case IDC_PAIR_MULTI:
            (void)session_.SetMulticolour(!session_.Working().multicolour);
            ShowColourLooks();
            return true;
        case IDC_CHOICE_RED:
        case IDC_CHOICE_RED + 1:
        case IDC_CHOICE_RED + 2:
        case IDC_CHOICE_RED + 3:
            (void)session_.SetColourChoice(idInt - IDC_CHOICE_RED);
            ShowColourLooks();
            return true;
        case IDC_PAINT_COLOUR: {
            uint32_t colour = map_.Options().paintColor;
            if (PickColour(colour)) {
                map_.SetPaintColour(colour);
                ShowSetControls();
            }
            return true;
        }
        case IDC_BASE_COLOUR: {
            uint32_t colour = map_.Options().baseColor;
            if (PickColour(colour)) {
                (void)map_.SetBaseColour(colour);
                ShowSetControls();
                // The map's key colours may depend on the base colour, so the keys are shown
                // again.
                ShowPerKeyColours();
            }
            return true;
        }
        case IDC_TOOL_PAINT:
        case IDC_TOOL_FOLLOW:
            map_.SelectTool(idInt == IDC_TOOL_FOLLOW ? kToolFollow : kToolPaint);
            ShowSetControls();
            return true;
        case IDC_SET_LIST:
            // Typing only marks the name as edited; it is committed when the field loses focus or
            // its list drops down. Choosing another set drops the typed text.
            if (notifyCode == CBN_EDITCHANGE) {
                setNameEdited_ = true;
            } else if (notifyCode == CBN_KILLFOCUS || notifyCode == CBN_DROPDOWN) {
                CommitSetName();
            } else if (notifyCode == CBN_SELCHANGE) {
                setNameEdited_ = false;
                const int set = static_cast<int>(SendMessageW(setList_.GetSafeHwnd(), CB_GETCURSEL, 0, 0));
                // CB_GETCURSEL gives -1 when nothing is selected, which the range check rejects.
                if (set >= 0 && set < kColorSetCount) {
                    (void)map_.SelectSet(set);
                    setListSelection_ = set;
                    ShowSetControls();
                    ShowPerKeyColours();
                }
            }
            return true;
        default: return false;
    }
}

// The set list's edit field renames the selected set in place; an empty name keeps the old one.
void CLightingPanel::CommitSetName() {
    if (!setNameEdited_) return;
    setNameEdited_ = false;
    const int set = setListSelection_;
    // A selection outside 0..kColorSetCount-1, such as -1, commits nothing.
    if (set < 0 || set >= kColorSetCount) return;
    wchar_t text[64] = {};
    GetWindowTextW(setList_.GetSafeHwnd(), text, static_cast<int>(std::size(text)));
    std::wstring name(text);
    while (!name.empty() && name.back() == L' ') name.pop_back();
    while (!name.empty() && name.front() == L' ') name.erase(name.begin());
    // Spaces at both ends are trimmed first, so "  Work  " becomes "Work". A name that is empty
    // after trimming, or that holds a line break, '[', ']' or '=', is refused.
    if (name.empty() || name.find_first_of(L"\r\n[]=") != std::wstring::npos) {
        FillSetList();  // not a name the settings file can keep: the old one comes back
        return;
    }
    map_.RenameSet(set, std::u16string(name.begin(), name.end()));
    // The entry is deleted and re-inserted at the same index, then selected again, so the set
    // keeps its place in the list.
    SendMessageW(setList_.GetSafeHwnd(), CB_DELETESTRING, static_cast<WPARAM>(set), 0);
    SendMessageW(setList_.GetSafeHwnd(), CB_INSERTSTRING, static_cast<WPARAM>(set), reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageW(setList_.GetSafeHwnd(), CB_SETCURSEL, static_cast<WPARAM>(set), 0);
}

// wParam carries the new position and lParam the slider's window, which picks which setting
// changes.
void CLightingPanel::OnSlider(WPARAM wParam, LPARAM lParam) {
    const HWND from = reinterpret_cast<HWND>(lParam);
    const int position = static_cast<int>(wParam);
    if (from == brightness_.Handle()) (void)session_.SetBrightness(position);
    if (from == speed_.Handle()) (void)session_.SetSpeedPosition(position);
    // A still picture takes a new brightness at once; a moving one at its next step.
    if (!timerRunning_ && open_ && windowShown_ && !PerKeySelected()) PreviewStep();
}

// ---- per-key colours -------------------------------------------------------------------------------

bool CLightingPanel::KeyColour(UINT controlId, COLORREF& colour) const {
    const int led = LedOfControl(static_cast<int>(controlId));
    if (led == kNoLed) return false;
    colour = map_.Colour(led);
    return true;
}

// The host repaints the key colours, overwriting any preview frames, so every frame is marked
// unshown.
void CLightingPanel::ShowPerKeyColours() {
    if (!session_.Effects().OffersPerKey()) return;
    host_.ShowKeyColours();
    std::fill(shownFrames_.begin(), shownFrames_.end(), CLR_INVALID);
}

void CLightingPanel::PaintKey(UINT controlId) {
    const int led = LedOfControl(static_cast<int>(controlId));
    // Keys without an LED, or a keyboard without per-key colours, ignore the click.
    if (led == kNoLed || !session_.Effects().OffersPerKey()) return;
    if (!PerKeySelected()) {
        // The click would change nothing: the user is told why, at the key, without a box to close.
        ShowPerKeyHint(controlId);
        return;
    }
    HideHint();
    // A kResultNotOffered result leaves the key's frame alone.
    if (map_.PaintKey(led, PerKeySelected()) == kResultNotOffered) return;
    const COLORREF colour = map_.Colour(led);
    // The G buttons share one LED, so painting any of them frames all kGButtonCount buttons in the
    // new colour.
    if (led == kGKeyLed) {
        for (int g = 0; g < kGButtonCount; ++g)
            if (CPngButton* b = host_.KeyButton(static_cast<UINT>(ControlOfGButton(g)))) b->SetFrame(colour, true);
    } else if (CPngButton* b = host_.KeyButton(controlId)) {
        b->SetFrame(colour, true);
    }
}

void CLightingPanel::RestoreDefaults() {
    if (!open_) return;  // with the panel closed only the key assignments go back
    (void)session_.SelectEffect(1);
    if (session_.Effects().OffersPerKey()) {
        (void)settings_.ResetProfileFile(session_.Profile(), SettingsTemplatePath(std::filesystem::path(skin::ProgramDirectory())));
        (void)map_.LoadActiveSet(session_.Profile());
        FillSetList();
    }
    (void)session_.RestoreDefaults();
    host_.ClearKeyColours();
    std::fill(shownFrames_.begin(), shownFrames_.end(), CLR_INVALID);
    Refresh();
}

// ---- the hint at a key ------------------------------------------------------------------------------

void CLightingPanel::ShowPerKeyHint(UINT controlId) {
    CPngButton* key = host_.KeyButton(controlId);
    if (!key || !key->GetSafeHwnd()) return;
    const int language = GetLanguageIndex();
    std::wstring text = LookupText(kPerKeyHintKey, language);
    // Only the first %s is replaced; text without one is shown as it is.
    if (const std::size_t at = text.find(L"%s"); at != std::wstring::npos)
        text.replace(at, 2, LookupModeText(kPerKeyEffect, language));
    // The tooltip is made once and kept. It has one tracked tool, id 1 on the host window, placed
    // at absolute screen points rather than following the mouse.
    if (!hint_) {
        hint_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_BALLOON | TTS_ALWAYSTIP,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, host_.Window(), nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        if (!hint_) return;
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
        tool.hwnd = host_.Window();
        tool.uId = 1;
        tool.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(hint_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // Font and text are rebuilt only when the text changes, such as after a language switch.
    if (text != hintText_) {
        hintText_ = text;
        // A face that holds the language's characters: the system's tooltip face may not.
        HDC dc = GetDC(host_.Window());
        const std::wstring face = CPngButton::FaceForText(dc, widgets::kWidgetFontFace, text.c_str(), static_cast<int>(text.size()));
        const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(host_.Window(), dc);
        // The old font is deleted before the new one is made; the tooltip is given the new font
        // just below.
        if (hintFont_) DeleteObject(hintFont_);
        // The font size is given in points and turned into pixels for the screen: 9 points at 96
        // dpi gives MulDiv(9, 96, 72) = 12, passed as -12 for character height.
        hintFont_ = CreateFontW(-MulDiv(widgets::kWidgetFontPoints, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                DEFAULT_PITCH, face.c_str());
        SendMessageW(hint_, WM_SETFONT, reinterpret_cast<WPARAM>(hintFont_), FALSE);
        // At 144 dpi the 320-pixel width becomes MulDiv(320, 144, 96) = 480 pixels, so line breaks
        // stay the same at any scale.
        SendMessageW(hint_, TTM_SETMAXTIPWIDTH, 0, MulDiv(kHintWidth, dpi, 96));
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = host_.Window();
        tool.uId = 1;
        // hintText_ is a member, so the pointer given to the tooltip outlives this call.
        tool.lpszText = hintText_.data();
        SendMessageW(hint_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    RECT r{};
    GetWindowRect(key->GetSafeHwnd(), &r);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = host_.Window();
    tool.uId = 1;
    // The balloon points at the middle of the key's bottom edge, in screen coordinates from
    // GetWindowRect.
    SendMessageW(hint_, TTM_TRACKPOSITION, 0, MAKELPARAM((r.left + r.right) / 2, r.bottom));
    SendMessageW(hint_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    SetTimer(hint_, kHintTimer, kHintShownMs, HideHintAfterAWhile);  // a new click starts the time again
}

void CLightingPanel::HideHint() {
    if (!hint_) return;
    KillTimer(hint_, kHintTimer);
    // Calls the timer callback directly so manual and timed hiding share one path.
    HideHintAfterAWhile(hint_, WM_TIMER, kHintTimer, 0);
}

// Empty whenever the hint window is missing or hidden, even if old text is kept.
std::wstring CLightingPanel::ShownHint() const {
    return hint_ && IsWindowVisible(hint_) ? hintText_ : std::wstring();
}

// ---- preview ---------------------------------------------------------------------------------------

bool CLightingPanel::PreviewMoves() const {
    // Only these effect numbers animate; every other number, including unknown ones, runs no
    // timer.
    switch (EffectNumber()) {
        case 1: case 2: case 3: case 4: case 5: case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 18:
            return true;
        default: return false;  // static, per-key and effects shown without a preview need no timer
    }
}

void CLightingPanel::UpdatePreviewTimer() {
    // Running needs an open panel, a shown window, a moving effect and at least one placed key.
    const bool run = open_ && windowShown_ && PreviewMoves() && !previewControls_.empty();
    // Acts only on a change, so repeated calls neither restart a running timer nor kill a stopped
    // one again.
    if (run == timerRunning_) return;
    timerRunning_ = run;
    if (run) {
        SetTimer(host_.Window(), TIMER_PREVIEW, kPreviewPeriodMs, nullptr);
        // The property on the host window marks that the preview timer runs, and is removed when
        // it stops.
        SetPropW(host_.Window(), kPreviewRunningProperty, reinterpret_cast<HANDLE>(1));
    } else {
        KillTimer(host_.Window(), TIMER_PREVIEW);
        RemovePropW(host_.Window(), kPreviewRunningProperty);
    }
}

// Reset first, so the new effect's animation starts from its first frame.
void CLightingPanel::RestartPreview() {
    preview_.Reset();
    UpdatePreviewTimer();
    // Skipped for per-key effects, whose frames come from the colour map instead.
    if (open_ && windowShown_ && !PerKeySelected()) PreviewStep();  // the first picture at once
}

void CLightingPanel::WindowShown(bool shown) {
    windowShown_ = shown;
    UpdatePreviewTimer();
    // Showing the window paints a frame at once; hiding it only stops the timer.
    if (shown && open_ && !PerKeySelected()) PreviewStep();
}

void CLightingPanel::ClearPreviewFrames() {
    bool any = false;
    // If no key shows a preview colour, the host is not asked to clear anything.
    for (COLORREF c : shownFrames_) any = any || c != CLR_INVALID;
    if (!any) return;
    host_.ClearKeyColours();
    std::fill(shownFrames_.begin(), shownFrames_.end(), CLR_INVALID);
}

void CLightingPanel::PreviewStep() {
    // A step that arrives after closing or hiding stops the timer instead of painting.
    if (!open_ || !windowShown_) {
        UpdatePreviewTimer();
        return;
    }
    const LightingRecord& w = session_.Working();
    const EffectTraits* effect = FindEffect(w.effect);
    // Effects without a speed setting animate at kPreviewDefaultSpeed, whatever the slider shows.
    const int speed = effect != nullptr && effect->speed ? session_.SpeedPosition() : kPreviewDefaultSpeed;
    const PreviewFrame frame =
        preview_.Step({w.effect, w.multicolour, w.colour, w.direction, w.brightness, speed}, frameColours_);
    // A per-key frame leaves the keys to the colour map; a clear frame removes any preview
    // colours.
    if (frame == PreviewFrame::PerKey) return;
    if (frame == PreviewFrame::Clear) {
        ClearPreviewFrames();
        return;
    }
    // Both sizes bound the loop, so a frame with fewer colours than keys leaves the rest as they
    // were.
    for (std::size_t i = 0; i < previewControls_.size() && i < frameColours_.size(); ++i) {
        const COLORREF colour = frameColours_[i];
        if (shownFrames_[i] == colour) continue;  // only keys whose colour changed are repainted
        shownFrames_[i] = colour;
        if (CPngButton* b = host_.KeyButton(previewControls_[i])) b->SetFrame(colour, true);
    }
    // The window kills the timer each time it fires; the next step comes 50 ms after this one ended, so a
    // slow display gets fewer steps instead of a queue of them.
    if (timerRunning_) SetTimer(host_.Window(), TIMER_PREVIEW, kPreviewPeriodMs, nullptr);
}

}  // namespace kv
