/*
 * Turns a LightingBackup into the JSON member "onBoardProfiles" and back. Writing goes profile by
 * profile, with SetJson for each colour set. Reading checks every element's type, range and count;
 * helpers such as NumberIn, ColourAt and ArrayOf throw, and ReadLightingBackup catches their
 * exceptions in one place. A `where` string follows the element being read, so the message names
 * it.
 */
#include "lighting/lighting_backup.h"

#include <stdexcept>

#include "profiles/profile_json.h"

namespace kv {

namespace {

using ojson = nlohmann::ordered_json;

// The value of one hexadecimal digit of either case, or -1.
int Nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void BytesFromHex(const nlohmann::json& j, uint8_t* out, std::size_t n) {
    const std::string s = j.get<std::string>();
    // The length is checked first, so n bytes take exactly 2n digits; a value that is not a string
    // throws from get.
    if (s.size() != 2 * n) throw std::invalid_argument("expected " + std::to_string(2 * n) + " hexadecimal digits");
    if (!BytesOfHex(s, out, n)) throw std::invalid_argument("expected hexadecimal digits");
}

uint32_t ColourAt(const nlohmann::json& j) {
    const auto c = j.is_string() ? ParseHexColour(j.get<std::string>()) : std::nullopt;
    if (!c) throw std::invalid_argument("a colour is \"#RRGGBB\"");
    return *c;
}

int NumberIn(const nlohmann::json& j, int low, int high, const char* name) {
    if (!j.is_number_integer() || j.get<int64_t>() < low || j.get<int64_t>() > high)
        throw std::out_of_range(std::string("\"") + name + "\" must be a whole number " + std::to_string(low) + ".." +
                                std::to_string(high));
    return static_cast<int>(j.get<int64_t>());
}

template <std::size_t N>
const nlohmann::json& ArrayOf(const nlohmann::json& parent, const char* name) {
    const auto& a = parent.at(name);
    // A missing member throws from at; one of the wrong type or length throws here.
    if (!a.is_array() || a.size() != N) throw std::invalid_argument(std::string("\"") + name + "\" must list " + std::to_string(N));
    return a;
}

ojson SetJson(const ColourSetBackup& set) {
    ojson j;
    j["name"] = JsonTextValue(set.name);
    j["tool"] = set.options.tool;
    j["baseColour"] = HexColour(set.options.baseColor);
    j["paintColour"] = HexColour(set.options.paintColor);
    ojson keys = ojson::array();
    ojson follows = ojson::array();
    for (std::size_t k = 0; k < set.keys.size(); ++k) {
        keys.push_back(HexColour(set.keys[k].color));
        // Only the flagged keys are listed, by index, so a set whose keys 3 and 7 follow writes
        // [3, 7].
        if (set.keys[k].followsBase != 0) follows.push_back(k);
    }
    j["keys"] = std::move(keys);
    j["followsBase"] = std::move(follows);
    return j;
}

ColourSetBackup SetFrom(const nlohmann::json& j, std::string& where) {
    ColourSetBackup set;
    // `where` holds the caller's path to this set; each member extends it, and it is put back
    // before returning.
    const std::string at = where;
    where = at + ".name";
    set.name = TextFromJsonValue(j.at("name"));
    where = at + ".tool";
    set.options.tool = NumberIn(j.at("tool"), 0, 1, "tool");
    where = at + ".baseColour";
    set.options.baseColor = ColourAt(j.at("baseColour"));
    where = at + ".paintColour";
    set.options.paintColor = ColourAt(j.at("paintColour"));
    const auto& keys = ArrayOf<kSettingsKeyCount>(j, "keys");
    for (std::size_t k = 0; k < keys.size(); ++k) {
        where = at + ".keys[" + std::to_string(k) + "]";
        // Every flag starts at 0 and only the indices in followsBase set it; an index listed twice
        // sets it once.
        set.keys[k] = KeyColor{ColourAt(keys[k]), 0};
    }
    where = at + ".followsBase";
    for (const auto& led : j.at("followsBase")) set.keys[static_cast<std::size_t>(NumberIn(led, 0, kSettingsKeyCount - 1, "followsBase"))].followsBase = 1;
    where = at;
    return set;
}

}  // namespace

std::string HexColour(uint32_t colour) {
    static const char digits[] = "0123456789ABCDEF";
    // The low byte is red, so 0x0000FF gives "#FF0000".
    const uint8_t rgb[3] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour >> 16)};
    std::string s = "#";
    for (uint8_t b : rgb) {
        s.push_back(digits[b >> 4]);
        s.push_back(digits[b & 15]);
    }
    return s;
}

std::optional<uint32_t> ParseHexColour(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    uint32_t rgb = 0;
    for (std::size_t i = 1; i < 7; ++i) {
        const int v = Nibble(text[i]);
        if (v < 0) return std::nullopt;
        // Six digits are gathered as 0xRRGGBB and split into red, green and blue for MakeColor;
        // "#00FF00" gives rgb 0x00FF00.
        rgb = rgb << 4 | static_cast<uint32_t>(v);
    }
    return MakeColor(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
}

void AddLightingBackup(ojson& backup, const LightingBackup& lighting) {
    ojson profiles = ojson::array();
    for (std::size_t p = 0; p < lighting.size(); ++p) {
        const OnBoardProfileBackup& b = lighting[p];
        ojson j;
        j["profile"] = p;
        j["name"] = JsonTextValue(b.name);
        j["lighting"] = HexOfBytes(b.lighting.data(), b.lighting.size());
        ojson page = ojson::array();
        for (uint32_t c : b.page) page.push_back(HexColour(c));
        j["keyColours"] = std::move(page);
        j["selectedSet"] = b.selectedSet;
        ojson sets = ojson::array();
        for (const ColourSetBackup& s : b.sets) sets.push_back(SetJson(s));
        j["colourSets"] = std::move(sets);
        profiles.push_back(std::move(j));
    }
    // Replaces any member of that name already in the object.
    backup[kBackupLightingMember] = std::move(profiles);
}

bool ReadLightingBackup(const nlohmann::json& backup, std::optional<LightingBackup>& out, std::string& error) {
    // Reset first, so `out` stays empty on every false return and when the member is absent.
    out.reset();
    // A non-object, or an object without the member, counts as an older export, not as damage.
    if (!backup.is_object() || !backup.contains(kBackupLightingMember)) return true;
    std::string where = kBackupLightingMember;
    try {
        const auto& profiles = ArrayOf<kLightingProfiles>(backup, kBackupLightingMember);
        LightingBackup lighting{};
        for (std::size_t p = 0; p < profiles.size(); ++p) {
            const std::string at = std::string(kBackupLightingMember) + "[" + std::to_string(p) + "]";
            const auto& j = profiles[p];
            OnBoardProfileBackup& b = lighting[p];
            where = at;
            if (!j.is_object()) throw std::invalid_argument("expected an object");
            // The "profile" member is optional, but when present it must equal the position, so an
            // order of 1, 0, 2 is refused.
            if (j.contains("profile") && NumberIn(j.at("profile"), 0, 2, "profile") != static_cast<int>(p))
                throw std::invalid_argument("the profiles must come in order 0, 1, 2");
            where = at + ".name";
            b.name = TextFromJsonValue(j.at("name"));
            where = at + ".lighting";
            BytesFromHex(j.at("lighting"), b.lighting.data(), b.lighting.size());
            where = at + ".keyColours";
            const auto& page = ArrayOf<kLedCount>(j, "keyColours");
            for (std::size_t k = 0; k < page.size(); ++k) {
                where = at + ".keyColours[" + std::to_string(k) + "]";
                b.page[k] = ColourAt(page[k]);
            }
            where = at + ".selectedSet";
            b.selectedSet = NumberIn(j.at("selectedSet"), 0, kColorSetCount - 1, "selectedSet");
            where = at + ".colourSets";
            const auto& sets = ArrayOf<kColorSetCount>(j, "colourSets");
            for (std::size_t s = 0; s < sets.size(); ++s) {
                where = at + ".colourSets[" + std::to_string(s) + "]";
                b.sets[s] = SetFrom(sets[s], where);
            }
        }
        // Assigned only after all three profiles have passed, so a failure part-way leaves nothing
        // behind.
        out = lighting;
        return true;
    } catch (const std::exception& e) {
        // The message reads like "onBoardProfiles[1].keyColours[5]: a colour is "#RRGGBB"", naming
        // the last element reached before the throw.
        error = where + ": " + e.what();
        return false;
    }
}

}  // namespace kv
