/*
 * Wraps an existing or newly created button in a window subclass that owner-draws it from skin
 * surfaces, a coloured frame, a caption and a focus frame, and gives it its own tooltip. Attach
 * links window and object both ways: the subclass data carries the object pointer for
 * SubclassProc, and a window property lets FromHandle find it from a parent's WM_DRAWITEM. Both
 * the subclass's WM_PAINT and ReflectDrawItem end in DrawItem, which composes the picture
 * off-screen, records the look and calls the paint callback. The setters store state and mostly
 * repaint at once through Redraw, while WindowProc keeps hover, focus and tooltip state current
 * from mouse and focus messages. WM_NCDESTROY unhooks everything, so the object may outlive its
 * window; Detach then only frees a tooltip font.
 */
#include "skin/png_button_win.h"

#include <commctrl.h>
#include <windowsx.h>

#include <iterator>

#include "skin/base_dialog_win.h"
#include "skin/dpi_scale.h"
#include "skin/mem_dc_win.h"
#include "skin/text_fit_win.h"
#include "skin/window_dpi_win.h"

using kv::skin::ButtonLook;
using kv::skin::ScaleToDpi;

namespace {

// A frame `t` pixels thick just inside `rect`.
void FillFrameEdges(HDC dc, const RECT& rect, int t, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    // Top and bottom strips span the full width; the side strips stop short of them, so no pixel
    // is filled twice: t = 2 on {0,0,100,30} fills rows 0 to 1 and 28 to 29 across, and columns 0
    // to 1 and 98 to 99 over rows 2 to 27.
    const RECT edges[4] = {
        {rect.left, rect.top, rect.right, rect.top + t},
        {rect.left, rect.bottom - t, rect.right, rect.bottom},
        {rect.left, rect.top + t, rect.left + t, rect.bottom - t},
        {rect.right - t, rect.top + t, rect.right, rect.bottom - t},
    };
    for (const RECT& e : edges) FillRect(dc, &e, brush);
    DeleteObject(brush);
}

constexpr UINT_PTR kSubclassId = 0x4B50;  // one subclass per button
// Property under which Attach stores the object pointer and FromHandle reads it back.
constexpr wchar_t kPropButton[] = L"Kelvane.CPngButton";
constexpr UINT kTooltipDelayMs = 300;

void EnsureCommonControls() {
    // The function-local static runs the lambda on the first call only, so the classes are
    // registered once per process; the result is not checked.
    static const bool done = [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)done;
}

// Normal, and any value outside the listed cases, falls through to the normal colour.
COLORREF ColourOf(const CaptionColours& c, ButtonLook look) {
    switch (look) {
        case ButtonLook::Disabled: return c.disabled;
        case ButtonLook::Pressed: return c.pressed;
        case ButtonLook::Hover: return c.hover;
        case ButtonLook::Checked: return c.checked;
        case ButtonLook::Normal: break;
    }
    return c.normal;
}

// One tool per button, id 1 on the button window, covering its whole client rectangle and with no
// flags, so the control does not watch the button itself and needs its mouse messages relayed.
TOOLINFOW ToolInfo(HWND button) {
    TOOLINFOW info{};
    // The older layout is understood by every version of the common controls.
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = button;
    info.uId = 1;
    GetClientRect(button, &info.rect);
    return info;
}

}  // namespace

CPngButton::~CPngButton() { Detach(); }

bool CPngButton::SubclassDlgItem(int id, HWND parent) { return Attach(GetDlgItem(parent, id)); }

bool CPngButton::Attach(HWND button) {
    // Fails for a null handle or when this object already holds a window: one object serves one
    // button.
    if (!button || hwnd_) return false;
    // The reference data is this object, which SubclassProc casts back; hwnd_ is set only once the
    // hook is in place.
    if (!SetWindowSubclass(button, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) return false;
    hwnd_ = button;
    // Lets FromHandle resolve the object from the handle alone, as ReflectDrawItem needs.
    SetPropW(button, kPropButton, this);
    // Owner-drawn from now on; the button type bits are replaced, the rest of the style stays.
    const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
    SetWindowLongPtrW(button, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
    return true;
}

bool CPngButton::Create(HWND parent, int id, const wchar_t* text, const RECT& rect, DWORD style) {
    HWND button = CreateWindowExW(0, L"BUTTON", text ? text : L"", style | BS_OWNERDRAW, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                  nullptr);
    if (!button) return false;
    // A window this object could not take over is destroyed, so a failed Create leaves no stray
    // control.
    if (!Attach(button)) {
        DestroyWindow(button);
        return false;
    }
    return true;
}

void CPngButton::Detach() {
    // Runs even when hwnd_ is already null, which still frees a tooltip font left after
    // WM_NCDESTROY.
    RemoveTooltip();
    if (hwnd_) {
        RemoveWindowSubclass(hwnd_, SubclassProc, kSubclassId);
        RemovePropW(hwnd_, kPropButton);
        hwnd_ = nullptr;
    }
}

CPngButton* CPngButton::FromHandle(HWND button) {
    // Null for a null handle and for any window Attach never claimed, since it lacks the property.
    return button ? static_cast<CPngButton*>(GetPropW(button, kPropButton)) : nullptr;
}

bool CPngButton::ReflectDrawItem(LPARAM drawItem) {
    const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(drawItem);
    // Other control types and buttons not attached here return false, so the parent can go on
    // drawing them itself.
    if (!dis || dis->CtlType != ODT_BUTTON) return false;
    CPngButton* button = FromHandle(dis->hwndItem);
    if (!button) return false;
    // ODS_SELECTED, the pressed state as the parent sees it, becomes DrawItem's selected flag.
    button->DrawItem(dis->hDC, dis->rcItem, (dis->itemState & ODS_SELECTED) != 0);
    return true;
}

void CPngButton::SetSkin(int originX, int originY, const SkinLooks& looks, bool redraw) {
    originX_ = originX;
    originY_ = originY;
    SetImages(looks, redraw);
}

void CPngButton::SetImages(const SkinLooks& looks, bool redraw) {
    looks_ = looks;
    // New images start from the plain state; clearing tracking_ makes the next WM_MOUSEMOVE ask
    // for hover and leave events again.
    hover_ = false;
    pressed_ = false;
    tracking_ = false;
    if (redraw) Redraw();
}

void CPngButton::SetOrigin(int originX, int originY, bool redraw) {
    originX_ = originX;
    originY_ = originY;
    if (redraw) Redraw();
}

void CPngButton::SetChecked(bool checked, bool redraw) {
    checked_ = checked;
    if (redraw) Redraw();
}

void CPngButton::SetFrame(COLORREF colour, bool on) {
    frameColour_ = colour;
    frame_ = on;
    // Unlike the look setters, this always repaints.
    Redraw();
}

void CPngButton::SetCaptionStyle(bool drawCaption, int size, const wchar_t* face, const CaptionColours& colours,
                                 UINT format) {
    caption_ = drawCaption;
    captionSize_ = size;
    captionFace_ = face ? face : L"";
    captionColours_ = colours;
    captionFormat_ = format;
    Redraw();
}

void CPngButton::SetCaptionRotation(int escapement, bool rotated) {
    escapement_ = escapement;
    rotated_ = rotated;
    Redraw();
}

void CPngButton::SetCaptionMargins(int left, int right, int top, int bottom) {
    // Arguments come left, right, top, bottom but are stored in RECT order; DrawCaption adds each
    // to the matching client edge, so a positive right or bottom widens the caption area and a
    // negative one narrows it.
    captionMargins_ = RECT{left, top, right, bottom};
    Redraw();
}

void CPngButton::SetFocusFrame(COLORREF colour, std::function<bool()> inUse) {
    focusFrame_ = true;
    focusColour_ = colour;
    focusInUse_ = std::move(inUse);
    // Only a focused button can show the frame, so only then is a repaint due.
    if (GetFocus() == hwnd_) Redraw();
}

bool CPngButton::ShowsFocusFrame() const {
    // True only when a focus frame was set, the object is attached, the button has the focus, the
    // window's UI state does not hide focus cues, and inUse, when given, returns true.
    return focusFrame_ && hwnd_ && GetFocus() == hwnd_ &&
           (SendMessageW(hwnd_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0 && (!focusInUse_ || focusInUse_());
}

void CPngButton::Redraw() {
    if (!hwnd_) return;
    // RDW_UPDATENOW paints before returning, so DrawItem has run by the time a setter returns.
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CPngButton::DrawItem(HDC target, const RECT& rect, bool selected) {
    if (!hwnd_) return;
    // The flag from WM_PAINT, WM_PRINTCLIENT or the parent's WM_DRAWITEM overwrites pressed_ on
    // every paint.
    pressed_ = selected;
    const int dpi = kv::skin::WindowDpi(hwnd_);
    const ButtonLook look = kv::skin::ChooseLook(!IsWindowEnabled(hwnd_), pressed_, hover_, checked_);
    {
        // The block bounds the memory DC's lifetime, so it ends before the look is recorded and
        // the callback runs.
        CMyMemDC dc(target, rect, true);
        // Frame mode replaces the picture entirely; otherwise a null slot, or a surface whose
        // Prepare returns null, draws no picture.
        if (frame_) {
            DrawFrame(dc, rect, dpi);
        } else if (kv::skin::SkinSurface* surface = looks_[static_cast<size_t>(look)]) {
            if (HDC source = surface->Prepare()) {
                // The images lie one skin pixel up and left of the buttons (see the layout files).
                const kv::skin::SkinPoint cut = kv::skin::PictureCutOrigin(originX_, originY_);
                // The surface is rendered at the window's density, so the skin-pixel cut origin is
                // scaled the same way before the button-sized rectangle is copied out.
                BitBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source,
                       ScaleToDpi(cut.x, dpi), ScaleToDpi(cut.y, dpi), SRCCOPY);
            }
        }
        if (caption_) DrawCaption(dc, rect, look, dpi);
        // Drawn last, over picture and caption, two skin pixels thick at the window's density.
        if (ShowsFocusFrame()) FillFrameEdges(dc, rect, ScaleToDpi(2, dpi), focusColour_);
    }
    lastLook_ = look;
    // "Normal" means the picture itself: a look that shares the normal image counts as normal.
    const bool normalImage = looks_[static_cast<size_t>(look)] == looks_[static_cast<size_t>(ButtonLook::Normal)];
    if (paintCallback_) paintCallback_(hwnd_, normalImage);
}

void CPngButton::DrawFrame(HDC dc, const RECT& rect, int dpi) {
    // Inside the frame the window's own background shows, never one of the button's pictures.
    if (!CBaseDialog::PaintBackgroundBehind(hwnd_, dc, rect)) {
        // Used when the background behind the button could not be painted.
        HBRUSH none = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        FillRect(dc, &rect, none);
    }
    FillFrameEdges(dc, rect, ScaleToDpi(2, dpi), frameColour_);
}

namespace {

// Any enumerated font proves the face exists; returning 0 stops the enumeration at the first one.
int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool FaceInstalled(HDC dc, const wchar_t* face) {
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    // A name longer than LF_FACESIZE - 1 characters is cut to fit, with its terminator.
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    EnumFontFamiliesExW(dc, &lf, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

bool HasIdeographs(const wchar_t* text, int length) {
    for (int i = 0; i < length; ++i)
        if (text[i] >= 0x2E80) return true;
    return false;
}

// The caption's face, or, when that face is not on this system and the text is Chinese, the first face
// that is and covers Chinese: a missing face must not turn the texts into empty boxes.
}  // namespace

std::wstring CPngButton::FaceForText(HDC dc, const std::wstring& face, const wchar_t* text, int length) {
    // When no candidate face is installed either, the face asked for is returned unchanged.
    if (!HasIdeographs(text, length) || FaceInstalled(dc, face.c_str())) return face;
    static const wchar_t* const kChineseFaces[] = {L"Microsoft YaHei", L"SimSun", L"Noto Sans CJK SC",
                                                   L"WenQuanYi Micro Hei", L"Droid Sans Fallback"};
    for (const wchar_t* candidate : kChineseFaces)
        if (FaceInstalled(dc, candidate)) return candidate;
    return face;
}

void CPngButton::DrawCaption(HDC dc, const RECT& clientRect, ButtonLook look, int dpi) {
    wchar_t text[260] = {};
    // Longer captions are cut to 259 characters; an empty caption draws nothing.
    const int length = GetWindowTextW(hwnd_, text, static_cast<int>(std::size(text)));
    if (length <= 0) return;
    RECT rect{clientRect.left + ScaleToDpi(captionMargins_.left, dpi),
              clientRect.top + ScaleToDpi(captionMargins_.top, dpi),
              clientRect.right + ScaleToDpi(captionMargins_.right, dpi),
              clientRect.bottom + ScaleToDpi(captionMargins_.bottom, dpi)};
    // Points to pixels at the window's own density (the caption grows with the skin).
    LOGFONTW lf{};
    // Negative means character height: size 8 gives -MulDiv(8, 96, 72) = -11 at 96 DPI and -16 at
    // 144 DPI.
    lf.lfHeight = -MulDiv(captionSize_, dpi, 72);
    lf.lfEscapement = escapement_;
    // Escapement and orientation are equal, so the characters turn with the baseline.
    lf.lfOrientation = escapement_;
    lf.lfWeight = rotated_ ? 956 : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lf.lfPitchAndFamily = FF_SWISS;
    // The face is checked against this caption's own text, so only a caption with ideographs can
    // switch face.
    lstrcpynW(lf.lfFaceName, FaceForText(dc, captionFace_, text, length).c_str(), LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColourOf(captionColours_, look));
    if (rotated_) {
        SIZE extent{};
        // Measured in the rotated font; the rectangle is then recentred from that extent.
        GetTextExtentPoint32W(dc, text, length, &extent);
        const kv::skin::CaptionRect moved = kv::skin::CentreRotatedCaption(
            {rect.left, rect.top, rect.right, rect.bottom}, extent.cx, extent.cy, escapement_);
        rect = RECT{moved.left, moved.top, moved.right, moved.bottom};
    }
    // A one-line caption longer than its button (a long translation) is drawn smaller before it is cut.
    HFONT smaller = nullptr;
    if (!rotated_ && (captionFormat_ & DT_SINGLELINE))
        smaller = kv::skin::SmallerFontToFit(dc, text, length, rect.right - rect.left);
    if (smaller) SelectObject(dc, smaller);
    // DT_NOPREFIX draws an ampersand as itself, not as an access-key underline.
    DrawTextW(dc, text, length, &rect, captionFormat_ | DT_NOPREFIX);
    // The old font goes back in before both fonts are deleted, so neither is deleted while
    // selected in the DC.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    if (smaller) DeleteObject(smaller);
}

void CPngButton::SetTooltip(const wchar_t* text, bool active) {
    // Does nothing for a detached object or an empty text; the text stored before stays.
    if (!hwnd_ || !text || !*text) return;
    EnsureCommonControls();
    // Kept in the object because the hover refresh and FitTooltipFont read it again later.
    tooltipText_ = text;
    TOOLINFOW info = ToolInfo(hwnd_);
    info.lpszText = tooltipText_.data();
    if (!tooltip_) {
        // The first call creates the control, owned by the button; later calls only replace the
        // tool's text.
        tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        // On failure the text stays stored, but no tool, delay or font is set.
        if (!tooltip_) return;
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    } else {
        SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    }
    // TTDT_AUTOMATIC sets the initial delay to 300 ms and derives the other delays from it.
    SendMessageW(tooltip_, TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(kTooltipDelayMs, 0));
    SendMessageW(tooltip_, TTM_ACTIVATE, active ? TRUE : FALSE, 0);
    FitTooltipFont();
}

// The system's tip font need not have Chinese characters (it shows empty boxes where no font linking
// fills them in): a Chinese tip gets the system's tip font in a face that has them. Once the tip has a font
// of ours it keeps one (the system's face again for other texts): a tip control may ignore a reset to none.
void CPngButton::FitTooltipFont() {
    const int length = static_cast<int>(tooltipText_.size());
    const bool chinese = HasIdeographs(tooltipText_.c_str(), length);
    // Plain text on a control that never got a font of ours keeps the system's font untouched.
    if (!chinese && tooltipFont_ == nullptr) return;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    // The system's status font is the base, so size and weight follow the system's settings.
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return;
    if (chinese) {
        HDC dc = GetDC(tooltip_);
        // A face that cannot be on the system, so that the first installed Chinese face is chosen.
        const std::wstring face = FaceForText(dc, L"?", tooltipText_.c_str(), length);
        ReleaseDC(tooltip_, dc);
        // A "?" back means no Chinese face is installed, and the system's face is kept.
        if (face != L"?") lstrcpynW(metrics.lfStatusFont.lfFaceName, face.c_str(), LF_FACESIZE);
    }
    HFONT font = CreateFontIndirectW(&metrics.lfStatusFont);
    if (font == nullptr) return;
    // The new font is handed over before the old one is deleted, so the control never holds a
    // deleted font.
    SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (tooltipFont_ != nullptr) DeleteObject(tooltipFont_);
    tooltipFont_ = font;
}

void CPngButton::SetTooltipOnDemand(const wchar_t* text) {
    if (!hwnd_ || !text || !*text) return;
    // With a control already there the text takes effect at once; otherwise it waits for
    // WindowProc's first WM_MOUSEMOVE.
    if (tooltip_) {
        SetTooltip(text, true);
        return;
    }
    tooltipText_ = text;
    tooltipPending_ = true;
}

void CPngButton::RemoveTooltip() {
    // Only the control and its font go; the text and the pending flag are kept.
    if (tooltip_) {
        DestroyWindow(tooltip_);
        tooltip_ = nullptr;
    }
    if (tooltipFont_) {
        DeleteObject(tooltipFont_);
        tooltipFont_ = nullptr;
    }
}

void CPngButton::UpdateTooltipRect() {
    // Called on WM_SIZE, so the tool keeps covering the whole client area.
    if (!tooltip_) return;
    TOOLINFOW info = ToolInfo(hwnd_);
    SendMessageW(tooltip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
}

void CPngButton::RelayToTooltip(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!tooltip_) return;
    // The control learns of mouse activity only through these copies; their time and screen
    // position are those of the message being handled.
    MSG msg{};
    msg.hwnd = hwnd_;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = static_cast<DWORD>(GetMessageTime());
    const DWORD pos = GetMessagePos();
    msg.pt = POINT{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
    SendMessageW(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

LRESULT CALLBACK CPngButton::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR data) {
    auto* self = reinterpret_cast<CPngButton*>(data);
    // WM_NCDESTROY is the window's last message: hook and property go, hwnd_ is cleared, and
    // default processing still runs.
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, SubclassProc, kSubclassId);
        RemovePropW(hwnd, kPropButton);
        self->tooltip_ = nullptr;  // destroyed with its owner
        self->hwnd_ = nullptr;
        return DefSubclassProc(hwnd, message, wParam, lParam);
    }
    // Every other message reaches the virtual WindowProc, so a derived class can handle it first.
    return self->WindowProc(message, wParam, lParam);
}

LRESULT CPngButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = hwnd_;
    // The pending tooltip is made before relaying, so the very first move over the button already
    // reaches the new control.
    if (message == WM_MOUSEMOVE && tooltipPending_) {
        tooltipPending_ = false;
        // A copy is passed because SetTooltip assigns its argument to tooltipText_, which must not
        // be read from the string being overwritten.
        const std::wstring text = tooltipText_;
        SetTooltip(text.c_str(), true);
    }
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) RelayToTooltip(message, wParam, lParam);
    switch (message) {
        case WM_ERASEBKGND:
            // DrawItem covers the whole client rectangle, so no separate erase is needed.
            return 1;
        // An owner-drawn button has no check state of its own: the checked look answers for it, so the
        // platform's accessibility and tools outside see what the button shows.
        case BM_GETCHECK: return checked_ ? BST_CHECKED : BST_UNCHECKED;
        case BM_SETCHECK: SetChecked(wParam == BST_CHECKED, true); return 0;
        case WM_PAINT: {
            // Painted here as well as through the parent's WM_DRAWITEM, so a button on any parent shows.
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT rect;
            GetClientRect(hwnd, &rect);
            // Without a DRAWITEMSTRUCT, the pushed state is asked of the button itself.
            const bool selected = (SendMessageW(hwnd, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
            DrawItem(dc, rect, selected);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_PRINTCLIENT: {
            RECT rect;
            GetClientRect(hwnd, &rect);
            // wParam carries the DC to draw into.
            DrawItem(reinterpret_cast<HDC>(wParam), rect, (SendMessageW(hwnd, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (!tracking_) {
                // Asks for one hover and one leave event; tracking_ is true only on success, so a
                // failed request is retried on the next move.
                TRACKMOUSEEVENT tme{sizeof(tme), TME_HOVER | TME_LEAVE, hwnd, 1};
                tracking_ = TrackMouseEvent(&tme) != FALSE;
            }
            // break lets the default button processing see the move too.
            break;
        case WM_MOUSEHOVER:
            // The hover look starts after the system's hover delay, not on the first move.
            hover_ = true;
            Redraw();
            // The text is sent again and the control activated, so a tip set inactive with
            // SetTooltip(text, false) still shows on hover.
            if (tooltip_ && !tooltipText_.empty()) {
                TOOLINFOW info = ToolInfo(hwnd);
                info.lpszText = tooltipText_.data();
                SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
                SendMessageW(tooltip_, TTM_ACTIVATE, TRUE, 0);
            }
            return 0;
        case WM_MOUSELEAVE:
            hover_ = false;
            // Clearing tracking_ lets the next move arm hover and leave tracking again.
            tracking_ = false;
            Redraw();
            return 0;
        case WM_LBUTTONDBLCLK:
            // Two quick clicks are two clicks, not a click and a double click.
            return DefSubclassProc(hwnd, WM_LBUTTONDOWN, wParam, lParam);
        case WM_SIZE:
            UpdateTooltipRect();
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_UPDATEUISTATE:
            if (focusFrame_) {
                // Default processing runs first, so the focus and UI state that ShowsFocusFrame
                // reads are current when Redraw paints.
                const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
                Redraw();
                return result;
            }
            break;
        default:
            break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}
