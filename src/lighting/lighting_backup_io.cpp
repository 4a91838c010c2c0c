/*
 * Gathers each profile's name, selected set and colour sets from the settings files, and the
 * lighting records from the keyboard, into a LightingBackup, and writes one back. Key entries go
 * through SectionValues and StoredKey, so a backup records what a settings read would find.
 * RestoreSetKeys edits a section's lines in place and writes the section only when something
 * changed. The keyboard reads and the keyboard writes each happen inside one SendBegin ... SendEnd
 * bracket.
 */
#include "lighting/lighting_backup_io.h"

#include <map>

#include "device/commands.h"
#include "lighting/led_numbers.h"
#include "profiles/profile_names.h"

namespace kv {

namespace {

std::u16string KeyName(int key) {
    // Decimal text widened to UTF-16, so 42 gives u"42".
    const std::string s = std::to_string(key);
    return std::u16string(s.begin(), s.end());
}

std::u16string Lower(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

// The section's "key=value" lines split; a key named twice keeps its first value, as a read finds it.
std::map<std::u16string, std::u16string> SectionValues(const std::vector<std::u16string>& lines) {
    std::map<std::u16string, std::u16string> values;
    for (const std::u16string& line : lines) {
        const std::size_t eq = line.find(u'=');
        if (eq == std::u16string::npos) continue;
        // Names are lowered and values kept as written; a line without '=' is skipped.
        values.emplace(Lower(line.substr(0, eq)), line.substr(eq + 1));
    }
    return values;
}

KeyColor StoredKey(const std::map<std::u16string, std::u16string>& values, int key) {
    const auto it = values.find(KeyName(key));
    // A key the section lacks is parsed from the fixed default text, as a read of the file would
    // give.
    return ParseKeyColor(it == values.end() ? std::u16string_view(u"255,0,0,1") : std::u16string_view(it->second));
}

// The colour set's key entries made to read as `keys`: lines whose value already reads so stay as they are,
// others get the entry's text; a key the section lacks is added unless its default already reads so.
bool RestoreSetKeys(SettingsStore& store, const std::filesystem::path& file, int set,
                    const std::array<KeyColor, kSettingsKeyCount>& keys) {
    const std::u16string section = SetSectionName(set);
    std::vector<std::u16string> lines = store.ReadSection(file, section);
    // Taken before any line changes; for a key never seen it can only give the default.
    const auto values = SectionValues(lines);
    bool changed = false;
    std::array<bool, kSettingsKeyCount> seen{};
    for (std::u16string& line : lines) {
        const std::size_t eq = line.find(u'=');
        if (eq == std::u16string::npos) continue;
        const std::u16string name = Lower(line.substr(0, eq));
        for (int k = 0; k < kSettingsKeyCount; ++k) {
            // Only the first line naming a key counts, and a later duplicate is left as it is.
            if (name != KeyName(k) || seen[static_cast<std::size_t>(k)]) continue;
            seen[static_cast<std::size_t>(k)] = true;
            if (ParseKeyColor(std::u16string_view(line).substr(eq + 1)) != keys[static_cast<std::size_t>(k)]) {
                // The text up to '=' is kept, so the key's spelling in the file survives.
                line = line.substr(0, eq + 1) + FormatKeyColor(keys[static_cast<std::size_t>(k)]);
                changed = true;
            }
            break;
        }
    }
    for (int k = 0; k < kSettingsKeyCount; ++k) {
        // A missing key whose default already matches is not added, so an untouched file stays as
        // it was.
        if (seen[static_cast<std::size_t>(k)] || StoredKey(values, k) == keys[static_cast<std::size_t>(k)]) continue;
        lines.push_back(KeyName(k) + u"=" + FormatKeyColor(keys[static_cast<std::size_t>(k)]));
        changed = true;
    }
    // When nothing changed there is no write, and that counts as success.
    return !changed || store.WriteSection(file, section, lines);
}

}  // namespace

LightingBackup ReadSettingsBackup(SettingsStore& store, const std::filesystem::path& userFolder) {
    ProfileSettings settings(store, userFolder);
    LightingBackup backup{};
    for (int p = 0; p < kLightingProfiles; ++p) {
        OnBoardProfileBackup& b = backup[static_cast<std::size_t>(p)];
        b.name = ProfileName(store, userFolder, p, u"");
        b.selectedSet = settings.ReadSelectedSet(p);
        for (int s = 0; s < kColorSetCount; ++s) {
            ColourSetBackup& set = b.sets[static_cast<std::size_t>(s)];
            set.name = settings.ReadSetName(p, s);
            set.options = settings.ReadSetOptions(p, s);
            const auto values = SectionValues(store.ReadSection(settings.PathOf(p), SetSectionName(s)));
            // Every settings key is read for each set, not only for the selected one.
            for (int k = 0; k < kSettingsKeyCount; ++k) set.keys[static_cast<std::size_t>(k)] = StoredKey(values, k);
        }
        // The page the program sends for the selected set: its stored keys, every other slot off.
        const ColourSetBackup& selected = b.sets[static_cast<std::size_t>(b.selectedSet)];
        for (int i = 0; i < kStoredLedCount; ++i) {
            const auto led = static_cast<std::size_t>(StoredLed(i));
            // Slots that StoredLed does not list stay 0 from the value-initialised backup.
            b.page[led] = selected.keys[led].color;
        }
    }
    return backup;
}

int ReadLightingRecords(Keyboard& keyboard, LightingBackup& backup) {
    std::array<std::array<uint8_t, kLightingBytes>, kLightingProfiles> records{};
    (void)keyboard.SendBegin();
    int result = kResultSuccess;
    // The loop stops at the first failing read.
    for (int p = 0; p < kLightingProfiles && result == kResultSuccess; ++p) {
        uint8_t answer[kPayloadSize] = {};
        // Each record is asked for at offset p × kLightingBytes, and only the first kLightingBytes
        // of the payload-sized answer are kept.
        result = keyboard.ReadLighting(answer, static_cast<int>(kPayloadSize), p * static_cast<int>(kLightingBytes));
        std::copy(answer, answer + kLightingBytes, records[static_cast<std::size_t>(p)].begin());
    }
    (void)keyboard.SendEnd();
    // `backup` is written only after all three reads succeed, so a failure leaves it as the caller
    // passed it.
    if (result != kResultSuccess) return result;
    for (int p = 0; p < kLightingProfiles; ++p) backup[static_cast<std::size_t>(p)].lighting = records[static_cast<std::size_t>(p)];
    return kResultSuccess;
}

int TakeLightingBackup(Keyboard& keyboard, SettingsStore& store, const std::filesystem::path& userFolder, LightingBackup& out) {
    LightingBackup backup = ReadSettingsBackup(store, userFolder);
    const int result = ReadLightingRecords(keyboard, backup);
    // `out` is left untouched on failure.
    if (result == kResultSuccess) out = backup;
    return result;
}

bool RestoreSettingsBackup(SettingsStore& store, const std::filesystem::path& userFolder, const LightingBackup& backup) {
    ProfileSettings settings(store, userFolder);
    bool ok = true;
    for (int p = 0; p < kLightingProfiles; ++p) {
        const OnBoardProfileBackup& b = backup[static_cast<std::size_t>(p)];
        // Each write is evaluated before `&& ok`, so a failure does not skip the later ones; only
        // the name and key writes feed the result.
        if (ProfileName(store, userFolder, p, u"") != b.name) ok = WriteProfileName(store, userFolder, p, b.name) && ok;
        // A value is written only when it differs from what the file reads now.
        if (settings.ReadSelectedSet(p) != b.selectedSet) settings.WriteSelectedSet(p, b.selectedSet);
        for (int s = 0; s < kColorSetCount; ++s) {
            const ColourSetBackup& set = b.sets[static_cast<std::size_t>(s)];
            if (settings.ReadSetName(p, s) != set.name) settings.WriteSetName(p, s, set.name);
            ok = RestoreSetKeys(store, settings.PathOf(p), s, set.keys) && ok;
            if (settings.ReadSetOptions(p, s) != set.options) settings.WriteSetOptions(p, s, set.options);
        }
    }
    return ok;
}

int RestoreLightingToKeyboard(Keyboard& keyboard, const LightingBackup& backup) {
    int first = kResultSuccess;
    // Keeps the first failure of any step while the later steps still run.
    const auto note = [&first](int r) {
        if (r != kResultSuccess && first == kResultSuccess) first = r;
    };
    note(keyboard.SendBegin());
    for (int p = 0; p < kLightingProfiles; ++p)
        note(keyboard.WriteLighting(backup[static_cast<std::size_t>(p)].lighting.data(), static_cast<int>(kLightingBytes),
                                    p * static_cast<int>(kLightingBytes)));
    // The pages follow all three records, each as eight colour reports inside this one bracket.
    for (int p = 0; p < kLightingProfiles; ++p) note(WriteColourPage(keyboard, backup[static_cast<std::size_t>(p)].page, p));
    note(keyboard.SendEnd());
    return first;
}

}  // namespace kv
