// The decisions of automatic profiles, apart from the window and the system: fed with the programs that come
// to the front (and when), the settings, the switches made by hand and what the window is busy with, it says
// when to look again and which profile to switch to, and why the profile in use is the one it is.
// A program decides only once it has stayed in front for kAutoDwellMs; the program's own windows and the
// desktop or taskbar are not programs in front. A switch by hand holds while the same program stays in front.
// Used on the main window's thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "profiles/auto_profile_rules.h"

namespace kv {

inline constexpr uint64_t kAutoDwellMs = 300;

enum class FrontKind {
    Program,  // another program's window
    Own,      // one of this program's windows
    Shell,    // the desktop or the taskbar
};

// Why a decision that is due waits.
enum class AutoWait {
    None,
    KeyDialog,     // the key assignment dialog is open
    WaitingEdits,  // edits wait to be applied (or a question about them is open)
};

struct AutoSwitch {
    int profile = 0;  // 0..2
    AutoChoice why;
};

class AutoProfileSwitcher {
public:
    void SetSettings(const AutoProfileSettings& settings);
    [[nodiscard]] const AutoProfileSettings& Settings() const { return settings_; }

    // A window came to the front at `nowMs`; `imagePath` is its program's executable (Program only).
    void Foreground(uint64_t nowMs, FrontKind kind, std::u16string_view imagePath);
    // When the window should call Decide again (a timer), or nullopt when nothing is due.
    [[nodiscard]] std::optional<uint64_t> DueAt() const;
    // Decides when the program in front has been there long enough. `keyboardProfile` is the profile the
    // keyboard uses now (or -1 when unknown): a switch is returned only when it differs. While `wait` is not
    // None nothing is decided; call again once the reason is gone.
    [[nodiscard]] std::optional<AutoSwitch> Decide(uint64_t nowMs, AutoWait wait, int keyboardProfile);
    // The window switched (or confirmed) the profile: by hand, or as Decide asked.
    void SwitchedByHand();
    void Switched(const AutoSwitch& done);
    // A decision returned by Decide could not be made now (the keyboard refused): tried again at the next change.
    void SwitchFailed();

    // Why the profile in use is the one it is, and what a due decision waits for.
    [[nodiscard]] const AutoChoice& Why() const { return why_; }
    [[nodiscard]] AutoWait Waiting() const { return waiting_; }
    // The program a waiting decision is for (its file name).
    [[nodiscard]] std::u16string_view WaitingFor() const;

private:
    AutoProfileSettings settings_;
    bool front_ = false;          // a program (not ours, not the shell) is in front
    std::u16string frontPath_;
    uint64_t frontSince_ = 0;
    bool pending_ = false;        // front_'s decision is still to be made
    bool decided_ = false;        // decidedPath_ has had its decision (or a hand switch holds for it)
    std::u16string decidedPath_;
    AutoWait waiting_ = AutoWait::None;
    AutoChoice why_{kAutoStay, AutoReason::Hand, {}};
};

}  // namespace kv
