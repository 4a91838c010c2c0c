/*
 * Loads and saves the automatic-profile settings through SettingsStore, keeping an in-memory copy
 * and a state. Load resets the copy, checks the file, then hands the raw values to
 * ParseAutoProfiles, and any failure marks the file Damaged. Each setter updates the copy first.
 * While the file is Damaged, switch and default changes stay in memory, but a rule change makes
 * WriteAll delete the file and write it anew. EnsureUnicodeFile runs before every write so that a
 * new file starts out as UTF-16LE.
 */
#include "profiles/auto_profile_store.h"

#include <fstream>
#include <system_error>

namespace kv {

namespace {

constexpr char16_t kSettings[] = u"Settings";
constexpr char16_t kRules[] = u"Rules";
constexpr char16_t kMissing[] = u"\x1F";  // a value no one writes: tells a missing key from an empty one

// Gives a single character, so n must be 0..9. Callers pass profile + 1, so a kAutoStay default
// gives 0 and is written as "0".
std::u16string Number(int n) { return std::u16string(1, static_cast<char16_t>(u'0' + n)); }

// "1".."3" -> 0..2; anything else -> nullopt.
std::optional<int> ProfileDigit(std::u16string_view v) {
    if (v.size() == 1 && v[0] >= u'1' && v[0] <= u'3') return v[0] - u'1';
    return std::nullopt;
}

}  // namespace

std::optional<AutoProfileSettings> ParseAutoProfiles(std::u16string_view enabled, std::u16string_view defaultProfile,
                                                     const std::vector<std::u16string>& ruleLines) {
    AutoProfileSettings s;
    // Only an exact "0" or "1" passes. A missing Enabled key reads back as kMissing and fails
    // here, which marks the file damaged.
    if (enabled != u"0" && enabled != u"1") return std::nullopt;
    s.enabled = enabled == u"1";
    if (defaultProfile == u"0") s.defaultProfile = kAutoStay;
    else if (const auto p = ProfileDigit(defaultProfile)) s.defaultProfile = *p;
    else return std::nullopt;
    for (const std::u16string& line : ruleLines) {
        // The last '=' splits the line, so a program text may itself hold '='. "game.exe=2" gives
        // profile 1, while "=2" or "game.exe=4" rejects the whole file.
        const std::size_t eq = line.rfind(u'=');
        if (eq == std::u16string::npos || eq == 0) return std::nullopt;
        const auto profile = ProfileDigit(std::u16string_view(line).substr(eq + 1));
        if (!profile) return std::nullopt;
        s.rules.push_back({line.substr(0, eq), *profile});
    }
    return s;
}

AutoStoreState AutoProfileStore::Load() {
    // Reset first, so every failing path below leaves automatic profiles off with no rules.
    settings_ = AutoProfileSettings{};
    std::error_code ec;
    const bool exists = std::filesystem::exists(file_, ec);
    if (ec) {
        state_ = AutoStoreState::Damaged;
        return state_;
    }
    if (!exists) {
        state_ = AutoStoreState::Missing;
        return state_;
    }
    if (!std::ifstream(file_, std::ios::binary)) {  // there, but not readable (rights, a folder by that name)
        state_ = AutoStoreState::Damaged;
        return state_;
    }
    const std::u16string enabled = store_.Read(file_, kSettings, u"Enabled", kMissing);
    // A missing Default key falls back to "0", which means staying on the current profile.
    const std::u16string def = store_.Read(file_, kSettings, u"Default", u"0");
    const auto parsed = ParseAutoProfiles(enabled, def, store_.ReadSection(file_, kRules));
    if (!parsed) {
        state_ = AutoStoreState::Damaged;
        return state_;
    }
    settings_ = *parsed;
    state_ = AutoStoreState::Loaded;
    return state_;
}

bool AutoProfileStore::SetEnabled(bool enabled) {
    settings_.enabled = enabled;
    // Returns true without writing, so the damaged file stays untouched until a rule changes.
    if (state_ == AutoStoreState::Damaged) return true;
    if (!EnsureUnicodeFile()) return false;
    state_ = AutoStoreState::Loaded;
    return store_.Write(file_, kSettings, u"Enabled", enabled ? u"1" : u"0");
}

bool AutoProfileStore::SetDefault(int profile) {
    settings_.defaultProfile = profile >= 0 && profile <= 2 ? profile : kAutoStay;
    if (state_ == AutoStoreState::Damaged) return true;
    if (!EnsureUnicodeFile()) return false;
    state_ = AutoStoreState::Loaded;
    return store_.Write(file_, kSettings, u"Default", Number(settings_.defaultProfile + 1));
}

bool AutoProfileStore::SetRule(std::u16string_view program, int profile) {
    if (program.empty() || profile < 0 || profile > 2) return false;
    // A case-blind match changes only the profile; the stored program text keeps its first
    // spelling.
    if (const auto at = FindRule(settings_, program)) settings_.rules[*at].profile = profile;
    else settings_.rules.push_back({std::u16string(program), profile});
    return WriteAll();
}

bool AutoProfileStore::RemoveRule(std::u16string_view program) {
    const auto at = FindRule(settings_, program);
    // No matching rule leaves nothing to write, and that counts as success.
    if (!at) return true;
    settings_.rules.erase(settings_.rules.begin() + static_cast<std::ptrdiff_t>(*at));
    return WriteAll();
}

bool AutoProfileStore::WriteAll() {
    if (state_ == AutoStoreState::Damaged) {
        std::error_code ec;
        std::filesystem::remove(file_, ec);  // replaced whole, not mended line by line
    }
    if (!EnsureUnicodeFile()) return false;
    std::vector<std::u16string> lines;
    for (const AutoProfileRule& rule : settings_.rules) lines.push_back(rule.program + u"=" + Number(rule.profile + 1));
    // The writes stop at the first failure. The state turns Loaded only when all three succeed.
    const bool ok = store_.Write(file_, kSettings, u"Enabled", settings_.enabled ? u"1" : u"0") &&
                    store_.Write(file_, kSettings, u"Default", Number(settings_.defaultProfile + 1)) &&
                    store_.WriteSection(file_, kRules, lines);
    if (ok) state_ = AutoStoreState::Loaded;
    return ok;
}

// The private-profile functions keep a new file in the 8-bit code page; a program name in any script needs the
// file to start out as UTF-16LE.
bool AutoProfileStore::EnsureUnicodeFile() {
    std::error_code ec;
    // An existing file is left as it is, whatever its encoding. Only a new file gets the UTF-16LE
    // byte-order mark.
    if (std::filesystem::exists(file_, ec)) return true;
    std::ofstream out(file_, std::ios::binary);
    out.write("\xFF\xFE", 2);
    return static_cast<bool>(out);
}

}  // namespace kv
