// The skin's dark look for the program's plain dialogs (the message box, the About box): the widgets'
// palette, a font in a face that has the text's characters, the title strip and the buttons. Window's
// thread only.
#pragma once

#include <windows.h>

#include <string>

namespace kv::skin {

// The widgets' palette (this layer lies below them).
inline constexpr COLORREF kDarkFace = RGB(0x0e, 0x10, 0x13);
inline constexpr COLORREF kDarkText = RGB(0xe6, 0xe8, 0xeb);
inline constexpr COLORREF kDarkEdge = RGB(0x30, 0x35, 0x3d);
inline constexpr COLORREF kDarkHeader = RGB(0x1b, 0x1e, 0x23);
inline constexpr COLORREF kDarkButtonFace = RGB(0x1f, 0x22, 0x28);
inline constexpr COLORREF kDarkAccent = RGB(0xff, 0x82, 0x00);
inline constexpr COLORREF kDarkAccentText = RGB(0x1a, 0x10, 0x04);
inline constexpr COLORREF kDarkLink = RGB(0xff, 0xb3, 0x66);

// A font of the skin's face at `points` for the dpi, or a face that has the sample's characters when the
// skin's does not. The caller deletes it.
[[nodiscard]] HFONT MakeDarkFont(HWND window, const std::wstring& sample, int points, int dpi, bool bold = false,
                                 bool underline = false);
// The title strip across the top of the client area with the caption, and a frame around the whole.
void PaintDarkFrame(HDC dc, const RECT& client, int titleHeight, HFONT titleFont, const std::wstring& caption, int dpi);
// An owner-drawn button: the primary one in the accent colour, the focused one framed in the text colour.
void PaintDarkButton(const DRAWITEMSTRUCT& item, HFONT font, bool primary);

}  // namespace kv::skin
