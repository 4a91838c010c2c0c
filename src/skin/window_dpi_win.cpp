/*
 * Finds the density a window is drawn at. A value stored by SetDrawnDpi as a property of the
 * top-level window wins; otherwise the monitor's density comes from GetDpiForWindow, falling back
 * to the screen's LOGPIXELSY. Functions that older systems lack are looked up in user32.dll at run
 * time and skipped when absent.
 */
#include "skin/window_dpi_win.h"

#include <cstdint>

namespace kv::skin {
namespace {

template <typename F>
F UserProc(const char* name) {
    HMODULE user = GetModuleHandleW(L"user32.dll");
    // Null when user32.dll is not loaded or lacks the name.
    return user ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user, name))) : nullptr;
}

constexpr wchar_t kPropDrawnDpi[] = L"Kelvane.DrawnDpi";

}  // namespace

int WindowDpi(HWND window) {
    if (window != nullptr) {
        HWND top = GetAncestor(window, GA_ROOT);
        // The density is kept as an integer in the property's handle; 0 means no property, since
        // SetDrawnDpi stores only positive values.
        const auto drawn = reinterpret_cast<uintptr_t>(GetPropW(top != nullptr ? top : window, kPropDrawnDpi));
        if (drawn != 0) return static_cast<int>(drawn);
    }
    return MonitorDpi(window);
}

void SetDrawnDpi(HWND topLevel, int dpi) {
    if (topLevel != nullptr && dpi > 0)
        SetPropW(topLevel, kPropDrawnDpi, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(dpi)));
}

int MonitorDpi(HWND window) {
    // Looked up by name: older systems have only the system-wide density.
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // Looked up once per process, on the first call.
    static const GetDpiForWindowFn getDpiForWindow = UserProc<GetDpiForWindowFn>("GetDpiForWindow");
    UINT dpi = 0;
    if (getDpiForWindow && window) dpi = getDpiForWindow(window);
    if (dpi == 0) {
        HDC screen = GetDC(nullptr);
        dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
        ReleaseDC(nullptr, screen);
    }
    // A reading below 48 is treated as unknown and becomes 96.
    return dpi >= 48 ? static_cast<int>(dpi) : 96;
}

void DisableDialogAutoScaling(HWND dialog) {
    // DDC_DISABLE_ALL; DCDC_DISABLE_FONTUPDATE | DCDC_DISABLE_RELAYOUT for the controls.
    using SetDialogDpiChangeBehaviorFn = BOOL(WINAPI*)(HWND, int, int);
    using SetDialogControlDpiChangeBehaviorFn = BOOL(WINAPI*)(HWND, int, int);
    static const auto dialogBehavior = UserProc<SetDialogDpiChangeBehaviorFn>("SetDialogDpiChangeBehavior");
    static const auto controlBehavior =
        UserProc<SetDialogControlDpiChangeBehaviorFn>("SetDialogControlDpiChangeBehavior");
    constexpr int kDdcDisableAll = 0x0001;
    constexpr int kDcdcDisableAll = 0x0001 | 0x0002;
    if (dialogBehavior) dialogBehavior(dialog, kDdcDisableAll, kDdcDisableAll);
    if (controlBehavior) {
        // Only the dialog's direct children are visited.
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            controlBehavior(child, kDcdcDisableAll, kDcdcDisableAll);
    }
}

}  // namespace kv::skin
