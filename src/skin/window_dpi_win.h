// Display density of a window. The program is per-monitor aware: every skinned window scales its
// 96-pixels-per-inch skin by its own density and follows it when moved to another monitor.
#pragma once

#include <windows.h>

namespace kv::skin {

// The density the window is drawn at: the one its top-level window was given (SetDrawnDpi: a skinned
// window scaled down to fit a small screen), else its monitor's.
int WindowDpi(HWND window);
// The pixels per inch of the window's monitor (96 at 100 %, 144 at 150 %, 192 at 200 %); 96 where the
// system cannot say.
int MonitorDpi(HWND window);
// The density a top-level window and every control in it are drawn at from now on.
void SetDrawnDpi(HWND topLevel, int dpi);

// Stops the dialog manager from resizing a skinned dialog and its controls on a density change:
// the skin framework places them itself from the layout file.
void DisableDialogAutoScaling(HWND dialog);

}  // namespace kv::skin
