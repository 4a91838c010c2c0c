// A stand-in for a game in the automatic-profile tests: one top-level window that comes to the front when
// it starts and whenever it is sent kComeToFront. The tests copy it under the program names they need.
#include <windows.h>

namespace {

constexpr UINT kComeToFront = WM_APP + 1;

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kComeToFront:
            ShowWindow(window, SW_SHOWNORMAL);
            SetForegroundWindow(window);
            return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    WNDCLASSW cls{};
    cls.lpfnWndProc = Proc;
    cls.hInstance = instance;
    cls.lpszClassName = L"KelvaneTestFrontWindow";
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&cls);
    HWND window = CreateWindowExW(0, cls.lpszClassName, commandLine[0] != 0 ? commandLine : L"front", WS_OVERLAPPEDWINDOW,
                                  100, 100, 320, 200, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 1;
    PostMessageW(window, kComeToFront, 0, 0);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
