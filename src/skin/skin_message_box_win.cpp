/*
 * Shows a modal dark message box built at run time from an empty dialog template. SkinMessageBox
 * turns the MB_ type bits into a button list with translated captions and a default, then passes a
 * Box to DialogBoxIndirectParamW. BoxProc stores that Box in DWLP_USER at WM_INITDIALOG, where
 * Layout measures the texts, sizes the window and creates the message static and owner-drawn
 * buttons. Paint and DrawButton draw through the dark look helpers, WM_COMMAND ends the dialog
 * with a button's id, and WM_DESTROY frees the fonts and brush.
 */
#include "skin/skin_message_box_win.h"

#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "skin/dark_dialog_look_win.h"
#include "skin/dialog_placement_win.h"
#include "skin/language.h"

namespace kv::skin {
namespace {

constexpr COLORREF kFace = kDarkFace;
constexpr COLORREF kText = kDarkText;

// Lives on SkinMessageBox's stack for the whole modal loop; its fonts and brush are created during
// WM_INITDIALOG and freed at WM_DESTROY.
struct Box {
    std::wstring text, caption;
    UINT type = MB_OK;
    std::vector<std::pair<int, std::wstring>> buttons;  // id, caption with its access key
    int defaultId = IDOK;
    // Replaced at WM_INITDIALOG by the owner's DPI.
    int dpi = 96;
    HFONT font = nullptr, titleFont = nullptr;
    HBRUSH faceBrush = nullptr;
    int titleHeight = 0;
};

// Design pixels at 96 DPI to device pixels: Scale(18, 144) = 27, Scale(88, 144) = 132.
int Scale(int v, int dpi) { return MulDiv(v, dpi, 96); }

std::wstring ButtonText(int id) {
    // Any id other than Yes, No and Cancel gets the OK text.
    const int language = GetLanguageIndex();
    switch (id) {
        case IDYES: return LookupText("MSGBOX_YES", language);
        case IDNO: return LookupText("MSGBOX_NO", language);
        case IDCANCEL: return LookupText("MSGBOX_CANCEL", language);
        default: return LookupText("MSGBOX_OK", language);
    }
}

void Layout(HWND dialog, Box& box) {
    // One face for everything the box shows: one that has the message's characters.
    std::wstring all = box.caption + box.text;
    for (const auto& b : box.buttons) all += b.second;
    box.font = MakeDarkFont(dialog, all, 10, box.dpi);
    box.titleFont = MakeDarkFont(dialog, all, 10, box.dpi, true);
    HDC dc = GetDC(dialog);
    const int pad = Scale(18, box.dpi), gap = Scale(8, box.dpi);
    const int buttonH = Scale(28, box.dpi);
    // All buttons share one width: the widest caption plus 24 design pixels, never below 88.
    int buttonW = Scale(88, box.dpi);
    HGDIOBJ old = SelectObject(dc, box.font);
    for (const auto& b : box.buttons) {
        RECT r{0, 0, 0, 0};
        DrawTextW(dc, b.second.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
        buttonW = std::max(buttonW, static_cast<int>(r.right) + Scale(24, box.dpi));
    }
    // n widths plus n - 1 gaps: two buttons at 96 DPI make 2 * 88 + 8 = 184.
    const int buttonsW = static_cast<int>(box.buttons.size()) * buttonW + (static_cast<int>(box.buttons.size()) - 1) * gap;
    RECT text{0, 0, Scale(420, box.dpi), 0};
    // The message wraps at 420 design pixels; DT_CALCRECT sets the bottom to the wrapped height.
    DrawTextW(dc, box.text.c_str(), -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, box.titleFont);
    RECT title{0, 0, 0, 0};
    // The title is measured single-line in the title font.
    DrawTextW(dc, box.caption.c_str(), -1, &title, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);

    box.titleHeight = Scale(30, box.dpi);
    // The content width is the widest of message, button row and title, at least 240 design
    // pixels.
    const int innerW = std::max({static_cast<int>(text.right), buttonsW, static_cast<int>(title.right),
                                 Scale(240, box.dpi)});
    const int w = innerW + 2 * pad;
    // Title strip, then message and button row each framed by pad: at 96 DPI with a 16-pixel
    // message, 30 + 18 + 16 + 18 + 28 + 18 = 128.
    const int h = box.titleHeight + pad + static_cast<int>(text.bottom) + pad + buttonH + pad;
    SetWindowPos(dialog, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    // SS_NOPREFIX shows ampersands in the message as written.
    HWND message = CreateWindowExW(0, L"STATIC", box.text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, pad,
                                   box.titleHeight + pad, innerW, text.bottom, dialog,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMessageTextId)), nullptr, nullptr);
    SendMessageW(message, WM_SETFONT, reinterpret_cast<WPARAM>(box.font), FALSE);
    // Right-aligned row: at 96 DPI with w = 276 and two 88-wide buttons, x starts at 276 - 18 -
    // 184 = 74, the second at 170, ending one pad from the right edge.
    int x = w - pad - buttonsW;
    const int y = h - pad - buttonH;
    for (const auto& b : box.buttons) {
        // Each control id is the answer itself, so a click's id goes straight to EndDialog;
        // BS_NOTIFY makes the button send BN_SETFOCUS.
        HWND button = CreateWindowExW(0, L"BUTTON", b.second.c_str(),
                                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW | BS_NOTIFY, x, y, buttonW,
                                      buttonH, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.first)), nullptr,
                                      nullptr);
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(box.font), FALSE);
        x += buttonW + gap;
    }
}

void Paint(HWND dialog, const Box& box) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    RECT client;
    GetClientRect(dialog, &client);
    PaintDarkFrame(dc, client, box.titleHeight, box.titleFont, box.caption, box.dpi);
    EndPaint(dialog, &ps);
}

void DrawButton(const DRAWITEMSTRUCT& item, const Box& box) {
    HWND dialog = GetParent(item.hwndItem);
    // The primary button is whichever id DM_GETDEFID reports now, so the highlight follows the
    // default as the focus moves.
    const bool primary = static_cast<int>(item.CtlID) == static_cast<int>(LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0)));
    PaintDarkButton(item, box.font, primary);
}

bool HasButton(const Box& box, int id) {
    return std::any_of(box.buttons.begin(), box.buttons.end(), [id](const auto& b) { return b.first == id; });
}

INT_PTR CALLBACK BoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG stores the box; every handler that uses it checks first.
    Box* box = reinterpret_cast<Box*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            box = reinterpret_cast<Box*>(lParam);
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            HWND owner = GetWindow(dialog, GW_OWNER);
            // The owner's DPI, or the box's own without an owner; a non-positive result falls back
            // to 96.
            box->dpi = static_cast<int>(GetDpiForWindow(owner ? owner : dialog));
            if (box->dpi <= 0) box->dpi = 96;
            box->faceBrush = CreateSolidBrush(kFace);
            SetWindowTextW(dialog, box->caption.c_str());
            Layout(dialog, *box);
            // Runs after Layout has given the box its final size.
            PlaceOverOwner(dialog);
            SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(box->defaultId), 0);
            SetFocus(GetDlgItem(dialog, box->defaultId));
            return FALSE;  // the focus is set
        }
        case WM_NCHITTEST: {
            // The title strip moves the box, as a caption does.
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(dialog, &at);
            if (box && at.y >= 0 && at.y < box->titleHeight) {
                // A dialog procedure returns its hit-test result through DWLP_MSGRESULT; FALSE
                // leaves all other points to default hit-testing.
                SetWindowLongPtrW(dialog, DWLP_MSGRESULT, HTCAPTION);
                return TRUE;
            }
            return FALSE;
        }
        case WM_PAINT:
            if (!box) return FALSE;
            Paint(dialog, *box);
            return TRUE;
        case WM_ERASEBKGND:
            // Paint covers the whole client area.
            return TRUE;
        case WM_CTLCOLORSTATIC:
            if (!box) return FALSE;
            SetTextColor(reinterpret_cast<HDC>(wParam), kText);
            SetBkColor(reinterpret_cast<HDC>(wParam), kFace);
            // The brush paints the message static's background in the face colour.
            return reinterpret_cast<INT_PTR>(box->faceBrush);
        case WM_DRAWITEM:
            if (!box) return FALSE;
            DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), *box);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const int code = HIWORD(wParam);
            if (!box) return FALSE;
            if (code == BN_SETFOCUS) {
                // Enter presses the focused button: it becomes the default.
                SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(id), 0);
                // Every button repaints, since the default and with it the primary look has moved.
                for (const auto& b : box->buttons) InvalidateRect(GetDlgItem(dialog, b.first), nullptr, FALSE);
                return TRUE;
            }
            if (code != BN_CLICKED) return FALSE;
            // IDCANCEL arrives from Escape or WM_CLOSE even when the box has no Cancel button.
            if (id == IDCANCEL && !HasButton(*box, IDCANCEL)) {
                // Escape or the close command: OK in an OK box; a Yes/No question must be answered.
                if (box->buttons.size() == 1) EndDialog(dialog, box->buttons.front().first);
                return TRUE;
            }
            // Ids that are not among the box's buttons are ignored.
            if (HasButton(*box, id)) EndDialog(dialog, id);
            return TRUE;
        }
        case WM_CLOSE:
            // Closing takes the same path as Escape.
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return TRUE;
        case WM_DESTROY:
            // Only the GDI objects are freed; the Box belongs to the caller's stack.
            if (box) {
                DeleteObject(box->font);
                DeleteObject(box->titleFont);
                DeleteObject(box->faceBrush);
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

int SkinMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    Box box;
    box.text = text;
    box.caption = caption;
    // Types other than OK/Cancel, Yes/No and Yes/No/Cancel get a single OK button.
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: box.buttons = {{IDOK, {}}, {IDCANCEL, {}}}; break;
        case MB_YESNO: box.buttons = {{IDYES, {}}, {IDNO, {}}}; break;
        case MB_YESNOCANCEL: box.buttons = {{IDYES, {}}, {IDNO, {}}, {IDCANCEL, {}}}; break;
        default: box.buttons = {{IDOK, {}}}; break;
    }
    for (auto& b : box.buttons) b.second = ButtonText(b.first);
    std::size_t preferred = 0;
    if ((type & MB_DEFMASK) == MB_DEFBUTTON2) preferred = 1;
    if ((type & MB_DEFMASK) == MB_DEFBUTTON3) preferred = 2;
    // The index is clamped to the last button: MB_DEFBUTTON3 on a Yes/No box makes No the default.
    box.defaultId = box.buttons[std::min(preferred, box.buttons.size() - 1)].first;

    // An empty template: the controls are made to the text's measure at WM_INITDIALOG.
    struct alignas(4) Template {
        DLGTEMPLATE t;
        // Three zero WORDs after the header: no menu, the default dialog class and an empty title;
        // the item count is zero, and alignas(4) keeps the template DWORD-aligned.
        WORD menu = 0, windowClass = 0, title = 0;
    } tpl{};
    // No caption or border styles; the box draws its own title strip.
    tpl.t.style = WS_POPUP | WS_CLIPCHILDREN | DS_SETFOREGROUND;
    const INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &tpl.t, owner, BoxProc,
                                                   reinterpret_cast<LPARAM>(&box));
    // A failed dialog maps to Cancel when the box has one, else to the default, such as IDYES for
    // a plain Yes/No box.
    return answer > 0 ? static_cast<int>(answer) : (HasButton(box, IDCANCEL) ? IDCANCEL : box.defaultId);
}

}  // namespace kv::skin
