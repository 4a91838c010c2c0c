/*
 * Draws the dark look with GDI. MakeDarkFont picks a face through CPngButton::FaceForText and
 * builds a font for the given points and density. The two paint functions fill, frame and label
 * with the header's palette, creating and deleting each brush on the spot and putting back the
 * device context's previous font.
 */
#include "skin/dark_dialog_look_win.h"

#include "skin/png_button_win.h"

namespace kv::skin {
namespace {
constexpr wchar_t kFontFace[] = L"Arial Unicode MS";
}

HFONT MakeDarkFont(HWND window, const std::wstring& sample, int points, int dpi, bool bold, bool underline) {
    HDC dc = GetDC(window);
    const std::wstring face = CPngButton::FaceForText(dc, kFontFace, sample.c_str(), static_cast<int>(sample.size()));
    ReleaseDC(window, dc);
    // The negative height sets the character height in pixels, scaled from points by dpi/72: 9
    // points at 96 dpi gives -12, and at 144 dpi gives -18.
    return CreateFontW(-MulDiv(points, dpi, 72), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline ? TRUE : FALSE,
                       FALSE, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, face.c_str());
}

void PaintDarkFrame(HDC dc, const RECT& client, int titleHeight, HFONT titleFont, const std::wstring& caption, int dpi) {
    HBRUSH face = CreateSolidBrush(kDarkFace);
    FillRect(dc, &client, face);
    DeleteObject(face);
    RECT title{client.left, client.top, client.right, client.top + titleHeight};
    HBRUSH header = CreateSolidBrush(kDarkHeader);
    FillRect(dc, &title, header);
    DeleteObject(header);
    HBRUSH edge = CreateSolidBrush(kDarkEdge);
    // A one-pixel edge line along the bottom of the strip separates it from the face.
    RECT line{client.left, title.bottom - 1, client.right, title.bottom};
    FillRect(dc, &line, edge);
    FrameRect(dc, &client, edge);
    DeleteObject(edge);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kDarkText);
    HGDIOBJ old = SelectObject(dc, titleFont);
    RECT text = title;
    // The caption is inset 18 pixels at 96 dpi, scaled with the density: 27 at 144 dpi.
    text.left += MulDiv(18, dpi, 96);
    DrawTextW(dc, caption.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
}

void PaintDarkButton(const DRAWITEMSTRUCT& item, HFONT font, bool primary) {
    HBRUSH fill = CreateSolidBrush(primary ? kDarkAccent : kDarkButtonFace);
    FillRect(item.hDC, &item.rcItem, fill);
    DeleteObject(fill);
    HBRUSH frame = CreateSolidBrush((item.itemState & ODS_FOCUS) ? kDarkText : (primary ? kDarkAccent : kDarkEdge));
    FrameRect(item.hDC, &item.rcItem, frame);
    DeleteObject(frame);
    wchar_t text[128] = {};
    // Longer captions are cut to 127 characters.
    GetWindowTextW(item.hwndItem, text, 128);
    RECT r = item.rcItem;
    // A pressed button shifts its text one pixel down and right.
    if (item.itemState & ODS_SELECTED) OffsetRect(&r, 1, 1);
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, primary ? kDarkAccentText : kDarkText);
    HGDIOBJ old = SelectObject(item.hDC, font);
    DrawTextW(item.hDC, text, -1, &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | ((item.itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0));
    SelectObject(item.hDC, old);
}

}  // namespace kv::skin
