#include "skin/window_fit.h"

#include "skin/dpi_scale.h"

namespace kv::skin {
namespace {

// One axis of ClampInto: the start of a span of that length inside [lo, hi).
int ClampStart(int start, int length, int lo, int hi) {
    if (length >= hi - lo) return lo;
    if (start < lo) return lo;
    if (start + length > hi) return hi - length;
    return start;
}

bool Empty(const ScreenRect& r) { return r.Width() <= 0 || r.Height() <= 0; }

}  // namespace

ScreenRect ClampInto(const ScreenRect& window, const ScreenRect& area) {
    if (Empty(area)) return window;
    const int w = window.Width();
    const int h = window.Height();
    const int x = ClampStart(window.left, w, area.left, area.right);
    const int y = ClampStart(window.top, h, area.top, area.bottom);
    return {x, y, x + w, y + h};
}

ScreenRect CentreOver(const ScreenRect& owner, int width, int height, const ScreenRect& area) {
    const ScreenRect& around = Empty(owner) ? area : owner;
    // Halves rounded down on both sides alike, so a window one pixel narrower than its owner sits flush left.
    const int x = around.left + (around.Width() - width) / 2 - ((around.Width() - width) % 2 < 0 ? 1 : 0);
    const int y = around.top + (around.Height() - height) / 2 - ((around.Height() - height) % 2 < 0 ? 1 : 0);
    return ClampInto({x, y, x + width, y + height}, area);
}

int FitDensity(int skinWidth, int skinHeight, int monitorDpi, const ScreenRect& area) {
    if (skinWidth <= 0 || skinHeight <= 0 || Empty(area)) return monitorDpi;
    constexpr int kLowest = kSkinDpi / 2;
    for (int dpi = monitorDpi; dpi > kLowest; --dpi)
        if (ScaleToDpi(skinWidth, dpi) <= area.Width() && ScaleToDpi(skinHeight, dpi) <= area.Height()) return dpi;
    return monitorDpi <= kLowest ? monitorDpi : kLowest;
}

}  // namespace kv::skin
