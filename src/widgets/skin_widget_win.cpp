/*
 * Provides a window class and a base for owner-painted child widgets, each window tied to its
 * CSkinWidget object, which gets the window's messages through a virtual WindowProc. Create passes
 * the object as the creation parameter, and StaticProc stores it in the window's user data at
 * WM_NCCREATE; messages before that reach DefWindowProcW. Painting is double-buffered: OnPaint
 * draws the dialog's background, or a dark fill without one, calls the subclass's Paint on a
 * memory bitmap, then copies the result to the screen. The base also keeps hover_ in step with the
 * pointer.
 */
#include "widgets/skin_widget_win.h"

#include "skin/base_dialog_win.h"

namespace kv::widgets {
namespace {

constexpr wchar_t kClassName[] = L"KvSkinWidget";

ATOM RegisterWidgetClass(WNDPROC proc) {
    // The class is registered once per process; later calls return the first result and their proc
    // is not used.
    static const ATOM atom = [proc] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_HAND);
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc);
    }();
    return atom;
}

}  // namespace

CSkinWidget::~CSkinWidget() { Destroy(); }

bool CSkinWidget::Create(HWND parent, int id, DWORD extraStyle) {
    // A second Create does nothing and reports success.
    if (hwnd_ != nullptr) return true;
    if (RegisterWidgetClass(&StaticProc) == 0) return false;
    id_ = id;
    // The 1-by-1 size is only a start and callers place the window; this object goes in as the
    // creation parameter.
    hwnd_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | extraStyle, 1, 1, 1, 1, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), this);
    return hwnd_ != nullptr;
}

void CSkinWidget::Destroy() {
    if (hwnd_ == nullptr) return;
    // The link to this object is cut first, so messages sent while the window is destroyed,
    // possibly from the destructor, reach DefWindowProcW and not a half-destroyed object.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
    hwnd_ = nullptr;
}

void CSkinWidget::Show(bool shown) const {
    // SW_SHOWNA shows the widget without activating it.
    if (hwnd_ != nullptr) ShowWindow(hwnd_, shown ? SW_SHOWNA : SW_HIDE);
}

void CSkinWidget::Redraw() const {
    if (hwnd_ != nullptr) InvalidateRect(hwnd_, nullptr, FALSE);
}

int CSkinWidget::Dpi() const {
    const CBaseDialog* dialog = hwnd_ != nullptr ? CBaseDialog::FromHandle(GetParent(hwnd_)) : nullptr;
    // Outside a CBaseDialog, or before the window exists, 96 is used.
    return dialog != nullptr ? dialog->Dpi() : 96;
}

void CSkinWidget::NotifyClicked() const {
    // Tells the parent as a push button would: WM_COMMAND with BN_CLICKED and the widget's id.
    SendMessageW(GetParent(hwnd_), WM_COMMAND, MAKEWPARAM(id_, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd_));
}

void CSkinWidget::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT rect;
    GetClientRect(hwnd_, &rect);
    const int w = rect.right, h = rect.bottom;
    // An empty client area skips drawing, but EndPaint still runs to validate the region.
    if (w > 0 && h > 0) {
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
        HGDIOBJ old = SelectObject(mem, bitmap);
        // Drawing background and content into a memory bitmap first means the screen gets one
        // finished copy and never shows the fill alone.
        if (!CBaseDialog::PaintBackgroundBehind(hwnd_, mem, rect)) {
            HBRUSH back = CreateSolidBrush(RGB(24, 26, 30));
            FillRect(mem, &rect, back);
            DeleteObject(back);
        }
        Paint(mem, rect);
        BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteObject(bitmap);
        DeleteDC(mem);
    }
    EndPaint(hwnd_, &ps);
}

LRESULT CSkinWidget::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: OnPaint(); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_MOUSEMOVE:
            if (!hover_) {
                hover_ = true;
                // Leave tracking is asked for once per entry, so a later WM_MOUSELEAVE clears
                // hover_.
                TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, hwnd_, 0};
                TrackMouseEvent(&t);
                Redraw();
            }
            return 0;
        case WM_MOUSELEAVE:
            hover_ = false;
            Redraw();
            return 0;
        default: return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}

LRESULT CALLBACK CSkinWidget::StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = static_cast<CSkinWidget*>(create->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    // Before WM_NCCREATE, or after Destroy cleared it, the user data is 0 and the default
    // procedure handles the message.
    auto* self = reinterpret_cast<CSkinWidget*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return self != nullptr ? self->WindowProc(message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace kv::widgets
