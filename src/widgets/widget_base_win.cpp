/*
 * Attaches a CWidget to an existing control by subclassing the control, and its parent window with
 * one shared subclass for all widgets under that parent. The parent subclass picks out the notify,
 * draw, command, colour and measure messages and hands each to the widget it names, or to every
 * widget when it names none. A widget builds its font only once it holds a control, and rebuilds
 * it when the control's DPI changes. The widget leaves its family and drops both subclasses on
 * Detach, which runs on the control's WM_NCDESTROY or the destructor. The rest are drawing and
 * window helpers: setters that act only on a change, off-screen pre-painting, fills, cached
 * brushes, per-parent background painters and control replacement.
 */
#include "widgets/widget_base_win.h"

#include <commctrl.h>

#include <algorithm>
#include <map>
#include <vector>

#include "skin/base_dialog_win.h"
#include "skin/dpi_scale.h"
#include "skin/window_dpi_win.h"

namespace kv::widgets {
namespace {

// Together with ControlSubclass this id names the control's subclass, so RemoveWindowSubclass
// needs both to take it off.
constexpr UINT_PTR kControlSubclassId = 0x5749;  // "WI"
constexpr UINT_PTR kParentSubclassId = 0x5750;   // "WP": one per parent window, for all its widgets
// Property on the control's window holding its CWidget pointer: Adopt sets it, FromHandle reads
// it, Detach removes it.
constexpr wchar_t kPropWidget[] = L"Kelvane.Widget";
// ControlSubclass rebuilds the font when this message arrives.
constexpr UINT kDpiChangedAfterParent = 0x02E3;

// The widgets of each parent window (the windows' thread only).
std::map<HWND, std::vector<CWidget*>>& Families() {
    // Built on first use. An entry exists only while its vector has widgets: Adopt erases it on
    // failure, Detach erases it when emptied, and ParentSubclass erases it when the parent is
    // destroyed.
    static std::map<HWND, std::vector<CWidget*>> families;
    return families;
}

}  // namespace

CWidget::~CWidget() {
    // Detach takes the subclass off first, so the control's messages stop reaching this object
    // before it goes.
    Detach();
    if (font_) DeleteObject(font_);
}

CWidget* CWidget::FromHandle(HWND control) {
    // Null for a null handle or for a window without the property.
    return control ? static_cast<CWidget*>(GetPropW(control, kPropWidget)) : nullptr;
}

bool CWidget::Adopt(HWND control) {
    // Fails for a null control or when this widget already holds one. Every failure path leaves
    // nothing subclassed and no fields set.
    if (!control || hwnd_) return false;
    HWND parent = GetParent(control);
    if (!SetWindowSubclass(control, ControlSubclass, kControlSubclassId, reinterpret_cast<DWORD_PTR>(this)))
        return false;
    // One subclass per parent window, shared by its widgets: the parent's messages reach only the widget
    // they are about.
    if (parent) {
        // operator[] makes an empty vector for a new parent, and empty means its subclass is not
        // yet installed.
        std::vector<CWidget*>& family = Families()[parent];
        if (family.empty() && !SetWindowSubclass(parent, ParentSubclass, kParentSubclassId, 0)) {
            Families().erase(parent);
            RemoveWindowSubclass(control, ControlSubclass, kControlSubclassId);
            return false;
        }
        // Later widgets of the same parent only join the vector, because the parent subclass is
        // already in place.
        family.push_back(this);
    }
    hwnd_ = control;
    parent_ = parent;
    SetPropW(control, kPropWidget, this);
    // EnsureFont does nothing while hwnd_ is null, so a font chosen by SetFont before adoption is
    // created here.
    EnsureFont();
    return true;
}

void CWidget::Detach() {
    // parent_ is already null when the parent was destroyed first, because ParentSubclass cleared
    // it. The last widget to leave removes the parent subclass and the map entry.
    if (parent_) {
        auto it = Families().find(parent_);
        if (it != Families().end()) {
            std::vector<CWidget*>& family = it->second;
            family.erase(std::remove(family.begin(), family.end(), this), family.end());
            if (family.empty()) {
                RemoveWindowSubclass(parent_, ParentSubclass, kParentSubclassId);
                Families().erase(it);
            }
        }
    }
    if (hwnd_) {
        RemoveWindowSubclass(hwnd_, ControlSubclass, kControlSubclassId);
        RemovePropW(hwnd_, kPropWidget);
    }
    // A second call does nothing, because both handles are now null.
    hwnd_ = nullptr;
    parent_ = nullptr;
}

void CWidget::SetFont(const wchar_t* face, int points, bool bold) {
    // A null face falls back to kWidgetFontFace, and points of zero or less fall back to
    // kWidgetFontPoints.
    face_ = face ? face : kWidgetFontFace;
    points_ = points > 0 ? points : kWidgetFontPoints;
    bold_ = bold;
    // Zeroing fontDpi_ makes EnsureFont treat the current font as stale and build a new one.
    fontDpi_ = 0;
    EnsureFont();
}

void CWidget::SetFace(const std::wstring& face) {
    // The same face means no new font and no repaint.
    if (face == face_) return;
    face_ = face;
    fontDpi_ = 0;
    EnsureFont();
    // The new font can change the text's extent, so the whole control is repainted with its
    // background erased.
    if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

HFONT CWidget::Font() {
    // Null before adoption, or while every font creation has failed.
    EnsureFont();
    return font_;
}

// Before adoption the skin's own DPI is used, so Scale then returns skin pixels unchanged in
// density.
int CWidget::Dpi() const { return hwnd_ ? kv::skin::WindowDpi(hwnd_) : kv::skin::kSkinDpi; }

int CWidget::Scale(int skinPixels) const { return kv::skin::ScaleToDpi(skinPixels, Dpi()); }

int CWidget::FontHeight() {
    // Selects the font into the control's DC and puts the old object back before releasing it.
    // tmHeight is the cell height, internal leading included.
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, Font());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    return tm.tmHeight;
}

void CWidget::EnsureFont() {
    if (!hwnd_) return;
    const int dpi = Dpi();
    // Rebuilds only when there is no font or the font was made for another DPI.
    if (font_ && fontDpi_ == dpi) return;
    LOGFONTW lf{};
    // A negative height asks for character height. For example, 9 points at 144 DPI gives
    // -MulDiv(9,144,72) = -18 pixels.
    lf.lfHeight = -MulDiv(points_, dpi, 72);
    lf.lfWeight = bold_ ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lf.lfPitchAndFamily = FF_SWISS;
    // Longer face names are cut to LF_FACESIZE-1 characters plus the terminator.
    lstrcpynW(lf.lfFaceName, face_.c_str(), LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    // On failure the old font and fontDpi_ stay as they were.
    if (!font) return;
    HFONT old = font_;
    font_ = font;
    fontDpi_ = dpi;
    // No redraw here, so callers invalidate. The old font is deleted only after the control holds
    // the new one.
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    if (old) DeleteObject(old);
    // Runs after each successful rebuild only.
    FontChanged();
}

LRESULT CWidget::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefSubclassProc(hwnd_, message, wParam, lParam);
}

LRESULT CWidget::ControlProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return Default(message, wParam, lParam);
}

// Returning false claims nothing, so ParentSubclass passes the message on.
bool CWidget::ParentProc(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

LRESULT CALLBACK CWidget::ControlSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR data) {
    auto* self = reinterpret_cast<CWidget*>(data);
    // Default handling runs first so the control finishes its destruction. Detach then removes the
    // subclass and property, and the CWidget object lives on with hwnd_ null.
    if (message == WM_NCDESTROY) {
        const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
        self->Detach();
        return result;
    }
    // The skin framework moves controls after a density change; the font follows.
    if ((message == WM_WINDOWPOSCHANGED || message == kDpiChangedAfterParent) && self->font_ &&
        self->fontDpi_ != self->Dpi()) {
        self->EnsureFont();
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return self->ControlProc(message, wParam, lParam);
}

LRESULT CALLBACK CWidget::ParentSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR) {
    auto it = Families().find(hwnd);
    // A parent without widgets is passed straight through.
    if (it == Families().end()) return DefSubclassProc(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The parent goes before its widgets: their parent_ is cleared so their later Detach does
        // not look it up, and the entry and subclass go here.
        for (CWidget* w : it->second) w->parent_ = nullptr;
        Families().erase(it);
        RemoveWindowSubclass(hwnd, ParentSubclass, kParentSubclassId);
        return DefSubclassProc(hwnd, message, wParam, lParam);
    }
    // The control a message is about, when the message names one.
    HWND about = nullptr;
    bool anyWidget = false;  // a message about a window that is no widget (a combo's list) asks them all
    switch (message) {
        case WM_NOTIFY:
            about = lParam ? reinterpret_cast<const NMHDR*>(lParam)->hwndFrom : nullptr;
            break;
        case WM_DRAWITEM:
            about = lParam ? reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem : nullptr;
            break;
        case WM_COMMAND:
            // lParam is zero for menu and accelerator commands, so no widget is found and the
            // default handler gets it.
            about = reinterpret_cast<HWND>(lParam);
            break;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            about = reinterpret_cast<HWND>(lParam);
            anyWidget = true;
            break;
        // This message names no window, so every widget is asked.
        case WM_MEASUREITEM:
            anyWidget = true;
            break;
        default:
            return DefSubclassProc(hwnd, message, wParam, lParam);
    }
    LRESULT result = 0;
    CWidget* target = FromHandle(about);
    // The named widget must belong to this parent. If it declines, the others are not asked. Only
    // when no widget of this parent is named does a colour or measure message go to all of them.
    if (target && target->parent_ == hwnd) {
        if (target->hwnd_ && target->ParentProc(message, wParam, lParam, result)) return result;
    } else if (anyWidget) {
        // ParentProc may detach a widget, which would change the vector mid-loop. The first widget
        // that answers true wins.
        const std::vector<CWidget*> family = it->second;  // a widget may go while it answers
        for (CWidget* w : family)
            if (w->hwnd_ && w->ParentProc(message, wParam, lParam, result)) return result;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

void SetTextIfChanged(HWND window, const std::wstring& text) {
    if (!window) return;
    const int length = GetWindowTextLengthW(window);
    // Text is read back only when the lengths match. The buffer has room for the terminator, which
    // resize then drops.
    if (length == static_cast<int>(text.size())) {
        std::wstring current(static_cast<size_t>(length) + 1, L'\0');
        GetWindowTextW(window, current.data(), length + 1);
        current.resize(static_cast<size_t>(length));
        if (current == text) return;
    }
    SetWindowTextW(window, text.c_str());
}

void ShowIfChanged(HWND window, bool visible) {
    if (!window) return;
    // Reads the window's own WS_VISIBLE bit rather than IsWindowVisible, so a control under a
    // hidden parent compares its own state.
    const bool now = (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
    if (now != visible) ShowWindow(window, visible ? SW_SHOW : SW_HIDE);
}

void EnableIfChanged(HWND window, bool enabled) {
    // Both sides are made bool before comparing, so any nonzero BOOL counts as enabled.
    if (window && (IsWindowEnabled(window) != FALSE) != enabled) EnableWindow(window, enabled ? TRUE : FALSE);
}

namespace {

// Would the window show if its top-level ancestor did? Hidden pages keep their controls hidden.
bool ShowsWith(HWND window, HWND top) {
    // Checks each window from window up to top, with top itself excluded. Any hidden window on the
    // way means false.
    for (HWND w = window; w && w != top; w = GetParent(w))
        if (!(GetWindowLongPtrW(w, GWL_STYLE) & WS_VISIBLE)) return false;
    return true;
}

}  // namespace

// Has the window and each shown descendant draw its client area into a throwaway bitmap through
// WM_PRINTCLIENT. Nothing reaches the screen.
void PaintAhead(HWND window) {
    if (!window) return;
    std::vector<HWND> windows{window};
    // EnumChildWindows lists every descendant, not just direct children.
    EnumChildWindows(
        window,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    HDC screen = GetDC(window);
    HDC dc = CreateCompatibleDC(screen);
    for (HWND w : windows) {
        // The given window is always drawn, and descendants are skipped when they or an ancestor
        // below it are hidden.
        if (w != window && !ShowsWith(w, window)) continue;
        RECT client{};
        GetClientRect(w, &client);
        // Windows with an empty client area get no bitmap.
        if (client.right <= 0 || client.bottom <= 0) continue;
        // A bitmap of the screen's kind, as the window's own paints draw into.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
        if (!bitmap) continue;
        HGDIOBJ old = SelectObject(dc, bitmap);
        SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
        SelectObject(dc, old);
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    ReleaseDC(window, screen);
}

void EnsureCommonControls() {
    // A function-local static, so the initialization runs once.
    static const bool done = [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)done;
}

void FillColour(HDC dc, const RECT& rect, Colour colour) {
    const COLORREF old = SetBkColor(dc, colour);
    // ETO_OPAQUE with no text fills the rectangle in the background colour, which is then
    // restored.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

void FrameColour(HDC dc, const RECT& r, Colour colour, int thickness) {
    // Thickness below 1 is drawn as 1. Top and bottom bands span the full width, and the sides
    // fill only between them. For example, r=(0,0,10,10) with t=2 gives top y 0–2, bottom y 8–10,
    // left x 0–2 and right x 8–10, both sides over y 2–8.
    const int t = thickness < 1 ? 1 : thickness;
    FillColour(dc, RECT{r.left, r.top, r.right, r.top + t}, colour);
    FillColour(dc, RECT{r.left, r.bottom - t, r.right, r.bottom}, colour);
    FillColour(dc, RECT{r.left, r.top + t, r.left + t, r.bottom - t}, colour);
    FillColour(dc, RECT{r.right - t, r.top + t, r.right, r.bottom - t}, colour);
}

HBRUSH SolidBrushOf(Colour colour) {
    // The same colour always returns the same handle, and no brush is ever deleted, so callers
    // must not DeleteObject it.
    static std::map<Colour, HBRUSH> brushes;  // a handful of palette colours, kept for the run
    auto it = brushes.find(colour);
    if (it != brushes.end()) return it->second;
    HBRUSH brush = CreateSolidBrush(colour);
    brushes.emplace(colour, brush);
    return brush;
}

namespace {
std::map<HWND, BackgroundPainter>& Painters() {
    static std::map<HWND, BackgroundPainter> painters;  // the windows' thread only
    return painters;
}
}  // namespace

void SetBackgroundPainter(HWND parent, BackgroundPainter painter) {
    // Setting a painter replaces any earlier one for that parent. A painter that tests false
    // removes the entry.
    if (painter)
        Painters()[parent] = std::move(painter);
    else
        Painters().erase(parent);
}

void PaintParentBehind(HWND control, HDC dc, const RECT& rect) {
    // Tries the painter registered for the control's parent, then
    // CBaseDialog::PaintBackgroundBehind, then a fill in the palette's face colour.
    auto it = Painters().find(GetParent(control));
    if (it != Painters().end() && it->second(control, dc, rect)) return;
    if (!CBaseDialog::PaintBackgroundBehind(control, dc, rect)) FillColour(dc, rect, kSkinPalette.face);
}

HWND ReplaceControl(HWND templateControl, const wchar_t* windowClass, DWORD style, DWORD exStyle) {
    // The new control gets the template's rectangle, id and visible, disabled, tab-stop and group
    // bits, with empty text. If creation fails, the template stays and null is returned.
    if (!templateControl) return nullptr;
    HWND parent = GetParent(templateControl);
    RECT r{};
    GetWindowRect(templateControl, &r);
    // Two points, so both corners of the rectangle go from screen to parent client coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    const int id = GetDlgCtrlID(templateControl);
    const DWORD keep = static_cast<DWORD>(GetWindowLongPtrW(templateControl, GWL_STYLE)) &
                       (WS_VISIBLE | WS_DISABLED | WS_TABSTOP | WS_GROUP);
    HWND control = CreateWindowExW(exStyle, windowClass, L"", WS_CHILD | keep | style, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                   nullptr);
    if (!control) return nullptr;
    // Same place in the tab order: right after the template control, which then goes.
    SetWindowPos(control, templateControl, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    DestroyWindow(templateControl);
    return control;
}

}  // namespace kv::widgets
