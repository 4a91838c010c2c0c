/*
 * Finds the work area of the monitor nearest a window, a rectangle or the cursor, and moves a
 * dialog to the spot CentreOver picks over its owner inside that area. Every lookup goes through
 * WorkArea, so each path still ends in a rectangle when monitor queries fail.
 */
#include "skin/dialog_placement_win.h"

namespace kv::skin {
namespace {

ScreenRect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

ScreenRect WorkArea(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // Falls back in order: the monitor's own work area, then the system's work area setting, then
    // the whole primary screen from the system metrics.
    if (monitor != nullptr && GetMonitorInfoW(monitor, &info)) return FromRect(info.rcWork);
    RECT area{};
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return FromRect(area);
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

ScreenRect WindowRect(HWND window) {
    RECT r{};
    // A null window or a failed query gives an empty rectangle rather than an error.
    if (window == nullptr || !GetWindowRect(window, &r)) return {};
    return FromRect(r);
}

void MoveTo(HWND window, const ScreenRect& where) {
    // SWP_NOSIZE makes the zero width and height be ignored, so only the position changes.
    SetWindowPos(window, nullptr, where.left, where.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

ScreenRect WorkAreaOf(HWND window) {
    if (window == nullptr) return WorkAreaAtCursor();
    return WorkArea(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

ScreenRect WorkAreaAt(const RECT& rect) { return WorkArea(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST)); }

ScreenRect WorkAreaAtCursor() {
    POINT cursor{};
    GetCursorPos(&cursor);
    return WorkArea(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST));
}

void PlaceOverOwner(HWND dialog) {
    if (dialog == nullptr) return;
    HWND owner = GetWindow(dialog, GW_OWNER);
    // A hidden or minimised owner counts as absent: CentreOver then gets an empty rectangle
    // instead of the owner's.
    const bool seen = owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner);
    const ScreenRect size = WindowRect(dialog);
    const ScreenRect placed =
        CentreOver(seen ? WindowRect(owner) : ScreenRect{}, size.Width(), size.Height(), WorkAreaOf(owner));
    MoveTo(dialog, placed);
}

}  // namespace kv::skin
