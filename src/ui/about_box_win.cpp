// Runs on the main window's thread.
#include "ui/about_box_win.h"

#include <shellapi.h>
#include <windowsx.h>

#include "ui/app_messages.h"
#include "core/environment_win.h"
#include "kv_version.h"
#include "skin/dark_dialog_look_win.h"
#include "skin/dialog_placement_win.h"
#include "ui/resource_ids.h"
#include "ui/ui_text_win.h"

namespace kv {

bool CAboutDlg::Open(const std::wstring& linkText) {
    // A second request while the box exists is refused; open_ is set only once Create succeeds.
    if (open_) return false;
    link_ = linkText;
    // link_ is stored first because OnInitDialog, run during Create, writes it into the link
    // control.
    if (!Create()) return false;
    open_ = true;
    ShowWindow(m_hWnd, SW_SHOW);
    SetForegroundWindow(m_hWnd);
    return true;
}

void CAboutDlg::Close() {
    if (!open_) return;
    open_ = false;
    // open_ is cleared first so a repeated Close returns at once.
    EndDialog(IDOK);
}

namespace {
// The controls whose texts choose the font face and which receive the new fonts.
constexpr int kTextIds[] = {IDC_ABOUT_INTRO, IDC_ABOUT_VERSION, IDC_ABOUT_COPYRIGHT, IDC_ABOUT_LINK, IDOK};
}

BOOL CAboutDlg::OnInitDialog() {
    // Set before ApplyLanguageTexts so MakeFonts counts the link's characters when choosing a
    // face.
    SetDlgItemTextW(m_hWnd, IDC_ABOUT_LINK, link_.c_str());
    Skin();
    ApplyLanguageTexts();
    // Placed after Skin has resized the window, so the final size is used.
    kv::skin::PlaceOverOwner(m_hWnd);
    return TRUE;
}

void CAboutDlg::Skin() {
    dpi_ = static_cast<int>(GetDpiForWindow(m_hWnd));
    if (dpi_ <= 0) dpi_ = 96;
    face_ = CreateSolidBrush(kv::skin::kDarkFace);
    // The system frame goes; a title strip of the skin takes the caption's place above the controls.
    RECT client{};
    GetClientRect(m_hWnd, &client);
    // The strip scales from 30 skin pixels: at 144 dpi, MulDiv(30, 144, 96) gives 45.
    titleHeight_ = MulDiv(30, dpi_, 96);
    SetWindowLongPtrW(m_hWnd, GWL_STYLE,
                      (GetWindowLongPtrW(m_hWnd, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CAPTION | WS_THICKFRAME | DS_MODALFRAME)) |
                          WS_POPUP);
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE,
                      GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) &
                          ~static_cast<LONG_PTR>(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE));
    // The old client size plus the strip becomes the window size; SWP_FRAMECHANGED makes the
    // removed frame take effect.
    SetWindowPos(m_hWnd, nullptr, 0, 0, client.right, client.bottom + titleHeight_,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(child, &r);
        // Screen coordinates mapped to the dialog's client coordinates, both corners at once,
        // before each child moves down by the strip's height.
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        SetWindowPos(child, nullptr, r.left, r.top + titleHeight_, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    HWND ok = GetDlgItem(m_hWnd, IDOK);
    // Owner-drawn so WM_DRAWITEM paints OK in the dark look.
    SetWindowLongPtrW(ok, GWL_STYLE, (GetWindowLongPtrW(ok, GWL_STYLE) & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
}

void CAboutDlg::FreeFonts() {
    for (HFONT* f : {&font_, &titleFont_, &linkFont_}) {
        if (*f) DeleteObject(*f);
        *f = nullptr;
    }
}

void CAboutDlg::MakeFonts() {
    std::wstring all;
    wchar_t text[512] = {};
    // Caption and control texts are joined so the face covers all their characters; each text is
    // read into 512 characters, longer ones are cut.
    GetWindowTextW(m_hWnd, text, 512);
    all += text;
    for (int id : kTextIds) {
        GetDlgItemTextW(m_hWnd, id, text, 512);
        all += text;
    }
    HFONT font = kv::skin::MakeDarkFont(m_hWnd, all, 9, dpi_);
    HFONT titleFont = kv::skin::MakeDarkFont(m_hWnd, all, 10, dpi_, true);
    HFONT linkFont = kv::skin::MakeDarkFont(m_hWnd, all, 9, dpi_, false, true);
    for (int id : kTextIds)
        SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(id == IDC_ABOUT_LINK ? linkFont : font), TRUE);
    // The old fonts are deleted only after every control holds a new one.
    FreeFonts();
    font_ = font;
    titleFont_ = titleFont;
    linkFont_ = linkFont;
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CAboutDlg::ApplyLanguageTexts() {
    SetWindowTextW(m_hWnd, UiText("LANG_ABOUT_TITLE").c_str());
    SetDlgItemTextW(m_hWnd, IDC_ABOUT_INTRO, UiText("GUANYU_JIESHAO").c_str());
    SetDlgItemTextW(m_hWnd, IDC_ABOUT_VERSION, (UiText("LANG_ABOUT_VERSION") + L" " + KV_VERSION_W).c_str());
    SetDlgItemTextW(m_hWnd, IDC_ABOUT_COPYRIGHT, UiText("GUANYU_BANQUAN").c_str());
    SetDlgItemTextW(m_hWnd, IDOK, UiText("LANG_ABOUT_OK").c_str());
    // New texts may need another face, so the fonts are rebuilt after each language change.
    MakeFonts();
}

INT_PTR CAboutDlg::DialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE: Close(); return TRUE;
        case WM_DESTROY:
            FreeFonts();
            if (face_) DeleteObject(face_);
            face_ = nullptr;
            break;
        // Erasing is skipped; WM_PAINT draws the whole client area through PaintDarkFrame.
        case WM_ERASEBKGND: return TRUE;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(m_hWnd, &ps);
            RECT client{};
            GetClientRect(m_hWnd, &client);
            wchar_t caption[256] = {};
            GetWindowTextW(m_hWnd, caption, 256);
            // The caption is the window text ApplyLanguageTexts set, drawn in the title font.
            kv::skin::PaintDarkFrame(dc, client, titleHeight_, titleFont_, caption, dpi_);
            EndPaint(m_hWnd, &ps);
            return TRUE;
        }
        case WM_CTLCOLORSTATIC: {
            // The address reads as a link: the link colour, underlined (its font), the hand over it.
            const bool link = reinterpret_cast<HWND>(lParam) == GetDlgItem(m_hWnd, IDC_ABOUT_LINK);
            SetTextColor(reinterpret_cast<HDC>(wParam), link ? kv::skin::kDarkLink : kv::skin::kDarkText);
            SetBkColor(reinterpret_cast<HDC>(wParam), kv::skin::kDarkFace);
            // The face brush fills the statics' backgrounds so they match the dialog.
            return reinterpret_cast<INT_PTR>(face_);
        }
        case WM_CTLCOLORDLG: return reinterpret_cast<INT_PTR>(face_);
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            // Other owner-drawn items go to the base procedure.
            if (item->CtlID != IDOK) break;
            kv::skin::PaintDarkButton(*item, font_, true);
            return TRUE;
        }
        case WM_SETCURSOR:
            if (reinterpret_cast<HWND>(wParam) == GetDlgItem(m_hWnd, IDC_ABOUT_LINK)) {
                SetCursor(LoadCursorW(nullptr, IDC_HAND));
                // A dialog procedure returns its message result through DWLP_MSGRESULT; TRUE keeps
                // the hand cursor.
                SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
            break;
        case WM_NCHITTEST: {
            // The title strip moves the box, as a caption does.
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(m_hWnd, &at);
            // Only rows 0 to titleHeight_ - 1 count as caption; the rest keeps default hit
            // testing.
            if (at.y >= 0 && at.y < titleHeight_) {
                SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, HTCAPTION);
                return TRUE;
            }
            break;
        }
        case WM_HELP: OpenHelpPage(m_hWnd); return TRUE;
        case WM_COMMAND:
            // The hyperlink: its text is also its target.
            if (LOWORD(wParam) == IDC_ABOUT_LINK && HIWORD(wParam) == STN_CLICKED) {
                OpenWebAddress(m_hWnd, link_);
                return TRUE;
            }
            break;
        default:
            // The language message is acted on only when it carries its tag.
            if (message == MSG_LANGUAGE && HasTag(wParam, TAG_LANGUAGE)) {
                ApplyLanguageTexts();
                return TRUE;
            }
            break;
    }
    // Messages not handled above go to the base dialog's procedure.
    return CPlainDialog::DialogProc(message, wParam, lParam);
}

}  // namespace kv
