/*
 * Implements CBaseDialog on a resource template or a blank built-in one, storing the object's
 * pointer as a window property so that StaticDialogProc can route messages to the virtual
 * DialogProc. OnInitDialog loads the background and mask pictures named in the layout's [SCREEN]
 * section, strips the frame and calls ApplyDensity. ApplyDensity renders the background bitmap at
 * the chosen density, sizes the window to it and sets the outline region from the mask.
 * WM_DPICHANGED repeats ApplyDensity at the new density and rescales the children. Painting copies
 * the cached bitmap, and PaintBackgroundBehind lets child controls copy the part that lies behind
 * them.
 */
#include "skin/base_dialog_win.h"

#include <cstdint>
#include <vector>

#include "skin/dialog_placement_win.h"
#include "skin/dpi_scale.h"
#include "skin/language_message.h"
#include "skin/mask_runs.h"
#include "skin/placement_win.h"
#include "skin/png_button_win.h"
#include "skin/window_dpi_win.h"

namespace {

// Set at WM_INITDIALOG and removed at WM_NCDESTROY or in the destructor; FromHandle reads it.
constexpr wchar_t kPropDialog[] = L"Kelvane.CBaseDialog";

// A popup without controls, for skinned windows that create their controls themselves.
struct BlankTemplate {
    DLGTEMPLATE dialog;
    WORD menu;
    WORD windowClass;
    WORD title;
};
// The DLGTEMPLATE is followed by three zero WORDs: no menu, the default dialog class and an empty
// title. It has no items and zero size, so ApplyDensity sets the real size; alignas(4) because
// dialog templates must be DWORD-aligned.
alignas(4) const BlankTemplate kBlankTemplate = {{WS_POPUP | WS_CLIPCHILDREN, 0, 0, 0, 0, 0, 0}, 0, 0, 0};

std::wstring JoinPath(const std::wstring& directory, const std::wstring& name) {
    if (directory.empty()) return name;
    const wchar_t last = directory.back();
    return (last == L'\\' || last == L'/') ? directory + name : directory + L"\\" + name;
}

// The window's outline: one rectangle per run of mask pixels, handed to the system in one piece.
HRGN BuildRegion(const kv::skin::Picture& mask, int dpi) {
    std::vector<kv::skin::ScaledBox> runs = kv::skin::MaskRuns(mask.pixels.data(), mask.width, mask.height,
                                                               mask.width);
    // Runs are rescaled only when the window's density differs from the skin's own.
    if (dpi != kv::skin::kSkinDpi) runs = kv::skin::ScaleRuns(runs, dpi);
    // A null region makes SetWindowRgn return the window to its plain rectangle.
    if (runs.empty()) return nullptr;
    // RGNDATA is a header followed by nCount RECTs in one buffer; three runs take the header plus
    // three RECTs.
    std::vector<BYTE> buffer(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = static_cast<DWORD>(runs.size());
    data->rdh.nRgnSize = static_cast<DWORD>(runs.size() * sizeof(RECT));
    // Top comes from the first run and bottom from the last, which assumes runs are ordered top to
    // bottom; left and right are widened in the loop.
    RECT bounds{runs.front().left, runs.front().top, runs.front().right, runs.back().bottom};
    auto* rects = reinterpret_cast<RECT*>(data->Buffer);
    for (size_t i = 0; i < runs.size(); ++i) {
        const kv::skin::ScaledBox& r = runs[i];
        rects[i] = RECT{r.left, r.top, r.right, r.bottom};
        if (r.left < bounds.left) bounds.left = r.left;
        if (r.right > bounds.right) bounds.right = r.right;
    }
    data->rdh.rcBound = bounds;
    return ExtCreateRegion(nullptr, static_cast<DWORD>(buffer.size()), data);
}

}  // namespace

CBaseDialog::CBaseDialog(UINT templateId, HWND parent, std::wstring layoutPath, std::wstring skinDirectory)
    : templateId_(templateId),
      parent_(parent),
      layoutPath_(std::move(layoutPath)),
      skinDirectory_(std::move(skinDirectory)) {}

// The property is removed first, so messages sent while DestroyWindow runs no longer reach this
// object. A modal window is left to its own loop.
CBaseDialog::~CBaseDialog() {
    if (m_hWnd && IsWindow(m_hWnd)) {
        RemovePropW(m_hWnd, kPropDialog);
        if (!modal_) DestroyWindow(m_hWnd);
    }
    m_hWnd = nullptr;
    FreeBitmaps();
}

// Null when the resource is missing, and DoModal and Create then fail. The locked pointer stays
// valid as long as the module is loaded.
const DLGTEMPLATE* CBaseDialog::Template() const {
    if (templateId_ == 0) return &kBlankTemplate.dialog;
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(templateId_), MAKEINTRESOURCEW(5));  // RT_DIALOG
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    return loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
}

// Set before the window exists, so that EndDialog and the destructor know how to end it.
INT_PTR CBaseDialog::DoModal() {
    const DLGTEMPLATE* dialogTemplate = Template();
    if (!dialogTemplate) return -1;
    modal_ = true;
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialogTemplate, parent_, StaticDialogProc,
                                   reinterpret_cast<LPARAM>(this));
}

bool CBaseDialog::Create() {
    const DLGTEMPLATE* dialogTemplate = Template();
    // An object that already has a window refuses a second one.
    if (!dialogTemplate || m_hWnd) return false;
    modal_ = false;
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), dialogTemplate, parent_, StaticDialogProc,
                                      reinterpret_cast<LPARAM>(this)) != nullptr;
}

void CBaseDialog::EndDialog(INT_PTR result) {
    if (!m_hWnd) return;
    // A modal dialog is ended through its loop; a modeless one is destroyed at once, and its
    // WM_NCDESTROY clears m_hWnd.
    if (modal_)
        ::EndDialog(m_hWnd, result);
    else
        DestroyWindow(m_hWnd);
}

CBaseDialog* CBaseDialog::FromHandle(HWND dialog) {
    return dialog ? static_cast<CBaseDialog*>(GetPropW(dialog, kPropDialog)) : nullptr;
}

INT_PTR CALLBACK CBaseDialog::StaticDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CBaseDialog* self = nullptr;
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<CBaseDialog*>(lParam);
        self->m_hWnd = hwnd;
        SetPropW(hwnd, kPropDialog, self);
    } else {
        self = FromHandle(hwnd);
    }
    // Messages that arrive before WM_INITDIALOG find no property and get FALSE, that is, default
    // handling.
    if (!self) return FALSE;
    const INT_PTR result = self->DialogProc(message, wParam, lParam);
    // Cleared after DialogProc, so derived classes still see WM_NCDESTROY with m_hWnd set.
    if (message == WM_NCDESTROY) {
        RemovePropW(hwnd, kPropDialog);
        self->m_hWnd = nullptr;
    }
    return result;
}

INT_PTR CBaseDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog();
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(m_hWnd, &ps);
            PaintBackground(dc);
            EndPaint(m_hWnd, &ps);
            return TRUE;
        }
        case WM_PRINTCLIENT:
            PaintBackground(reinterpret_cast<HDC>(wParam));
            return TRUE;
        case WM_ERASEBKGND:
            // The background is painted whole in WM_PAINT.
            SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, 1);
            return TRUE;
        case WM_NCPAINT:
            return TRUE;  // no frame
        case WM_LBUTTONDOWN:
            // Dragging anywhere on the window moves it, as its caption would.
            ReleaseCapture();
            SendMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
            UpdateWindow(m_hWnd);
            return TRUE;
        case WM_DRAWITEM:
            // Only image buttons draw themselves here; other owner-drawn items are left to the
            // derived class.
            if (CPngButton::ReflectDrawItem(lParam)) {
                SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
            return FALSE;
        case WM_COMMAND:
            // Accepts menu or accelerator commands (lParam 0) and button clicks; other
            // notifications from the OK or Cancel controls are ignored.
            if (lParam == 0 || HIWORD(wParam) == BN_CLICKED) {
                if (LOWORD(wParam) == IDOK) {
                    OnOK();
                    return TRUE;
                }
                if (LOWORD(wParam) == IDCANCEL) {
                    OnCancel();
                    return TRUE;
                }
            }
            return FALSE;
        case 0x02E0: {  // WM_DPICHANGED
            const int oldDpi = dpi_;
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            // The high word is the monitor's new density; the fitted one may be lower, to fit the
            // work area around the suggested rectangle.
            const int newDpi = FittedDpi(HIWORD(wParam), suggested);
            // Nothing is rescaled when the fitted density is unchanged, or before the background
            // exists.
            if (newDpi == oldDpi || !background_) return TRUE;
            ApplyDensity(newDpi);
            // Only the suggested position is used; the size was already set by ApplyDensity from
            // the background.
            if (suggested)
                SetWindowPos(m_hWnd, nullptr, suggested->left, suggested->top, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            // Children are rescaled from the old density to the new one, after the window itself.
            kv::skin::ReplaceChildren(m_hWnd, oldDpi, newDpi);
            RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            OnDpiChanged(newDpi);
            return TRUE;
        }
        default:
            if (message == kv::MSG_LANGUAGE && wParam == kv::TAG_LANGUAGE) {
                OnLanguageChanged(static_cast<int>(lParam));
                return TRUE;
            }
            return FALSE;
    }
}

BOOL CBaseDialog::OnInitDialog() {
    // Stays true for the whole setup, so derived code can tell, through IsInitialising, a change
    // it makes itself from one the user makes.
    initialising_ = true;
    layout_.SetPath(layoutPath_);
    const std::wstring mainName = layout_.ReadString(L"SCREEN", L"Main", L"");
    // With no Mask entry the Main picture's name is used, so the background also serves as the
    // outline.
    const std::wstring maskName = layout_.ReadString(L"SCREEN", L"Mask", mainName.c_str());
    // Without its pictures the window cannot exist; the program ends quietly.
    background_ = mainName.empty() ? nullptr : kv::skin::DecodePictureFile(JoinPath(skinDirectory_, mainName));
    // ExitProcess ends the program at once, without running destructors.
    if (!background_) ExitProcess(0);
    mask_ = maskName.empty() ? nullptr : kv::skin::DecodePictureFile(JoinPath(skinDirectory_, maskName));
    if (!mask_) ExitProcess(0);

    // Frameless: the client area is the whole window, so the outline and the background line up.
    const LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    SetWindowLongPtrW(m_hWnd, GWL_STYLE,
                      style & ~static_cast<LONG_PTR>(WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME));
    const LONG_PTR exStyle = GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE,
                      exStyle & ~static_cast<LONG_PTR>(WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE |
                                                       WS_EX_STATICEDGE));
    // SWP_FRAMECHANGED makes the system recompute the frame after the styles change, so that
    // AdjustWindowRectEx in ApplyDensity sees the frameless window.
    SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    kv::skin::DisableDialogAutoScaling(m_hWnd);

    // The first density is fitted to the work area of the owner's monitor, because no suggested
    // rectangle exists yet.
    ApplyDensity(FittedDpi(kv::skin::MonitorDpi(m_hWnd), nullptr));
    // Hidden until the modal loop or the owner shows it.
    SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    initialising_ = false;
    return TRUE;
}

// The monitor's density, or a lower one at which the whole window fits the work area of the monitor it
// opens on (the owner's; the one around the rectangle the system suggests on a move; the cursor's for a
// window without an owner).
int CBaseDialog::FittedDpi(int monitorDpi, const RECT* suggested) const {
    // Before the background is loaded, nothing is measured and the monitor's density is returned
    // as it is.
    if (!background_) return monitorDpi;
    const kv::skin::ScreenRect area = suggested ? kv::skin::WorkAreaAt(*suggested) : kv::skin::WorkAreaOf(parent_);
    return kv::skin::FitDensity(background_->width, background_->height, monitorDpi, area);
}

void CBaseDialog::ApplyDensity(int dpi) {
    dpi_ = dpi;
    kv::skin::SetDrawnDpi(m_hWnd, dpi);  // every control of the window is placed and drawn at it
    // The previous density's bitmap is deleted before being replaced.
    if (backgroundBitmap_) DeleteObject(backgroundBitmap_);
    backgroundBitmap_ = kv::skin::RenderPicture(*background_, dpi);
    backgroundSize_ = SIZE{kv::skin::ScaleToDpi(background_->width, dpi),
                           kv::skin::ScaleToDpi(background_->height, dpi)};
    RECT frame{0, 0, backgroundSize_.cx, backgroundSize_.cy};
    // With the frame stripped, this leaves the window the size of the background.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)));
    SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A mask without a single window pixel would leave nothing to see or click: the window stays
    // rectangular instead.
    HRGN region = BuildRegion(*mask_, dpi);
    // Each call hands over a new region, which replaces the previous outline; the handle must not
    // be used or deleted after this.
    SetWindowRgn(m_hWnd, region, TRUE);  // the system owns the region from here on
}

void CBaseDialog::PaintBackground(HDC dc) const {
    if (!backgroundBitmap_) return;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, backgroundBitmap_);
    // Copies only the bitmap's extent at the origin, which covers the window because the window is
    // sized to it.
    BitBlt(dc, 0, 0, backgroundSize_.cx, backgroundSize_.cy, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
}

bool CBaseDialog::PaintBackgroundBehind(HWND child, HDC dc, const RECT& rect) {
    const CBaseDialog* dialog = FromHandle(GetParent(child));
    if (!dialog || !dialog->backgroundBitmap_) return false;
    POINT corner{0, 0};
    // The child's origin in the dialog's client coordinates offsets the source: a child at (40,20)
    // asking for (0,0)-(10,10) gets background pixels (40,20)-(50,30).
    MapWindowPoints(child, dialog->m_hWnd, &corner, 1);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, dialog->backgroundBitmap_);
    BitBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source, corner.x + rect.left,
           corner.y + rect.top, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    return true;
}

// Afterwards background_ is null, so painting draws nothing and a density change rescales nothing;
// called by the destructor and OnOK.
void CBaseDialog::FreeBitmaps() {
    if (backgroundBitmap_) DeleteObject(backgroundBitmap_);
    backgroundBitmap_ = nullptr;
    background_.reset();
    mask_.reset();
}

void CBaseDialog::OnOK() {
    // The pictures are released before the dialog ends with IDOK; OnCancel keeps them until
    // destruction.
    FreeBitmaps();
    EndDialog(IDOK);
}

void CBaseDialog::OnCancel() { EndDialog(IDCANCEL); }
