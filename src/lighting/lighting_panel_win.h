// CLightingPanel: the lighting controls of the main window. It edits the current profile's lighting record
// (each change is written to the keyboard at once), the per-key colours of the custom effect, and shows a
// preview of the selected effect on the window's keyboard picture. It creates and places its own controls
// from "Skins\Main.ini" and sees the window only through LightingPanelHost.
//
// Everything runs on the main window's thread: the commands, the slider messages and the preview timer
// (TIMER_PREVIEW on the main window, running only while the panel is open, the window is shown and the
// selected effect moves).
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "lighting/key_colour_map.h"
#include "lighting/lighting_preview.h"
#include "lighting/lighting_session.h"
#include "profiles/profile_settings.h"
#include "skin/ini_file_win.h"
#include "skin/png_button_win.h"
#include "widgets/bitmap_slider_win.h"
#include "widgets/colour_button_win.h"
#include "widgets/skin_combo_win.h"
#include "widgets/picture_button_win.h"
#include "widgets/text_label_win.h"

namespace kv {

// The preview's timer on the main window: 100 ms after start-up (the window arms it once), then 50 ms
// while the panel steps the preview.
inline constexpr unsigned TIMER_PREVIEW = 1052;
inline constexpr unsigned kPreviewFirstPeriodMs = 100;
inline constexpr unsigned kPreviewPeriodMs = 50;

// Control ids of the panel on the main window (the window gives focus to the effect list).
namespace lighting_panel {
enum Control : int {
    IDC_EFFECT_LIST = 1146,
    IDC_DIRECTION_LABEL = 1148,
    IDC_DIRECTION_FIRST = 1149,
    IDC_DIRECTION_SECOND = 1150,
    IDC_PAIR_LABEL = 1151,
    IDC_PAIR_COLOUR = 1152,
    IDC_MAIN_LABEL = 1154,
    IDC_MAIN_COLOUR = 1155,
    IDC_MAIN_MULTI = 1156,
    IDC_PAINT_LABEL = 1159,
    IDC_PAINT_COLOUR = 1160,
    IDC_BASE_LABEL = 1161,
    IDC_BASE_COLOUR = 1162,
    IDC_TOOL_LABEL = 1163,
    IDC_TOOL_PAINT = 1164,
    IDC_TOOL_FOLLOW = 1165,
    IDC_SPEED_LABEL = 1166,
    IDC_PANEL_SWITCH = 1167,
    IDC_TITLE = 1171,
    IDC_BRIGHTNESS_LABEL = 1172,
    IDC_MAIN_MULTI_LABEL = 1173,
    IDC_PAIR_MULTI = 1175,
    IDC_PAIR_MULTI_LABEL = 1176,
    IDC_BRIGHTNESS = 1178,
    IDC_SPEED = 1179,
    IDC_CHOICE_RED = 1194,
    IDC_SET_LIST = 1198,
};
}  // namespace lighting_panel

// What the panel needs from the window it sits on.
class LightingPanelHost {
public:
    virtual ~LightingPanelHost() = default;
    // The window the panel's controls are children of (its commands, sliders and TIMER_PREVIEW go there).
    [[nodiscard]] virtual HWND Window() const = 0;
    // The window's layout file ("Skins\Main.ini"), which places the panel's controls too.
    [[nodiscard]] virtual const CIniFile& MainLayout() const = 0;
    // The profile the window shows and edits (0-2).
    [[nodiscard]] virtual int Profile() const = 0;
    // The window's SelectProfile (the panel when it opens): lighting reload, panel refresh, then the profile
    // switch of the profile flows; returns 0 when the switch was refused.
    virtual int SelectProfile(int profile) = 0;
    // The keyboard picture: the image button of a key, G-key or Fn control id (nullptr for any other id),
    // every key button framed in its LED's colour, frames and checked flags off, and the key marks again.
    [[nodiscard]] virtual CPngButton* KeyButton(UINT controlId) = 0;
    virtual void ShowKeyColours() = 0;
    virtual void ClearKeyColours() = 0;
    virtual void RefreshKeyMarks() = 0;
    // The report-rate buttons' radio look (index 0-3), set by the panel's refresh.
    virtual void ShowReportRate(int index) = 0;
    // The keyboard the program talks to.
    [[nodiscard]] virtual Keyboard& TheKeyboard() = 0;
};

// The panel as the window holds it.
class LightingPart {
public:
    virtual ~LightingPart() = default;
    // Start-up step 11: load its bitmaps, create and place its controls from the main layout.
    virtual void Create() = 0;
    // Its commands (1146, 1149, 1150, 1152, 1155, 1156, 1160, 1162, 1164, 1165, 1167, 1175, 1194-1198);
    // true when the id was the panel's.
    virtual bool OnCommand(UINT id, UINT notifyCode) = 0;
    virtual void OnSlider(WPARAM wParam, LPARAM lParam) = 0;  // MSG_SLIDER
    // Lighting state from the keyboard for the profile (information block, records, per-key flag).
    virtual void Reload(int profile) = 0;
    virtual void Refresh() = 0;  // controls from the loaded state
    // SelectProfile step 2-3 and the attach reload: user-mode list and colour set of the profile.
    virtual void ProfileChanged(int profile) = 0;
    [[nodiscard]] virtual bool PerKeyEdit() const = 0;
    virtual void EndPerKeyEdit() = 0;             // clears the flag and saves the per-key colours
    virtual void PaintKey(UINT controlId) = 0;    // key command while per-key edit is on
    virtual void RestoreDefaults() = 0;           // the restore-defaults command with per-key edit on
    // The preview: the window tells the panel when it is shown or hidden; the panel runs TIMER_PREVIEW only
    // while it is shown and a preview is on, and steps it here. The window kills TIMER_PREVIEW when it fires
    // and calls PreviewStep only while PerKeyEdit() is on; the panel arms it again (SetTimer on Window(),
    // 50 ms) for as long as the preview goes on, so a hidden window has no timer running.
    virtual void WindowShown(bool shown) = 0;
    virtual void PreviewStep() = 0;
    virtual void ApplyLanguage() = 0;
    // Colour of a key control in the current per-key map (ShowKeyColours); false when it has no LED.
    [[nodiscard]] virtual bool KeyColour(UINT controlId, COLORREF& colour) const = 0;
    // WM_CTLCOLORSTATIC of the window for one of the panel's labels: the brush (after setting the text
    // colour and mode on dc), or nullptr to let the window draw the label transparent over the skin.
    [[nodiscard]] virtual HBRUSH StaticColour(HDC /*dc*/, HWND /*control*/) { return nullptr; }
};

std::unique_ptr<LightingPart> MakeLightingPanel(LightingPanelHost& host);

// The window property on the main window that is set while the preview's timer runs, for tools and tests
// that look at the program from outside.
inline constexpr wchar_t kPreviewRunningProperty[] = L"Kelvane.PreviewRunning";

class CLightingPanel final : public LightingPart {
public:
    explicit CLightingPanel(LightingPanelHost& host);
    ~CLightingPanel() override;

    void Create() override;
    bool OnCommand(UINT id, UINT notifyCode) override;
    void OnSlider(WPARAM wParam, LPARAM lParam) override;
    void Reload(int profile) override;
    void Refresh() override;
    void ProfileChanged(int profile) override;
    [[nodiscard]] bool PerKeyEdit() const override { return open_; }
    void EndPerKeyEdit() override;
    void PaintKey(UINT controlId) override;
    void RestoreDefaults() override;
    void WindowShown(bool shown) override;
    void PreviewStep() override;
    void ApplyLanguage() override;
    [[nodiscard]] bool KeyColour(UINT controlId, COLORREF& colour) const override;

    // The colour picker the colour buttons open (the system's by default; tests give their own).
    using ColourPicker = std::function<bool(HWND owner, uint32_t& colour)>;
    void SetColourPicker(ColourPicker picker) { picker_ = std::move(picker); }
    [[nodiscard]] const LightingSession& Session() const { return session_; }
    [[nodiscard]] const KeyColourMap& ColourMap() const { return map_; }
    [[nodiscard]] bool PreviewRunning() const { return timerRunning_; }
    [[nodiscard]] HWND Control(int id) const;
    // The hint a key click shows while another effect than per-key colours is selected; empty when none is
    // showing.
    [[nodiscard]] std::wstring ShownHint() const;

private:
    void CreateControls();
    void PlaceControls();
    void Open();
    void Close();
    void ShowControls();
    void ShowDirectionLook();
    void ShowColourLooks();
    void ShowSetControls();
    void MakeFont(const std::wstring& sample);
    void FillEffectList();
    void FillSetList();
    void CommitSetName();
    bool PickColour(uint32_t& colour);
    void ShowPerKeyColours();
    void UpdatePreviewTimer();
    void RestartPreview();
    [[nodiscard]] bool PreviewMoves() const;
    void ClearPreviewFrames();
    [[nodiscard]] int EffectNumber() const { return session_.Working().effect; }
    [[nodiscard]] bool PerKeySelected() const { return EffectNumber() == kPerKeyEffect; }
    void WriteOpenFlag(bool open);
    [[nodiscard]] bool ReadOpenFlag();
    // A balloon at the key, in the user's language, that goes by itself after a few seconds.
    void ShowPerKeyHint(UINT controlId);
    void HideHint();

    LightingPanelHost& host_;
    ProfileSettings settings_;
    LightingSession session_;
    KeyColourMap map_;
    LightingPreview preview_;
    std::vector<UINT> previewControls_;      // the key button of each preview cell
    std::vector<COLORREF> shownFrames_;      // what each key button shows, to repaint only changes
    std::vector<uint32_t> frameColours_;
    ColourPicker picker_;

    widgets::CPictureButton panelSwitch_;
    widgets::CTextLabel title_;
    widgets::CTextLabel brightnessLabel_, speedLabel_, directionLabel_;
    widgets::CBitmapSlider brightness_, speed_;
    widgets::CPictureButton directionFirst_, directionSecond_;
    widgets::CTextLabel mainColourLabel_, mainMultiLabel_, pairColourLabel_, pairMultiLabel_;
    widgets::CColourButton mainColour_, pairColour_;
    widgets::CPictureButton mainMulti_, pairMulti_;
    std::array<widgets::CPictureButton, 4> choice_;
    widgets::CTextLabel paintLabel_, baseLabel_, toolLabel_;
    widgets::CColourButton paintColour_, baseColour_;
    widgets::CPictureButton toolPaint_, toolFollow_;
    widgets::CSkinCombo effectList_, setList_;
    HWND hint_ = nullptr;
    HFONT hintFont_ = nullptr;
    std::wstring hintText_;

    bool created_ = false;
    bool setUnread_ = false;  // a profile change found no effect list: its colour set waits for a read
    bool open_ = false;
    bool windowShown_ = false;
    bool timerRunning_ = false;
    bool setNameEdited_ = false;
    int setListSelection_ = -1;
    int directionLook_ = -1;  // the effect whose direction pictures are loaded
};

}  // namespace kv
