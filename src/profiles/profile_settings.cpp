/*
 * Reads and writes single values of the per-profile settings files through a SettingsStore, and
 * formats colours and key entries as comma-separated decimal text. Parsing goes through ScanInts,
 * which fills a fixed array of preset defaults and stops at the first part that is not a number,
 * so a partial or malformed entry keeps the defaults for its tail. Writers check profile (0..2),
 * set (0..kColorSetCount-1) and key ranges and do nothing outside them, while readers take the
 * numbers as given into file and section names. EnsureUserFolder and CopyTemplate seed and reset
 * the files from the template.
 */
#include "profiles/profile_settings.h"

#include <array>
#include <cstdio>
#include <system_error>
#include <vector>

#include "profiles/profile_file.h"

namespace kv {

namespace {

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }
std::u16string Number(long long v) { return Ascii(std::to_string(v)); }
// Colour set 3 lives in section "Mode3".
std::u16string SetSection(int set) { return u"Mode" + Number(set); }

// Reads up to `count` comma-separated decimal integers the way "%d,%d,..." scanning does: it stops at the
// first part that is not a number and leaves the remaining values as they were.
template <std::size_t N>
void ScanInts(std::u16string_view text, std::array<long long, N>& out) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < N; ++i) {
        while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
        bool negative = false;
        // One sign is accepted before the digits; "-" makes the value negative and "+" is just
        // skipped.
        if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
        const std::size_t digits = at;
        long long v = 0;
        while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
            // Digits past the cap are consumed but no longer added, so the value cannot overflow;
            // "9999999999" reads as 999999999.
            if (v < 100000000) v = v * 10 + (text[at] - u'0');
            ++at;
        }
        // No digits here ends the scan, leaving this and every later entry at its preset value;
        // "12,x,7" into {0,0,0} gives {12,0,0}.
        if (at == digits) return;
        out[i] = negative ? -v : v;
        if (i + 1 < N) {
            // The comma must follow the digits directly, since blanks are skipped only before a
            // number; "1 ,2" stops after 1.
            if (at >= text.size() || text[at] != u',') return;
            ++at;
        }
    }
}

// Clamps to a byte: -5 gives 0, 300 gives 255.
unsigned Component(long long v) { return v < 0 ? 0u : v > 255 ? 255u : static_cast<unsigned>(v); }

bool ValidProfile(int p) { return p >= 0 && p <= 2; }
bool ValidSet(int s) { return s >= 0 && s < kColorSetCount; }

}  // namespace

std::u16string FormatColor(uint32_t c) {
    // Writes red, green, blue from the low byte up, so MakeColor(10,20,30) formats as "10,20,30".
    return Number(c & 0xFF) + u"," + Number((c >> 8) & 0xFF) + u"," + Number((c >> 16) & 0xFF);
}

uint32_t ParseColor(std::u16string_view text) {
    std::array<long long, 3> v{0, 0, 0};
    ScanInts(text, v);
    return MakeColor(Component(v[0]), Component(v[1]), Component(v[2]));
}

std::filesystem::path ProfileSettingsPath(const std::filesystem::path& userFolder, int profile) {
    // Profile 1 gives "UserDengColor_1.userd"; the number is not range-checked here.
    return userFolder / ("UserDengColor_" + std::to_string(profile) + ".userd");
}

std::filesystem::path SettingsTemplatePath(const std::filesystem::path& programFolder) {
    return programFolder / "Skins" / "UserDengColor_3.userd";
}

bool CopyTemplate(const std::filesystem::path& templatePath, const std::filesystem::path& target) {
    std::vector<uint8_t> bytes;
    // A missing template must not empty the user's colour sets.
    if (!ReadWholeFile(templatePath, bytes)) return false;
    return WriteFileReplacing(target, bytes);
}

UserFolderState EnsureUserFolder(const std::filesystem::path& userFolder, const std::filesystem::path& templatePath) {
    // An empty path is treated as unknown rather than as the current folder, so nothing is
    // created.
    if (userFolder.empty()) return UserFolderState::Unknown;
    std::error_code ec;
    const bool exists = std::filesystem::exists(userFolder, ec);
    if (ec) return UserFolderState::Unknown;  // cannot tell: the user's files may be there
    if (exists) return UserFolderState::Existed;
    std::filesystem::create_directories(userFolder, ec);
    if (ec) return UserFolderState::Unknown;
    std::vector<uint8_t> bytes;
    (void)ReadWholeFile(templatePath, bytes);  // a missing template gives empty copies in the new folder
    // Each write's result is ignored, so the folder reports Seeded even when a copy failed.
    for (int p = 0; p < 3; ++p) (void)WriteNewFile(ProfileSettingsPath(userFolder, p), bytes);
    return UserFolderState::Seeded;
}

int ProfileSettings::ReadSelectedSet(int profile) {
    std::array<long long, 1> v{0};
    ScanInts(store_.Read(PathOf(profile), u"PRESENTMODE", u"mode", u"0"), v);
    // The parsed set must be 0..9 and fit an int; anything else, including an unparsable entry,
    // reads as set 0.
    return ValidSet(static_cast<int>(v[0])) && v[0] == static_cast<int>(v[0]) ? static_cast<int>(v[0]) : 0;
}

void ProfileSettings::WriteSelectedSet(int profile, int set) {
    if (!ValidProfile(profile) || !ValidSet(set)) return;
    (void)store_.Write(PathOf(profile), u"PRESENTMODE", u"mode", Number(set));
}

std::u16string ProfileSettings::ReadSetName(int profile, int set) {
    // A missing name reads as the text "0", not as empty.
    return store_.Read(PathOf(profile), u"MODENAME", Number(set), u"0");
}

void ProfileSettings::WriteSetName(int profile, int set, std::u16string_view name) {
    if (!ValidProfile(profile) || !ValidSet(set)) return;
    (void)store_.Write(PathOf(profile), u"MODENAME", Number(set), name);
}

KeyColor ParseKeyColor(std::u16string_view text) {
    // Defaults are red following the base colour; "0,255" yields green 255, blue 0 and followsBase
    // 1.
    std::array<long long, 4> v{255, 0, 0, 1};
    ScanInts(text, v);
    KeyColor k;
    k.color = MakeColor(Component(v[0]), Component(v[1]), Component(v[2]));
    // Any nonzero flag, such as 2 or -1, is stored as 1.
    k.followsBase = v[3] != 0 ? 1 : 0;
    return k;
}

// Red following the base formats as "255,0,0,1", the same text ReadKeyColor uses as its default.
std::u16string FormatKeyColor(const KeyColor& value) { return FormatColor(value.color) + u"," + Number(value.followsBase); }

std::u16string SetSectionName(int set) { return SetSection(set); }

KeyColor ProfileSettings::ReadKeyColor(int profile, int set, int key) {
    return ParseKeyColor(store_.Read(PathOf(profile), SetSection(set), Number(key), u"255,0,0,1"));
}

void ProfileSettings::WriteKeyColor(int profile, int set, int key, const KeyColor& value) {
    if (!ValidProfile(profile) || !ValidSet(set) || key < 0 || key >= kSettingsKeyCount) return;
    (void)store_.Write(PathOf(profile), SetSection(set), Number(key), FormatKeyColor(value));
}

SetOptions ProfileSettings::ReadSetOptions(int profile, int set) {
    SetOptions o;
    std::array<long long, 1> tool{0};
    ScanInts(store_.Read(PathOf(profile), SetSection(set), u"tool", u"0"), tool);
    // Any nonzero tool value is taken as 1.
    o.tool = tool[0] != 0 ? 1 : 0;
    // "jcolor" holds the base colour and "color" the paint colour; a missing one reads as black.
    o.baseColor = ParseColor(store_.Read(PathOf(profile), SetSection(set), u"jcolor", u"0,0,0"));
    o.paintColor = ParseColor(store_.Read(PathOf(profile), SetSection(set), u"color", u"0,0,0"));
    return o;
}

void ProfileSettings::WriteSetOptions(int profile, int set, const SetOptions& o) {
    if (!ValidProfile(profile) || !ValidSet(set)) return;
    const std::filesystem::path file = PathOf(profile);
    (void)store_.Write(file, SetSection(set), u"tool", Number(o.tool));
    (void)store_.Write(file, SetSection(set), u"jcolor", FormatColor(o.baseColor));
    (void)store_.Write(file, SetSection(set), u"color", FormatColor(o.paintColor));
}

bool ProfileSettings::ResetProfileFile(int profile, const std::filesystem::path& templatePath) {
    if (!ValidProfile(profile)) return false;
    return CopyTemplate(templatePath, PathOf(profile));
}

}  // namespace kv
