// Where the program's windows open on screen: every dialog centred over the window that owns it and
// inside the work area of that window's monitor (window_fit.h does the arithmetic). Window's thread only.
#pragma once

#include <windows.h>

#include "skin/window_fit.h"

namespace kv::skin {

// The work area (the monitor without the taskbar) of the monitor nearest the window; of the monitor the
// cursor is on for no window.
[[nodiscard]] ScreenRect WorkAreaOf(HWND window);
// The work area of the monitor nearest the rectangle.
[[nodiscard]] ScreenRect WorkAreaAt(const RECT& rect);
[[nodiscard]] ScreenRect WorkAreaAtCursor();

// Moves the dialog, at its present size, to the middle of its owner (GW_OWNER) and inside the work area
// of the owner's monitor. An owner that cannot be seen (hidden, minimised) or none: the middle of that
// work area (of the cursor's monitor without an owner).
void PlaceOverOwner(HWND dialog);

}  // namespace kv::skin
