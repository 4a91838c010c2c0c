// The main window's Apply: the working data written out to the file and the keyboard, on a thread of its
// own while this thread pumps the window's messages (one write at a time: main_window_writes_win.cpp).
// Runs on the main window's thread but for the work handed to the writing thread; the working data is
// taken under its own lock.
#include "ui/main_dialog_win.h"

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <functional>
#include <mutex>
#include <thread>

#include "device/checked_data_link.h"
#include "profiles/profile_transfer.h"
#include "profiles/profile_window_win.h"
#include "profiles/auto_profiles_win.h"
#include "ui/device_link_win.h"
#include "ui/main_window_controls_win.h"
#include "ui/keyboard_write_gate_win.h"
#include "ui/progress_thread_win.h"
#include "ui/ui_text_win.h"
#include "skin/skin_message_box_win.h"

namespace kv {

using namespace main_window;

void CKelvaneDlg::SetDirty(bool dirty) {
    const bool settled = dirty_ && !dirty && !exiting_;
    if (settled) EditsSettled();  // applied or dropped; the exit keeps them itself
    dirty_ = dirty;
    if (settled && autoProfiles_) autoProfiles_->LookAgain();
    if (m_hWnd != nullptr) EnableWindow(GetDlgItem(m_hWnd, IDC_APPLY), dirty ? TRUE : FALSE);
}

bool CKelvaneDlg::ApplyNow() {
    if (!StartWriting()) return false;  // one write at a time
    ProgressThread progress;
    const bool withIndicator = progress.Start(m_hWnd, GetDlgItem(m_hWnd, IDC_BUSY_INDICATOR));
    Sleep(100);
    if (withIndicator) progress.Show();
    bool written = true;
    if (dirty_) {
        written = WriteProfileDataToKeyboard();
        if (written) SetDirty(false);
    }
    if (withIndicator) progress.Hide();
    EndWriting();
    return written;
}

bool CKelvaneDlg::WriteProfileDataToKeyboard() {
    if (!ConfirmKeyboardWrite(m_hWnd)) return false;  // data the keyboard never held replaces it only when asked
    const bool saved = SaveProfileFile(WorkingFile(), TheProfileData());
    KeyTableBlock defaults{};
    CopyDefaultKeyTable(defaults.data());
    CheckedDataLink link(ProgramKeyboard());
    const std::size_t capacity = static_cast<std::size_t>(std::max(0, KeyboardMacroCapacity()));
    ProfileWriteOutcome outcome;
    // The reports go out on a thread of their own while this thread keeps pumping the window's messages: the
    // busy animation runs, the window repaints, and a bank switch posted meanwhile is shown. The window takes
    // no input until the write-out has ended.
    RunWhilePumping([&] {
        outcome = CreateSnapshotAndWrite(TheProfileData(), TheProfileDataSnapshot(), link, capacity, defaults,
                                         std::nullopt);
    });
    if (outcome.messageKey != nullptr)
        (void)skin::SkinMessageBox(m_hWnd, UiText(outcome.messageKey), UiText("MAIN_CAPTION"),
                    MB_OK | (outcome.written ? MB_ICONINFORMATION : MB_ICONWARNING));
    return saved && outcome.written && link.AllSucceeded();
}

void CKelvaneDlg::RunWhilePumping(const std::function<void()>& work) {
    const bool wasEnabled = IsWindowEnabled(m_hWnd) != FALSE;
    EnableWindow(m_hWnd, FALSE);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread worker([&work, done] {
        work();
        if (done != nullptr) SetEvent(done);
    });
    while (done != nullptr) {
        const DWORD r = MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT);
        if (r != WAIT_OBJECT_0 + 1) break;  // the thread ended (or the wait failed)
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (done != nullptr) CloseHandle(done);
    worker.join();
    if (wasEnabled) EnableWindow(m_hWnd, TRUE);
}

}  // namespace kv
