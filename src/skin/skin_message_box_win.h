// The program's message box: the skin's dark look and a face that has the text's characters, its
// buttons captioned in the language the windows show. It answers as the system's box does (MB_OK,
// MB_OKCANCEL, MB_YESNO, MB_YESNOCANCEL; MB_DEFBUTTON2/3 pick the default; icon flags are ignored) and
// is found as the system's is: a dialog window whose text is the caption, its message the text of the
// static control 0xFFFF (what screen readers read). Enter presses the focused button (the default at
// the opening), Escape answers Cancel (OK in an OK box; nothing in a Yes/No box), and the buttons' access
// keys (Y, N) answer too. Window's thread only.
#pragma once

#include <windows.h>

#include <string>

namespace kv::skin {

inline constexpr int kMessageTextId = 0xFFFF;

[[nodiscard]] int SkinMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

}  // namespace kv::skin
