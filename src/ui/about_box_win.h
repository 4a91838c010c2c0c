// The About box: dialog resource 100, modeless, at most one at a time. It shows the skin's link text in its
// hyperlink control and takes its texts from the language file; drawn in the skin's dark look.
#pragma once

#include <windows.h>

#include <string>

#include "ui/plain_dialog_win.h"

namespace kv {

class CAboutDlg : public CPlainDialog {
public:
    explicit CAboutDlg(HWND parent) : CPlainDialog(100, parent) {}
    // Creates and shows the box; a request while it exists is refused (returns false, nothing happens).
    bool Open(const std::wstring& linkText);
    // Destroys the box when it is open.
    void Close();
    [[nodiscard]] bool IsOpen() const { return open_; }

protected:
    INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    void OnOK() override { Close(); }
    void OnCancel() override { Close(); }

private:
    void ApplyLanguageTexts();
    void Skin();       // the skin's dark look in place of the system frame
    void MakeFonts();  // in a face that has the language's characters
    void FreeFonts();
    int dpi_ = 96;
    int titleHeight_ = 0;
    HFONT font_ = nullptr, titleFont_ = nullptr, linkFont_ = nullptr;
    HBRUSH face_ = nullptr;
    bool open_ = false;
    std::wstring link_;
};

}  // namespace kv
