/*
 * Converts profile content to an ordered JSON document and back. ProfileToJson writes the
 * identification as hex digits, then, per section, the slots that differ from a default KeySlot
 * and then every macro. Readable labels sit beside the raw numbers; ProfileFromJson reads only the
 * raw numbers, the texts and the records, so the labels are for people and are ignored on the way
 * in. A macro whose readable fields do not rebuild it exactly also carries its whole encoded
 * record, which the reader then prefers. The helpers throw, and ProfileFromJson catches once and
 * prefixes the element being read.
 */
#include "profiles/profile_json.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "keys/action_catalogue.h"
#include "keys/key_catalogue.h"
#include "data/profile_file_format.h"

namespace kv {

namespace {

using ojson = nlohmann::ordered_json;

// A slot's type number is its index here, both when writing the name and when finding it again on
// reading; a type past the end is written and read as a plain number.
constexpr const char* kTypeNames[] = {"default", "disabled", "key", "program", "macro", "stop macro", "text", "media", "function"};
constexpr const char* kFormatName = "kelvane profile data";

// UTF-16 to UTF-8; false when the text holds an unpaired surrogate (it is then kept as code units).
bool Utf8FromUtf16(std::u16string_view s, std::string& out) {
    // On failure the output holds the part converted so far; TextValue then ignores it and writes
    // code units instead.
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // A high surrogate must be followed by a low one: D83D DE00 becomes 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600, which the last branch writes as four bytes.
        if (c >= 0xD800 && c < 0xDC00) {
            if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] >= 0xE000) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        } else if (c >= 0xDC00 && c < 0xE000) {
            return false;
        }
        // One to four bytes by range, e.g. U+20AC (at least 0x800, below 0x10000) takes three
        // bytes: E2 82 AC.
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

// UTF-8 (already checked by the JSON parser) to UTF-16.
std::u16string Utf16FromUtf8(const std::string& s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        char32_t c;
        std::size_t n;
        // The lead byte gives the sequence length and its payload bits; each continuation byte
        // then adds six bits.
        if (b < 0x80) c = b, n = 1;
        else if (b < 0xE0) c = b & 0x1F, n = 2;
        else if (b < 0xF0) c = b & 0x0F, n = 3;
        else c = b & 0x07, n = 4;
        // The bound on i + k stops a sequence cut short at the end of the string from reading past
        // it.
        for (std::size_t k = 1; k < n && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        // Code points above the basic plane are split back into a surrogate pair, the reverse of
        // Utf8FromUtf16.
        if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

// A whole number that fits T. A fraction, a negative number or one too large is refused, never cut to fit
// (a conversion of an out-of-range number would also be undefined).
template <typename T>
T WholeNumber(const nlohmann::json& j, const char* name) {
    // Every target type is compared through uint64_t, so one check serves uint8_t to std::size_t.
    constexpr uint64_t kMax = std::numeric_limits<T>::max();
    // Unsigned is tested first; a signed integer is then taken only when it is not negative. A
    // float matches neither branch and is refused, e.g. 2.5 for a uint8_t ends in "must be a whole
    // number 0..255".
    if (j.is_number_unsigned()) {
        const uint64_t v = j.get<uint64_t>();
        if (v <= kMax) return static_cast<T>(v);
    } else if (j.is_number_integer()) {
        const int64_t v = j.get<int64_t>();
        if (v >= 0 && static_cast<uint64_t>(v) <= kMax) return static_cast<T>(v);
    }
    throw std::out_of_range(std::string("\"") + name + "\" must be a whole number 0.." + std::to_string(kMax));
}

template <typename T>
T WholeNumberAt(const nlohmann::json& object, const char* name) {
    // at() throws when the member is missing or the value is not an object; ProfileFromJson's
    // catch turns that into its message too.
    return WholeNumber<T>(object.at(name), name);
}

// The member when it is there, else the fallback.
template <typename T>
T WholeNumberOr(const nlohmann::json& object, const char* name, T fallback) {
    // Checked here because find() on a non-object would not throw, and a wrong value must not pass
    // silently as the fallback.
    if (!object.is_object()) throw std::invalid_argument("expected an object");
    const auto it = object.find(name);
    return it == object.end() ? fallback : WholeNumber<T>(*it, name);
}

// A text as a JSON string, or as an array of UTF-16 code units when it is not valid UTF-16.
ojson TextValue(std::u16string_view text) {
    std::string utf8;
    // Valid text becomes a plain JSON string; only text with an unpaired surrogate falls back to
    // the array, so both forms keep every unit.
    if (Utf8FromUtf16(text, utf8)) return utf8;
    ojson units = ojson::array();
    for (char16_t c : text) units.push_back(static_cast<unsigned>(c));
    return units;
}

std::u16string TextFrom(const nlohmann::json& j) {
    if (j.is_string()) return Utf16FromUtf8(j.get<std::string>());
    std::u16string s;
    // Each element must fit 16 bits; e.g. [65, 56320] reads back as 'A' followed by a lone low
    // surrogate.
    for (const auto& u : j) s.push_back(static_cast<char16_t>(WholeNumber<uint16_t>(u, "text")));
    return s;
}

std::string HexDigits(const uint8_t* p, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        // High nibble first, lower-case: the byte 0xA7 becomes "a7".
        s.push_back(digits[p[i] >> 4]);
        s.push_back(digits[p[i] & 15]);
    }
    return s;
}

bool FromHexDigits(const std::string& s, uint8_t* out, std::size_t n) {
    // The length must be exactly two digits a byte; upper-case digits are accepted on reading,
    // though HexDigits never writes them.
    if (s.size() != 2 * n) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const int hi = nibble(s[2 * i]), lo = nibble(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return true;
}

std::string Narrow(const wchar_t* w) {
    std::string s;
    // Labels are for reading only, so any non-ASCII unit becomes '?'.
    for (; *w; ++w) s.push_back(*w < 0x80 ? static_cast<char>(*w) : '?');
    return s;
}

// Readable name of a key code: the catalogue's English label, "G<button> bank <n>" for a G-key.
std::string KeyLabel(unsigned code) {
    if (code == 0) return "none";
    if (IsGKeyCode(static_cast<KeyCode>(code))) {
        const int slot = GSlotOfCode(static_cast<KeyCode>(code));
        // Nine buttons a bank: slot 10 gives "G2 bank 2".
        return "G" + std::to_string(slot % 9 + 1) + " bank " + std::to_string(slot / 9 + 1);
    }
    const int index = KeyIndexOf(static_cast<KeyCode>(code));
    // A label comes from the catalogue only for a code that fits 16 bits with a catalogue index in
    // range and a non-empty label; otherwise the code is written in hex.
    if (code <= 0xFFFF && index >= 0 && index < kCatalogueSize) {
        const KeyEntry& e = CatalogueEntry(index);
        if (e.label[0] != L'\0') return Narrow(e.label);
    }
    char buf[24];
    // The buffer holds "code 0x", up to eight hex digits of an unsigned and the terminator.
    std::snprintf(buf, sizeof buf, "code 0x%X", code);
    return buf;
}

std::string KeyLabelOfIndex(std::size_t index) {
    // A G-key index is labelled through its code, the index plus 0x100; other indices from the
    // G-key range on are shown only as "slot n".
    if (index >= kGKeyFirstIndex) return IsGKeyIndex(index) ? KeyLabel(static_cast<unsigned>(index + 0x100)) : "slot " + std::to_string(index);
    return KeyLabel(KeyCodeOfIndex(static_cast<int>(index)));
}

// The first macro with this id whose name converts to UTF-8 gives the label; an empty string when
// none does.
std::string MacroNameOf(const ProfileContent& c, uint32_t id) {
    for (const MacroRecord& m : c.macros) {
        std::string s;
        if (m.id == id && Utf8FromUtf16(m.Name(), s)) return s;
    }
    return "";
}

ojson SlotJson(const ProfileContent& c, std::size_t section, std::size_t k, const KeySlot& s) {
    ojson j;
    j["index"] = k;
    j["key"] = KeyLabelOfIndex(k);
    // "value" is left out for text types, and the reader does not read it for them; their text
    // sits in the content's text table at SlotNumber(section, k).
    if (s.type < std::size(kTypeNames)) j["type"] = kTypeNames[s.type];
    else j["type"] = s.type;
    j["tag"] = s.tag;
    if (!TypeHasText(s.type)) j["value"] = s.value;
    switch (s.type) {
        // These extra members are readable labels only and are never read back.
        case ASSIGN_KEY: j["target"] = KeyLabel(s.value); break;
        case ASSIGN_MACRO: j["macro"] = MacroNameOf(c, s.value); break;
        case ASSIGN_MEDIA: j["media"] = s.value < static_cast<uint32_t>(MediaCount) ? KeyLabel(MediaKeyCode(static_cast<int>(s.value))) : "none"; break;
        case ASSIGN_FUNCTION: j["function"] = s.value < static_cast<uint32_t>(FunctionCount) ? FunctionNameKey(static_cast<int>(s.value)) : "none"; break;
        default: break;
    }
    if (TypeHasText(s.type)) {
        const TextEntry& e = c.texts[SlotNumber(section, k)];
        if (e.present) j["text"] = TextValue(e.text);
    }
    // Zero lighting and reserved fields are left out; the reader's fallback of 0 restores them.
    if (s.lighting != 0) j["lighting"] = s.lighting;
    if (s.reserved != 0) j["reserved"] = s.reserved;
    return j;
}

// The readable fields of a macro; `exact` tells whether they give back the record byte for byte.
MacroRecord MacroFromReadable(const nlohmann::json& j);

ojson MacroJson(const MacroRecord& m) {
    ojson j;
    j["id"] = m.id;
    j["name"] = TextValue(m.Name());
    j["repeat"] = m.repeat;
    j["playMode"] = m.playMode;
    if (m.isNew != 0) j["new"] = m.isNew;
    ojson actions = ojson::array();
    // The listing is capped at kMacroMaxActions even if the stored count is larger; the record
    // check below then keeps what is dropped.
    const std::size_t count = std::min<std::size_t>(m.actionCount, kMacroMaxActions);
    for (std::size_t i = 0; i < count; ++i) {
        const MacroAction& a = m.actions[i];
        ojson aj;
        aj["key"] = KeyLabel(a.key);
        aj["code"] = a.key;
        // Directions 0 and 1 become "press" and "release", the two names the reader accepts; any
        // other value stays a number.
        if (a.direction <= 1) aj["direction"] = a.direction == 0 ? "press" : "release";
        else aj["direction"] = a.direction;
        aj["delay"] = a.delay;
        actions.push_back(std::move(aj));
    }
    j["actions"] = std::move(actions);
    // The readable form is dumped and parsed back, then rebuilt exactly as ProfileFromJson would
    // rebuild it. The raw record is added only when that rebuild differs from the macro.
    if (MacroFromReadable(nlohmann::json::parse(j.dump())) != m) {
        // Bytes the readable fields do not carry (reserved bytes, units after the name's terminator,
        // actions beyond the count): the whole record goes along.
        uint8_t bytes[kMacroRecordSize];
        EncodeMacroRecord(m, bytes);
        j["record"] = HexDigits(bytes, kMacroRecordSize);
    }
    return j;
}

MacroRecord MacroFromReadable(const nlohmann::json& j) {
    MacroRecord m;
    m.id = WholeNumberAt<uint16_t>(j, "id");
    m.SetName(TextFrom(j.at("name")));
    m.repeat = WholeNumberAt<uint8_t>(j, "repeat");
    // playMode and new are optional, matching MacroJson, which omits "new" when it is zero.
    m.playMode = WholeNumberOr(j, "playMode", uint16_t{0});
    m.isNew = WholeNumberOr(j, "new", uint16_t{0});
    const auto& actions = j.at("actions");
    // Checked before any action is written, so the loop below stays inside the action array.
    if (actions.size() > kMacroMaxActions) throw std::out_of_range("more than 2000 actions");
    m.actionCount = static_cast<uint16_t>(actions.size());
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const auto& a = actions[i];
        // The action's key comes from "code"; the "key" label is ignored.
        m.actions[i].key = WholeNumberAt<uint16_t>(a, "code");
        m.actions[i].delay = WholeNumberAt<uint32_t>(a, "delay");
        const auto& d = a.at("direction");
        if (d.is_string()) {
            const std::string s = d.get<std::string>();
            if (s != "press" && s != "release") throw std::invalid_argument("direction is \"press\", \"release\" or a number");
            m.actions[i].direction = s == "press" ? 0 : 1;
        } else {
            m.actions[i].direction = WholeNumber<uint16_t>(d, "direction");
        }
    }
    return m;
}

}  // namespace

ojson ProfileToJson(const ProfileContent& c) {
    ojson j;
    j["format"] = kFormatName;
    // The identification is copied from the table header as hex; the rest of the header is rebuilt
    // by the reader.
    j["identification"] = HexDigits(c.table.data() + kIdentificationOffset, kIdentificationSize);
    ojson profiles = ojson::array();
    for (std::size_t section = 0; section < kSectionCount; ++section) {
        ojson keys = ojson::array();
        for (std::size_t k = 0; k < kSlotsPerSection; ++k) {
            const KeySlot s = ReadSlot(c.Table(), section, k);
            // Slots equal to a default KeySlot are not listed; the reader starts from a table
            // zeroed past its header.
            if (s != KeySlot{}) keys.push_back(SlotJson(c, section, k, s));
        }
        ojson p;
        p["profile"] = section;
        p["keys"] = std::move(keys);
        profiles.push_back(std::move(p));
    }
    j["profiles"] = std::move(profiles);
    ojson macros = ojson::array();
    for (const MacroRecord& m : c.macros) macros.push_back(MacroJson(m));
    j["macros"] = std::move(macros);
    return j;
}

// The content is built in a local and moved into out only at the end, so on any failure out is
// left as it was.
bool ProfileFromJson(const nlohmann::json& j, ProfileContent& out, std::string& error) {
    // Updated before each element is read, so an error names its place, e.g. "profiles[1].keys[3]:
    // index must be 0..511".
    std::string where = "top level";
    try {
        if (!j.is_object()) throw std::invalid_argument("expected an object");
        if (j.value("format", std::string{}) != kFormatName) throw std::invalid_argument(std::string("\"format\" must be \"") + kFormatName + "\"");
        ProfileContent c;
        where = "identification";
        if (!FromHexDigits(j.at("identification").get<std::string>(), c.table.data() + kIdentificationOffset, kIdentificationSize))
            throw std::invalid_argument("expected 64 hexadecimal digits");
        // Everything after the header is cleared, so slots not listed in the JSON stay zero.
        std::fill(c.table.begin() + static_cast<std::ptrdiff_t>(kTableHeaderSize), c.table.end(), uint8_t{0});
        const auto& profiles = j.at("profiles");
        if (!profiles.is_array() || profiles.size() != kSectionCount) throw std::invalid_argument("\"profiles\" must list 4 sections");
        for (std::size_t section = 0; section < kSectionCount; ++section) {
            const auto& keys = profiles[section].at("keys");
            for (std::size_t i = 0; i < keys.size(); ++i) {
                where = "profiles[" + std::to_string(section) + "].keys[" + std::to_string(i) + "]";
                const auto& kj = keys[i];
                // The index selects the slot; a later entry with the same index overwrites the
                // earlier one through WriteSlot.
                const std::size_t k = WholeNumberAt<std::size_t>(kj, "index");
                if (k >= kSlotsPerSection) throw std::out_of_range("index must be 0..511");
                KeySlot s;
                const auto& t = kj.at("type");
                if (t.is_string()) {
                    const auto name = t.get<std::string>();
                    const auto found = std::find(std::begin(kTypeNames), std::end(kTypeNames), name);
                    if (found == std::end(kTypeNames)) throw std::invalid_argument("unknown type \"" + name + "\"");
                    s.type = static_cast<uint16_t>(found - std::begin(kTypeNames));
                } else {
                    s.type = WholeNumber<uint16_t>(t, "type");
                }
                s.tag = WholeNumberOr(kj, "tag", uint16_t{0});
                // Text types take no "value" and store 0; every other type must have one.
                s.value = TypeHasText(s.type) ? 0 : WholeNumberAt<uint32_t>(kj, "value");
                s.lighting = WholeNumberOr(kj, "lighting", uint32_t{0});
                s.reserved = WholeNumberOr(kj, "reserved", uint32_t{0});
                WriteSlot(c.Table(), section, k, s);
                // A text type without "text" gets an empty text, so each text slot has an entry.
                if (TypeHasText(s.type)) c.SetText(SlotNumber(section, k), kj.contains("text") ? TextFrom(kj.at("text")) : u"");
            }
        }
        const auto& macros = j.at("macros");
        if (macros.size() > kMaxMacros) throw std::out_of_range("more than 100 macros");
        for (std::size_t i = 0; i < macros.size(); ++i) {
            where = "macros[" + std::to_string(i) + "]";
            // A macro with "record" is decoded from its bytes alone; its readable fields are not
            // read.
            if (macros[i].contains("record")) {
                uint8_t bytes[kMacroRecordSize];
                if (!FromHexDigits(macros[i].at("record").get<std::string>(), bytes, kMacroRecordSize))
                    throw std::invalid_argument("\"record\" must be 33024 hexadecimal digits");
                MacroRecord m;
                DecodeMacroRecord(bytes, m);
                c.macros.push_back(m);
            } else {
                c.macros.push_back(MacroFromReadable(macros[i]));
            }
        }
        // The header's counts are written last, when the macro count and the text total are final.
        WriteFileHeader(c.table.data(), static_cast<uint16_t>(c.macros.size()), c.textTotal);
        out = std::move(c);
        return true;
    } catch (const std::exception& e) {
        error = where + ": " + e.what();
        return false;
    }
}

ojson JsonTextValue(std::u16string_view text) { return TextValue(text); }

std::u16string TextFromJsonValue(const nlohmann::json& value) {
    if (!value.is_string() && !value.is_array()) throw std::invalid_argument("expected a text");
    return TextFrom(value);
}

std::string ProfileJsonText(const ProfileContent& content) {
    // Two-space indent, non-ASCII kept as UTF-8; the replace handler swaps invalid UTF-8 for
    // U+FFFD instead of throwing.
    return ProfileToJson(content).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool ProfileFromJsonText(std::string_view text, ProfileContent& out, std::string& error) {
    // Exceptions are switched off here, so bad text yields a discarded value and the fixed message
    // below.
    const nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) {
        error = "the text is not valid JSON";
        return false;
    }
    return ProfileFromJson(json, out, error);
}

std::string HexOfBytes(const uint8_t* p, std::size_t n) { return HexDigits(p, n); }

bool BytesOfHex(const std::string& s, uint8_t* out, std::size_t n) { return FromHexDigits(s, out, n); }

}  // namespace kv
