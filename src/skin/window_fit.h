// Where a window opens and how large it may be, in screen pixels: centred over the window that opens it,
// moved into the work area of a monitor (the screen without the taskbar), and the density a skinned
// window is drawn at so that it fits that work area as a whole. No window system here: the Win32 side
// (dialog_placement_win.h) measures the rectangles and moves the windows.
#pragma once

namespace kv::skin {

// A rectangle in screen pixels, right and bottom exclusive.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    [[nodiscard]] constexpr int Width() const { return right - left; }
    [[nodiscard]] constexpr int Height() const { return bottom - top; }
    friend constexpr bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The rectangle moved (never resized) the least distance that brings it inside the area. Along an axis
// where it is larger than the area, its top or left edge goes to the area's: the title, the close button
// and the window's first controls stay on screen.
[[nodiscard]] ScreenRect ClampInto(const ScreenRect& window, const ScreenRect& area);

// A window of that size centred over the owner's rectangle, then moved into the area. Without an owner
// (an empty rectangle: hidden, minimised, not there) it is centred in the area.
[[nodiscard]] ScreenRect CentreOver(const ScreenRect& owner, int width, int height, const ScreenRect& area);

// The density (pixels per inch) a window drawn at 96 pixels per inch as skinWidth x skinHeight is shown
// at: the monitor's own, or, when the window would not fit the area at it, the largest lower one at which
// it does (whole numbers; never below 48, half the skin's size). An empty area or skin keeps the
// monitor's density.
[[nodiscard]] int FitDensity(int skinWidth, int skinHeight, int monitorDpi, const ScreenRect& area);

}  // namespace kv::skin
