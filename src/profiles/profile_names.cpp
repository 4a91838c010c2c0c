/*
 * Maps the keyboard's three profiles to language keys and stored names, and builds the "why" line
 * shown for the active profile. Names go through the given SettingsStore into each profile's
 * settings file and are trimmed of spaces and tabs both when read and when written, so a name of
 * only blanks reads back as the fallback. FillIn substitutes only the first "%s", and
 * DescribeActiveProfile uses it for each reason and wait text.
 */
#include "profiles/profile_names.h"

#include "profiles/profile_settings.h"

namespace kv {

namespace {

// Only spaces and tabs count as blanks; line breaks and other whitespace stay part of the name.
std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

const char* ProfileNameKey(int profile) {
    switch (profile) {
        case 1: return "PROFILE_NAME_2";
        case 2: return "PROFILE_NAME_3";
        // Profile 0 and any number outside 1..2 share the first key, so -1 or 5 also give
        // "PROFILE_NAME_1".
        default: return "PROFILE_NAME_1";
    }
}

std::u16string ProfileName(SettingsStore& store, const std::filesystem::path& userFolder, int profile,
                           std::u16string_view fallback) {
    const std::u16string stored = store.Read(ProfileSettingsPath(userFolder, profile), u"PROFILE", u"Name", u"");
    const std::u16string_view name = Trim(stored);
    return name.empty() ? std::u16string(fallback) : std::u16string(name);
}

bool WriteProfileName(SettingsStore& store, const std::filesystem::path& userFolder, int profile,
                      std::u16string_view name) {
    // Storing the trimmed text turns "  " into an empty entry, which ProfileName then reads as the
    // fallback.
    return store.Write(ProfileSettingsPath(userFolder, profile), u"PROFILE", u"Name", Trim(name));
}

std::u16string FillIn(std::u16string_view text, std::u16string_view value) {
    std::u16string out(text);
    const std::size_t at = out.find(u"%s");
    // A text without "%s" comes back unchanged with value dropped; a second "%s" stays literal.
    if (at != std::u16string::npos) out.replace(at, 2, value);
    return out;
}

std::u16string DescribeActiveProfile(std::u16string_view name, const AutoChoice& why, AutoWait wait,
                                     std::u16string_view waitingFor, const WhyTexts& texts) {
    std::u16string out(name);
    out += u": ";
    switch (why.reason) {
        case AutoReason::Hand: out += texts.hand; break;
        case AutoReason::Rule: out += FillIn(texts.rule, why.program); break;
        case AutoReason::Default: out += FillIn(texts.byDefault, why.program); break;
        case AutoReason::Kept: out += FillIn(texts.kept, why.program); break;
    }
    if (wait != AutoWait::None) {
        out += u"\n";
        out += FillIn(wait == AutoWait::KeyDialog ? texts.waitKeyDialog : texts.waitEdits, waitingFor);
    }
    return out;
}

}  // namespace kv
