// A stand-in main window for the lighting panel's tests: the skinned window of "Skins\Main.ini" with the
// keyboard picture's 115 image buttons and what LightingPanelHost asks for, dispatching the panel's commands,
// slider messages, key clicks and preview timer the way the main window does.
#pragma once

#include <windows.h>

#include <map>
#include <memory>

#include "ui/device_link_win.h"
#include "lighting/lighting_panel_win.h"
#include "skin/base_dialog_win.h"
#include "skin/png_button_win.h"
#include "skin/skin_image_win.h"

namespace lightingtest {

class PanelHost : public CBaseDialog, public kv::LightingPanelHost {
public:
    PanelHost();
    ~PanelHost() override;

    [[nodiscard]] kv::CLightingPanel& Panel() { return *panel_; }
    [[nodiscard]] int ReportRateShown() const { return reportRate_; }
    [[nodiscard]] int Selections() const { return selections_; }
    bool refuseSelect = false;

    // LightingPanelHost
    [[nodiscard]] HWND Window() const override { return m_hWnd; }
    [[nodiscard]] const CIniFile& MainLayout() const override { return Layout(); }
    [[nodiscard]] int Profile() const override { return profile_; }
    int SelectProfile(int profile) override;
    [[nodiscard]] CPngButton* KeyButton(UINT controlId) override;
    void ShowKeyColours() override;
    void ClearKeyColours() override;
    void RefreshKeyMarks() override {}
    void ShowReportRate(int index) override { reportRate_ = index; }
    kv::Keyboard& TheKeyboard() override { return kv::ProgramKeyboard(); }

protected:
    BOOL OnInitDialog() override;
    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    kv::skin::SkinSurface surfaces_[4];
    std::map<UINT, std::unique_ptr<CPngButton>> keys_;
    std::unique_ptr<kv::CLightingPanel> panel_;
    int profile_ = 0;
    int reportRate_ = -1;
    int selections_ = 0;
};

}  // namespace lightingtest
