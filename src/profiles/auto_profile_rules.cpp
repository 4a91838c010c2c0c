/*
 * Matches the path of the program in front against the automatic-profile rules. Letter case is
 * folded one character at a time, and either slash counts as the same separator. IsFullPathRule
 * and FileNameOf sort rules into full-path and file-name ones, and ChooseProfile checks both kinds
 * in list order before falling back to the default.
 */
#include "profiles/auto_profile_rules.h"

namespace kv {

namespace {

// Simple case folding: what Windows treats as one file name in the common alphabets.
char16_t Fold(char16_t c) {
    // Each upper-case range maps down by a fixed offset, so 'G' + 32 gives 'g'. A character
    // outside every range comes back unchanged.
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
    if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) return static_cast<char16_t>(c + 32);
    if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return static_cast<char16_t>(c + 32);
    if (c >= 0x0410 && c <= 0x042F) return static_cast<char16_t>(c + 32);
    if (c >= 0x0400 && c <= 0x040F) return static_cast<char16_t>(c + 80);
    if (c >= 0x0100 && c <= 0x017F && c != 0x0130 && c != 0x0131 && c != 0x0138 && c != 0x0149 && c != 0x017F) {
        // Latin Extended-A pairs: even/odd, with the block 0x0139..0x0148 and 0x0179..0x017E shifted by one.
        const bool shifted = (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
        // Traced: 0x0100 is even and not shifted, so it is upper and folds to 0x0101. 0x0139 is
        // odd and shifted, so it folds to 0x013A.
        const bool upper = shifted ? (c % 2 == 1) : (c % 2 == 0);
        return upper ? static_cast<char16_t>(c + 1) : c;
    }
    return c;
}

bool Separator(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

bool IsFullPathRule(std::u16string_view program) {
    for (char16_t c : program)
        if (Separator(c) || c == u':') return true;
    return false;
}

std::u16string_view FileNameOf(std::u16string_view path) {
    // Scans back from the end. "C:game.exe" gives "game.exe", a path with no separator comes back
    // whole, and a trailing separator gives an empty name.
    for (std::size_t i = path.size(); i > 0; --i)
        if (Separator(path[i - 1]) || path[i - 1] == u':') return path.substr(i);
    return path;
}

bool SameProgramText(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (Separator(x) && Separator(y)) continue;  // "C:/a" and "C:\a" name the same file
        if (Fold(x) != Fold(y)) return false;
    }
    return true;
}

AutoChoice ChooseProfile(const AutoProfileSettings& settings, std::u16string_view imagePath) {
    const std::u16string_view name = FileNameOf(imagePath);
    const AutoProfileRule* byName = nullptr;
    for (const AutoProfileRule& rule : settings.rules) {
        // A matching full-path rule returns at once, wherever it stands in the list. Only the
        // first matching name rule is remembered, so it loses to a full-path rule that comes
        // later.
        if (IsFullPathRule(rule.program)) {
            if (SameProgramText(rule.program, imagePath))
                return {rule.profile, AutoReason::Rule, std::u16string(FileNameOf(rule.program))};
        } else if (byName == nullptr && SameProgramText(rule.program, name)) {
            byName = &rule;
        }
    }
    if (byName != nullptr) return {byName->profile, AutoReason::Rule, byName->program};
    // Any other value, kAutoStay included, keeps the keyboard on its profile.
    if (settings.defaultProfile >= 0 && settings.defaultProfile <= 2)
        return {settings.defaultProfile, AutoReason::Default, std::u16string(name)};
    return {kAutoStay, AutoReason::Kept, std::u16string(name)};
}

std::optional<std::size_t> FindRule(const AutoProfileSettings& settings, std::u16string_view program) {
    for (std::size_t i = 0; i < settings.rules.size(); ++i)
        if (SameProgramText(settings.rules[i].program, program)) return i;
    return std::nullopt;
}

}  // namespace kv
