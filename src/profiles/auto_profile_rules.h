// Automatic profiles: which on-board profile a program in front asks for. A rule names a program by its
// executable's file name ("game.exe", any case) or, when the user picked "this exact file", by its full path;
// a full-path rule is the more exact and wins over a name rule for the same program.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

inline constexpr int kAutoStay = -1;  // no rule matched and the default is to stay on the current profile

struct AutoProfileRule {
    std::u16string program;  // file name, or full path when it holds a folder separator
    int profile = 0;         // 0..2
};

struct AutoProfileSettings {
    bool enabled = false;
    int defaultProfile = kAutoStay;  // kAutoStay, or 0..2 for a program no rule names
    std::vector<AutoProfileRule> rules;
};

enum class AutoReason {
    Hand,     // chosen by hand (or the program's start: the keyboard's own profile)
    Rule,     // a rule's program is in front
    Default,  // the program in front has no rule: the default profile
    Kept,     // the program in front has no rule and the default is to stay
};

struct AutoChoice {
    int profile = kAutoStay;  // kAutoStay: the keyboard stays on its profile
    AutoReason reason = AutoReason::Kept;
    std::u16string program;   // the rule's program (Rule), else the file name of the program in front
};

// True when the rule names a full path rather than a file name.
[[nodiscard]] bool IsFullPathRule(std::u16string_view program);
// The last part of a path ("C:\Games\Game.exe" -> "Game.exe").
[[nodiscard]] std::u16string_view FileNameOf(std::u16string_view path);
// Equal without regard to case (Latin, Greek and Cyrillic letters).
[[nodiscard]] bool SameProgramText(std::u16string_view a, std::u16string_view b);

// What the program at `imagePath` (its executable's full path) asks for under the settings' rules and default.
[[nodiscard]] AutoChoice ChooseProfile(const AutoProfileSettings& settings, std::u16string_view imagePath);

// The index of the rule for exactly this program text (same case-blind comparison), or nullopt.
[[nodiscard]] std::optional<std::size_t> FindRule(const AutoProfileSettings& settings, std::u16string_view program);

}  // namespace kv
