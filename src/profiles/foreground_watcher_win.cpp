// Threads: see the header. One watcher per process (the hook procedure finds it through `active`, which only
// the owning thread reads and writes).
#include "profiles/foreground_watcher_win.h"

#include <array>
#include <thread>

namespace kv {

namespace {

ForegroundWatcher* active = nullptr;
// From the look thread: the foreground window is another now. A registered message, so that a late post to a
// window handle that was reused meanwhile means nothing to the window that gets it.
UINT FrontChangedMessage() {
    static const UINT message = RegisterWindowMessageW(L"KelvaneForegroundChanged");
    return message;
}
constexpr wchar_t kWindowClass[] = L"KelvaneForegroundWatcher";

bool IsShellWindow(HWND window) {
    if (window == nullptr || window == GetShellWindow() || window == GetDesktopWindow()) return true;
    std::array<wchar_t, 64> cls{};
    if (GetClassNameW(window, cls.data(), static_cast<int>(cls.size())) == 0) return false;
    for (const wchar_t* shell : {L"Progman", L"WorkerW", L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd"})
        if (lstrcmpiW(cls.data(), shell) == 0) return true;
    return false;
}

}  // namespace

bool ForegroundEventsMissing() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

ForegroundWatcher::ForegroundWatcher(Sink sink)
    : sink_(std::move(sink)), path_(ForegroundEventsMissing() ? ForegroundPath::Fallback : ForegroundPath::Event) {
    active = this;
}

ForegroundWatcher::~ForegroundWatcher() {
    Watch(false);
    if (window_ != nullptr) DestroyWindow(window_);
    if (active == this) active = nullptr;
}

void ForegroundWatcher::Watch(bool on) {
    if (on == watching_) return;
    watching_ = on;
    if (!on) {
        if (hook_ != nullptr) UnhookWinEvent(hook_);
        hook_ = nullptr;
        if (look_ != nullptr) look_->stop = true;  // the thread ends at its next wake, posting nothing more
        look_ = nullptr;
        last_ = nullptr;
        return;
    }
    if (path_ == ForegroundPath::Event) {
        hook_ = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, &ForegroundWatcher::OnWinEvent,
                                0, 0, WINEVENT_OUTOFCONTEXT);
    } else {
        if (window_ == nullptr) {
            WNDCLASSW cls{};
            cls.lpfnWndProc = &ForegroundWatcher::WindowProc;
            cls.hInstance = GetModuleHandleW(nullptr);
            cls.lpszClassName = kWindowClass;
            RegisterClassW(&cls);  // fails harmlessly when registered already
            window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, cls.hInstance,
                                      nullptr);
        }
        if (window_ != nullptr) {
            look_ = std::make_shared<LookState>();
            look_->window = window_;
            std::thread(&ForegroundWatcher::Looking, look_).detach();
        }
    }
    Seen(GetForegroundWindow());  // the program in front when watching starts counts too
}

// The look thread: four looks a second (one once settled), a message only when the window in front is another.
void ForegroundWatcher::Looking(std::shared_ptr<LookState> state) {
    HWND seen = GetForegroundWindow();
    ULONGLONG changed = GetTickCount64();
    for (;;) {
        const bool settled = GetTickCount64() - changed >= kForegroundSettleMs;
        Sleep(settled ? kForegroundSettledLookMs : kForegroundLookMs);
        if (state->stop) return;
        HWND front = GetForegroundWindow();
        if (front == seen) continue;
        seen = front;
        changed = GetTickCount64();
        if (state->stop) return;
        PostMessageW(state->window, FrontChangedMessage(), 0, 0);
    }
}

LRESULT CALLBACK ForegroundWatcher::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == FrontChangedMessage()) {
        if (active != nullptr) active->LookNow();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void CALLBACK ForegroundWatcher::OnWinEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG objectId, LONG, DWORD, DWORD) {
    if (event != EVENT_SYSTEM_FOREGROUND || objectId != OBJID_WINDOW || active == nullptr || !active->watching_) return;
    active->Seen(window);
}

void ForegroundWatcher::LookNow() {
    if (!watching_ || path_ != ForegroundPath::Fallback) return;
    HWND front = GetForegroundWindow();
    if (front != last_) Seen(front);
}

void ForegroundWatcher::Seen(HWND window) {
    last_ = window;
    std::u16string path;
    const FrontKind kind = Classify(window, &path);
    sink_(kind, path);
}

FrontKind ForegroundWatcher::Classify(HWND window, std::u16string* imagePath) {
    imagePath->clear();
    if (IsShellWindow(window)) return FrontKind::Shell;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == GetCurrentProcessId()) return FrontKind::Own;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) return FrontKind::Shell;  // a program we cannot name decides nothing
    std::array<wchar_t, 32768> buf{};
    DWORD size = static_cast<DWORD>(buf.size());
    const BOOL ok = QueryFullProcessImageNameW(process, 0, buf.data(), &size);
    CloseHandle(process);
    if (!ok || size == 0) return FrontKind::Shell;
    imagePath->assign(buf.data(), buf.data() + size);
    return FrontKind::Program;
}

}  // namespace kv
