// Main window's thread only: the watcher's events and the thread timer below arrive through its messages.
#include "profiles/auto_profiles_win.h"

#include "profiles/profile_window_win.h"
#include "skin/user_dialogs_win.h"

namespace kv {

namespace {

AutoProfiles* program = nullptr;

uint64_t Now() { return GetTickCount64(); }

}  // namespace

AutoProfiles* ProgramAutoProfiles() { return program; }

AutoProfiles::AutoProfiles(AutoProfilesHost& host, SettingsStore& store, std::filesystem::path file)
    : host_(host),
      store_(store, std::move(file)),
      watcher_([this](FrontKind kind, const std::u16string& path) { FrontChanged(kind, path); }) {
    program = this;
}

AutoProfiles::~AutoProfiles() {
    if (timer_ != 0) KillTimer(nullptr, timer_);
    if (program == this) program = nullptr;
}

void AutoProfiles::Load() {
    if (store_.Load() == AutoStoreState::Damaged) {
        const std::wstring text = Text("AUTO_FILE_DAMAGED");
        host_.Notice(std::u16string(text.begin(), text.end()));
    }
    SettingsChanged();
}

void AutoProfiles::SettingsChanged() {
    const AutoProfileSettings& s = store_.Settings();
    switcher_.SetSettings(s);
    // Watching costs nothing while automatic profiles are off or have nothing to go by.
    watcher_.Watch(s.enabled && !s.rules.empty());
    Arm();
    host_.ProfileReasonChanged();
}

std::wstring AutoProfiles::ProfileDisplayName(int profile) { return OnBoardProfileName(profile); }

void AutoProfiles::FrontChanged(FrontKind kind, const std::u16string& imagePath) {
    const AutoWait before = switcher_.Waiting();
    switcher_.Foreground(Now(), kind, imagePath);
    if (before != switcher_.Waiting()) host_.ProfileReasonChanged();
    Arm();
}

void AutoProfiles::SwitchedByHand() {
    switcher_.SwitchedByHand();
    Arm();
    host_.ProfileReasonChanged();
}

void AutoProfiles::LookAgain() {
    if (switcher_.Waiting() != AutoWait::None) Due();
}

// One thread timer: at the moment a decision is due, or every 250 ms while a switch waits for its reason to go.
void AutoProfiles::Arm() {
    if (timer_ != 0) KillTimer(nullptr, timer_);
    timer_ = 0;
    UINT delay;
    if (switcher_.Waiting() != AutoWait::None) {
        delay = kForegroundLookMs;
    } else if (const auto due = switcher_.DueAt()) {
        const uint64_t now = Now();
        delay = *due > now ? static_cast<UINT>(*due - now) : USER_TIMER_MINIMUM;
    } else {
        return;
    }
    timer_ = SetTimer(nullptr, 0, delay, &AutoProfiles::OnTimer);
}

void CALLBACK AutoProfiles::OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    if (program == nullptr || program->timer_ != id) {
        KillTimer(nullptr, id);
        return;
    }
    program->Due();
}

void AutoProfiles::Due() {
    watcher_.LookNow();  // without the system's events, the program seen last may have left meanwhile
    const AutoWait before = switcher_.Waiting();
    const auto decision = switcher_.Decide(Now(), host_.SwitchMustWait(), host_.KeyboardProfileNow());
    if (decision) {
        if (host_.SwitchProfileAutomatically(decision->profile)) switcher_.Switched(*decision);
        else switcher_.SwitchFailed();
    }
    Arm();
    if (decision || before != switcher_.Waiting() || switcher_.Waiting() == AutoWait::None) host_.ProfileReasonChanged();
}

}  // namespace kv
