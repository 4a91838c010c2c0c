// Which program comes to the front. The system tells: an out-of-context EVENT_SYSTEM_FOREGROUND hook on the
// thread that starts the watcher (its messages carry the events), so nothing runs while nothing changes.
// Where the system is known not to deliver foreground events (Wine: only object-creation events reach such a
// hook), a thread of the watcher's own looks at the foreground window instead, only while watching: four
// times a second for a while after the window in front changed (Alt+Tab back and forth, a game starting),
// once a second once it has settled, since every wake costs the process CPU while the program sits idle.
// It wakes the owning thread (a message to the watcher's message-only window) only on a change: a look costs
// the window's thread nothing. The look thread sleeps between looks (under Wine a plain sleep stays in the
// process, where a wait on an event asks the wine server twice per look).
// Threads: everything but the look runs on the thread that made the watcher. The look thread shares only a
// `LookState` with it (the stop flag and the window to wake); stopping sets the flag and lets the thread end
// on its own at its next wake, so turning the watcher off never waits for a look.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "profiles/auto_profile_switcher.h"

namespace kv {

enum class ForegroundPath {
    Event,     // the system's foreground event
    Fallback,  // a look at the foreground window every kForegroundLookMs (kForegroundSettledLookMs settled)
};

inline constexpr UINT kForegroundLookMs = 250;
inline constexpr UINT kForegroundSettledLookMs = 1000;
inline constexpr UINT kForegroundSettleMs = 10000;  // unchanged this long: settled

class ForegroundWatcher {
public:
    // Called with the kind of window in front and, for another program, its executable's full path.
    using Sink = std::function<void(FrontKind kind, const std::u16string& imagePath)>;

    explicit ForegroundWatcher(Sink sink);
    ~ForegroundWatcher();
    ForegroundWatcher(const ForegroundWatcher&) = delete;
    ForegroundWatcher& operator=(const ForegroundWatcher&) = delete;

    // Watching costs a hook (or the fallback's timer) only while on.
    void Watch(bool on);
    [[nodiscard]] bool Watching() const { return watching_; }
    [[nodiscard]] ForegroundPath Path() const { return path_; }
    // The fallback looks once more now (before a decision: the program seen at the last look may be gone).
    void LookNow();

    // The hook's procedure: what the system calls with a foreground event (tests feed it the same way).
    static void CALLBACK OnWinEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG objectId, LONG childId,
                                    DWORD threadId, DWORD timeMs);

    // The kind of window and, for another program, its executable; the name is read with the limited query
    // right, which an elevated program has on every process of the session.
    [[nodiscard]] static FrontKind Classify(HWND window, std::u16string* imagePath);

private:
    struct LookState {
        std::atomic<bool> stop{false};
        HWND window = nullptr;  // set before the thread starts
    };
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    static void Looking(std::shared_ptr<LookState> state);
    void Seen(HWND window);

    Sink sink_;
    ForegroundPath path_;
    bool watching_ = false;
    HWINEVENTHOOK hook_ = nullptr;
    HWND window_ = nullptr;    // message-only: the look thread's news of a change; lives as long as the watcher
    std::shared_ptr<LookState> look_;  // the running look thread's state, null while not looking
    HWND last_ = nullptr;      // the fallback reports a change only
};

// True where foreground events do not reach an out-of-context hook (Wine).
[[nodiscard]] bool ForegroundEventsMissing();

}  // namespace kv
