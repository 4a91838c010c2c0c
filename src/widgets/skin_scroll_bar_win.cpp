/*
 * Draws a skinned vertical scroll bar as a sibling window laid over a target window's system bar,
 * and turns presses on it into scrolling of that target. Attach creates the strip in the target's
 * parent. Sync keeps it in step: it places the strip over the system bar's rectangle and records
 * the scroll state that Paint draws from. A press on the thumb drags it through the ScrollTo
 * callback. A press elsewhere sends page messages to the target and repeats them on a timer until
 * the thumb covers the pressed point, with pagingAt_ at -1 whenever no paging is under way.
 */
#include "widgets/skin_scroll_bar_win.h"

#include <windowsx.h>

#include <algorithm>

#include "skin/dpi_scale.h"
#include "skin/window_dpi_win.h"
#include "widgets/widget_base_win.h"

namespace kv::widgets {
namespace {

// One timer id serves both the slower first repeat and the quick ones after it, so SetTimer on the
// same id only changes its period.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeatMs = 350;  // as the system's bar: a pause, then pages in quick succession
constexpr UINT kRepeatMs = 50;
constexpr Colour kThumb = Rgb(0x3a, 0x3f, 0x47);
constexpr Colour kThumbHover = Rgb(0x5a, 0x60, 0x69);

}  // namespace

// Fails on a null target or one without a parent, since the strip must be a sibling in that
// parent; a failed Create leaves target_ and scrollTo_ already set.
bool CSkinScrollBar::Attach(HWND target, ScrollTo scrollTo) {
    if (!target || !GetParent(target)) return false;
    target_ = target;
    scrollTo_ = std::move(scrollTo);
    if (!Create(GetParent(target), 0)) return false;
    // The window leaves out what lies above it, so its own bar is never painted under this one.
    SetWindowLongPtrW(target, GWL_STYLE, GetWindowLongPtrW(target, GWL_STYLE) | WS_CLIPSIBLINGS);
    Sync();
    return true;
}

ScrollState CSkinScrollBar::State() const {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    // With no target or no scroll info, a default ScrollState is returned, and Sync compares it
    // like any other.
    if (!target_ || !GetScrollInfo(target_, SB_VERT, &info)) return {};
    return {info.nMin, info.nMax, static_cast<int>(info.nPage), info.nPos};
}

// Passed to ThumbOf and PositionAtThumb as the least thumb length: 24 pixels, scaled to the
// strip's DPI.
int CSkinScrollBar::LeastThumb() const { return kv::skin::ScaleToDpi(24, kv::skin::WindowDpi(hwnd_)); }

// The track is the client height below trackTop_ and is never negative; thumb offsets are measured
// from trackTop_.
int CSkinScrollBar::Track() const {
    RECT client{};
    GetClientRect(hwnd_, &client);
    return std::max(0, static_cast<int>(client.bottom) - trackTop_);
}

void CSkinScrollBar::SetTrackTop(int pixels) {
    if (pixels == trackTop_) return;
    // A negative top is taken as 0.
    trackTop_ = std::max(0, pixels);
    Redraw();
}

void CSkinScrollBar::Sync(std::optional<bool> shown) {
    if (!hwnd_ || !target_) return;
    // The target's style, not its visibility on screen: a window built hidden shows its bar with it.
    const LONG_PTR style = GetWindowLongPtrW(target_, GWL_STYLE);
    // An explicit shown overrides the style, for callers that know the target is about to show or
    // hide.
    const bool targetShown = shown ? *shown : (style & WS_VISIBLE) != 0;
    SCROLLBARINFO bar{};
    bool show = targetShown && ShownVerticalBar(target_, bar);
    RECT place = bar.rcScrollBar;
    if (show) {
        // The bar's rectangle is in screen coordinates; mapping it into the parent's client area
        // puts this sibling exactly over it.
        MapWindowPoints(nullptr, GetParent(hwnd_), reinterpret_cast<POINT*>(&place), 2);
        show = place.right > place.left && place.bottom > place.top;
    }
    // Only a change of visibility or place moves the window, so repeated Syncs leave it where it
    // is.
    if (show != shown_ || (show && !EqualRect(&place, &placed_))) {
        shown_ = show;
        placed_ = place;
        if (!show) {
            // A press in progress ends before hiding, so no capture or repeat timer outlives the
            // visible strip.
            EndPress();
            ShowWindow(hwnd_, SW_HIDE);
        } else {
            // HWND_TOP keeps the strip above the target, whose WS_CLIPSIBLINGS stops it painting
            // its own bar over the strip.
            SetWindowPos(hwnd_, HWND_TOP, place.left, place.top, place.right - place.left, place.bottom - place.top,
                         SWP_NOACTIVATE | SWP_SHOWWINDOW);
        }
    }
    const ScrollState now = State();
    // Redraws only when min, max, page or position changed; Paint draws from drawn_, not from a
    // fresh State().
    if (now != drawn_) {
        drawn_ = now;
        if (shown_) Redraw();
    }
}

bool ShownVerticalBar(HWND window, SCROLLBARINFO& bar) {
    bar = SCROLLBARINFO{};
    bar.cbSize = sizeof bar;
    // All three must hold: the style asks for a bar, the system reports one, and the bar as a
    // whole (rgstate[0]) is neither invisible nor offscreen.
    return (GetWindowLongPtrW(window, GWL_STYLE) & WS_VSCROLL) && GetScrollBarInfo(window, OBJID_VSCROLL, &bar) &&
           !(bar.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN));
}

void PaintScrollStrip(HDC dc, const RECT& rect, const ThumbLook& look) {
    // The track in the list's own colour, so the bar reads as part of the list.
    FillColour(dc, rect, kSkinPalette.face);
    // A one-pixel grid line on the left edge separates the strip from the list.
    FillColour(dc, RECT{rect.left, rect.top, rect.left + 1, rect.bottom}, kSkinPalette.grid);
    if (look.trackTop > 0) {  // beside the list's header, its continuation
        FillColour(dc, RECT{rect.left, rect.top, rect.right, rect.top + look.trackTop}, kSkinPalette.headerFace);
        FillColour(dc, RECT{rect.left, rect.top + look.trackTop - 1, rect.right, rect.top + look.trackTop},
                   kSkinPalette.edge);
    }
    const int inset = std::max(2, kv::skin::ScaleToDpi(4, look.dpi));
    const int endGap = std::max(1, kv::skin::ScaleToDpi(2, look.dpi));
    // The thumb is inset on both sides and kept endGap short of its ends; with an inset of 4 and a
    // strip from 0 to 17, it spans 4 to 14, 10 pixels wide.
    RECT shape{rect.left + inset, rect.top + look.thumbTop + endGap, rect.right - inset + 1,
               rect.top + look.thumbBottom - endGap};
    // A track too short or narrow for the insets gets no thumb.
    if (shape.right <= shape.left || shape.bottom <= shape.top) return;
    const Colour colour = look.dragging ? kSkinPalette.accent : (look.hover ? kThumbHover : kThumb);
    HGDIOBJ oldBrush = SelectObject(dc, SolidBrushOf(colour));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    // Corners as wide as the thumb give it fully round ends.
    const int round = shape.right - shape.left;
    RoundRect(dc, shape.left, shape.top, shape.right, shape.bottom, round, round);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

void CSkinScrollBar::Paint(HDC dc, const RECT& rect) {
    // Thumb places from ThumbOf are relative to the track, so trackTop_ is added to put them in
    // client coordinates.
    const ThumbPlace thumb = ThumbOf(drawn_, Track(), LeastThumb());
    ThumbLook look;
    look.thumbTop = trackTop_ + thumb.offset;
    look.thumbBottom = trackTop_ + thumb.offset + thumb.length;
    look.trackTop = trackTop_;
    look.hover = hover_;
    look.dragging = dragging_;
    look.dpi = kv::skin::WindowDpi(hwnd_);
    PaintScrollStrip(dc, rect, look);
}

void CSkinScrollBar::PageTowards(int y) {
    // Pages toward the pressed point until the thumb reaches it, as the system's bar does.
    const ThumbPlace thumb = ThumbOf(State(), Track(), LeastThumb());
    // A point already inside the thumb stops paging; the repeat timer keeps firing but sends
    // nothing.
    if (y >= thumb.offset && y < thumb.offset + thumb.length) return;
    // SB_ENDSCROLL follows each page, as the system's bar sends it, and Sync then moves the drawn
    // thumb.
    SendMessageW(target_, WM_VSCROLL, MAKEWPARAM(y < thumb.offset ? SB_PAGEUP : SB_PAGEDOWN, 0), 0);
    SendMessageW(target_, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    Sync();
}

void CSkinScrollBar::EndPress() {
    // The timer runs only while pagingAt_ is set, so it is killed only then.
    if (pagingAt_ >= 0) KillTimer(hwnd_, kRepeatTimer);
    pagingAt_ = -1;
    const bool wasDragging = dragging_;
    dragging_ = false;
    // ReleaseCapture sends WM_CAPTURECHANGED, which calls EndPress again; by then there is nothing
    // left to end.
    if (GetCapture() == hwnd_) ReleaseCapture();
    if (wasDragging) Redraw();
}

LRESULT CSkinScrollBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETCURSOR:
            // The arrow replaces the widget class's hand cursor.
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
            return TRUE;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // The pressed point is measured from the track's top, the same origin ThumbOf uses.
            const int y = GET_Y_LPARAM(lParam) - trackTop_;
            const ThumbPlace thumb = ThumbOf(State(), Track(), LeastThumb());
            // Capture keeps moves and the button's release coming when the pointer leaves the
            // strip.
            SetCapture(hwnd_);
            if (y >= thumb.offset && y < thumb.offset + thumb.length) {
                dragging_ = true;
                // grab_ holds the distance from the thumb's top to the pressed point, so the thumb
                // does not jump under the pointer while dragged.
                grab_ = y - thumb.offset;
                Redraw();
            } else {
                pagingAt_ = y;
                PageTowards(y);
                // The first page happens at once; the timer repeats after a longer first pause.
                SetTimer(hwnd_, kRepeatTimer, kFirstRepeatMs, nullptr);
            }
            return 0;
        }
        case WM_TIMER:
            if (wParam == kRepeatTimer && pagingAt_ >= 0) {
                // Each tick re-arms the same timer at the quick rate.
                SetTimer(hwnd_, kRepeatTimer, kRepeatMs, nullptr);
                PageTowards(pagingAt_);
                return 0;
            }
            break;
        case WM_MOUSEMOVE:
            if (dragging_) {
                const int position =
                    PositionAtThumb(State(), Track(), LeastThumb(), GET_Y_LPARAM(lParam) - trackTop_ - grab_);
                if (position != State().pos && scrollTo_) scrollTo_(position);
                Sync();
                return 0;
            }
            if (pagingAt_ >= 0) {
                // While paging, the target point follows the pointer, held inside the track.
                pagingAt_ = std::clamp(static_cast<int>(GET_Y_LPARAM(lParam)) - trackTop_, 0, Track());
                return 0;
            }
            break;  // the hover look
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
        case WM_CANCELMODE:
            EndPress();
            // Capture changes and cancels also go on to the base procedure.
            if (message == WM_LBUTTONUP) return 0;
            break;
        case WM_MOUSEWHEEL:
            // The wheel over the bar scrolls the list, as over the system's bar.
            return SendMessageW(target_, message, wParam, lParam);
        case WM_ERASEBKGND:
            // OnPaint fills the whole client area, so erasing would only add flicker.
            return 1;
        case WM_NCDESTROY: {
            // Gone with its parent: nothing is left to destroy or to follow.
            HWND self = hwnd_;
            // hwnd_ is cleared before the default procedure runs, so the handle is kept in self;
            // afterwards Sync and State do nothing and the base Destroy finds nothing to destroy.
            hwnd_ = nullptr;
            target_ = nullptr;
            return DefWindowProcW(self, message, wParam, lParam);
        }
        default:
            break;
    }
    return CSkinWidget::WindowProc(message, wParam, lParam);
}

}  // namespace kv::widgets
