#include "profiles/auto_profile_switcher.h"

namespace kv {

void AutoProfileSwitcher::SetSettings(const AutoProfileSettings& settings) {
    settings_ = settings;
    // The program in front is judged again under the new rules, at once.
    decided_ = false;
    if (front_) {
        pending_ = true;
        frontSince_ = 0;
    }
    if (!settings_.enabled) waiting_ = AutoWait::None;
}

void AutoProfileSwitcher::Foreground(uint64_t nowMs, FrontKind kind, std::u16string_view imagePath) {
    if (kind != FrontKind::Program) {
        // Our window or the desktop: no program is in front, so nothing is due; the program that decided last
        // keeps its profile, and coming back to it changes nothing.
        front_ = false;
        pending_ = false;
        waiting_ = AutoWait::None;
        return;
    }
    if (front_ && SameProgramText(frontPath_, imagePath)) return;  // another window of the same program
    front_ = true;
    frontPath_ = std::u16string(imagePath);
    frontSince_ = nowMs;
    pending_ = !(decided_ && SameProgramText(decidedPath_, imagePath));
    waiting_ = AutoWait::None;
}

std::optional<uint64_t> AutoProfileSwitcher::DueAt() const {
    if (!pending_ || !settings_.enabled || waiting_ != AutoWait::None) return std::nullopt;
    return frontSince_ + kAutoDwellMs;
}

std::optional<AutoSwitch> AutoProfileSwitcher::Decide(uint64_t nowMs, AutoWait wait, int keyboardProfile) {
    if (!pending_ || !settings_.enabled || nowMs < frontSince_ + kAutoDwellMs) return std::nullopt;
    const AutoChoice choice = ChooseProfile(settings_, frontPath_);
    const bool change = choice.profile != kAutoStay && choice.profile != keyboardProfile;
    if (change && wait != AutoWait::None) {
        waiting_ = wait;
        return std::nullopt;
    }
    waiting_ = AutoWait::None;
    pending_ = false;
    decided_ = true;
    decidedPath_ = frontPath_;
    if (!change) {
        // Nothing to write: the profile in use stays, now for this reason (a stay keeps a hand choice as it was).
        if (choice.profile != kAutoStay) why_ = choice;
        else if (why_.reason != AutoReason::Hand) why_ = choice;
        return std::nullopt;
    }
    return AutoSwitch{choice.profile, choice};
}

void AutoProfileSwitcher::SwitchedByHand() {
    // Held until another program comes to the front: the one in front now, or the one that was in front
    // before our window or the tray was used to switch.
    pending_ = false;
    decided_ = !frontPath_.empty();
    decidedPath_ = frontPath_;
    waiting_ = AutoWait::None;
    why_ = AutoChoice{kAutoStay, AutoReason::Hand, {}};
}

void AutoProfileSwitcher::Switched(const AutoSwitch& done) { why_ = done.why; }

void AutoProfileSwitcher::SwitchFailed() { decided_ = false; }

std::u16string_view AutoProfileSwitcher::WaitingFor() const {
    return waiting_ == AutoWait::None ? std::u16string_view() : FileNameOf(frontPath_);
}

}  // namespace kv
