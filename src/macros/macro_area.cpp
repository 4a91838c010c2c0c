/*
 * Converts between MacroRecords and the keyboard's macro area bytes. MeasureMacroArea sizes the
 * area with and without names. EncodeMacroArea writes the header, offset table and entries at
 * those sizes, packing each action with EncodeMacroAction. DecodeMacroArea walks the same layout
 * back, bounding every read by the bytes given and the stated length, and unpacks actions with
 * DecodeMacroAction. An action is a 16-bit word holding the delay in 10 ms units, a 3-bit kind and
 * a press bit, then two bytes whose meaning depends on the kind.
 */
#include "macros/macro_area.h"

#include <algorithm>

#include "keys/key_catalogue.h"
#include "core/little_endian.h"

namespace kv {

namespace {

constexpr uint16_t kKeyLeftButton = 369, kKeyRightButton = 370, kKeyMiddleButton = 371;
constexpr uint16_t kKeyWheelUp = 353, kKeyWheelDown = 354;

std::size_t NameLength(const MacroRecord& r) {
    // Searches only the first kMacroNameMaxChars characters; a name with no terminator there
    // counts as exactly that many.
    const auto last = r.name.begin() + kMacroNameMaxChars;
    return static_cast<std::size_t>(std::find(r.name.begin(), last, u'\0') - r.name.begin());
}

// Caps actionCount at kMacroMaxActions so a record with a larger count never reads beyond its
// array.
std::size_t ActionCount(const MacroRecord& r) { return std::min<std::size_t>(r.actionCount, kMacroMaxActions); }

}  // namespace

MacroAreaLengths MeasureMacroArea(const std::vector<MacroRecord>& macros) {
    MacroAreaLengths l;
    // Each macro costs a 2-byte table entry, a 4-byte entry head, 4 bytes per action and, with
    // names, 2 bytes per name character. One macro with 3 actions and a 5-character name gives 16
    // + 2 + 4 + 12 = 34 bytes without names and 44 with them.
    l.withNames = l.withoutNames = kMacroAreaHeaderSize + 2 * macros.size();
    for (const auto& r : macros) {
        const std::size_t entry = 4 + 4 * ActionCount(r);
        l.withoutNames += entry;
        l.withNames += entry + 2 * NameLength(r);
    }
    return l;
}

EncodedAction EncodeMacroAction(const MacroAction& a) {
    uint16_t kind = 0;
    uint8_t lo = 0, hi = 0;
    const uint8_t code = ClassifyDeviceCode(a.key).code;
    // Codes 0 and 0xFF encode as kind 0 with both bytes 0.
    if (code == 0 || code == 0xFF) {
        kind = 0;
    } else if (code >= 0x81 && code <= 0x83) {
        // Codes 0x81 to 0x83 become kind 4 with the code in lo, which DecodeMacroAction maps back
        // through the system class.
        kind = 4, lo = code;
    } else if (code >= 0xF1 && code <= 0xF8) {
        kind = 1;
        // Each of 0xF1 to 0xF5 has a fixed lo/hi pair that DecodeMacroAction turns into one of the
        // five mouse key codes; 0xF6 to 0xF8 keep kind 1 with both bytes 0, which decodes to no
        // key.
        switch (code) {
            case 0xF1: lo = 1, hi = 1; break;
            case 0xF2: lo = 1, hi = 2; break;
            case 0xF3: lo = 1, hi = 4; break;
            case 0xF4: lo = 5, hi = 1; break;
            case 0xF5: lo = 5, hi = 0xFF; break;
            default: break;  // 0xF6..0xF8: a mouse action the keyboard does not play
        }
    } else if (const uint8_t bit = ModifierBit(a.key); bit != 0) {
        kind = 2, lo = 1, hi = bit;
    } else {
        kind = 2, lo = 2, hi = code;
    }
    // The delay is stored in 10 ms units in the low 12 bits, bits 12 to 14 hold the kind and bit
    // 15 marks a press. A 250 ms press of a non-modifier key with device code 0x04 gives word0
    // 0xA019, lo 2, hi 4.
    uint16_t word0 = static_cast<uint16_t>(((a.delay / 10) & 0xFFF) | (kind << 12));
    // Any direction other than kDirectionRelease is sent as a press.
    if (a.direction != kDirectionRelease) word0 |= 0x8000;
    return {word0, lo, hi};
}

MacroAction DecodeMacroAction(uint16_t word0, uint8_t lo, uint8_t hi) {
    MacroAction a;
    // The delay comes back as a multiple of 10 ms, so any finer part dropped by encoding is not
    // recovered.
    a.delay = static_cast<uint32_t>(word0 & 0xFFF) * 10;
    a.direction = (word0 & 0x8000) ? kDirectionPress : kDirectionRelease;
    // value joins lo and hi little-endian for the kinds that carry a 16-bit code.
    const uint16_t value = static_cast<uint16_t>(lo | (hi << 8));
    // Bits 12 to 14 select the kind. Kinds 3 and 6 are read though EncodeMacroAction never writes
    // them; kinds 0, 5 and 7, like an unmatched mouse pair, leave the key at MacroAction's
    // default.
    switch ((word0 >> 12) & 7) {
        case 1:
            if (lo == 1 && hi == 1) a.key = kKeyLeftButton;
            else if (lo == 1 && hi == 2) a.key = kKeyRightButton;
            else if (lo == 1 && hi == 4) a.key = kKeyMiddleButton;
            else if (lo == 5 && hi == 1) a.key = kKeyWheelUp;
            else if (lo == 5 && hi == 0xFF) a.key = kKeyWheelDown;
            break;
        case 2:
            // lo 2 means an ordinary key code in hi; any other lo reads hi as a modifier mask.
            a.key = lo == 2 ? KeyCodeFromDevice(kDeviceClassKeyboard, hi) : ModifierFromMask(hi);
            break;
        case 3:
            a.key = KeyCodeFromDevice(kDeviceClassConsumer, value);
            break;
        case 4:
            a.key = (value >= 0x81 && value <= 0x83) ? KeyCodeFromDevice(kDeviceClassSystem, value) : 0;
            break;
        case 6:
            // Only lo 0xA2 with hi from 1 to kGSlotCount gives a key, numbered upward from 512 for
            // hi 1.
            a.key = lo == 0xA2 && hi >= 1 && hi <= kGSlotCount ? static_cast<uint16_t>(511 + hi) : 0;
            break;
        default:
            break;
    }
    return a;
}

std::vector<uint8_t> EncodeMacroArea(const std::vector<MacroRecord>& macros, bool includeNames) {
    const MacroAreaLengths lengths = MeasureMacroArea(macros);
    const std::size_t total = includeNames ? lengths.withNames : lengths.withoutNames;
    // The buffer starts zeroed, so header bytes 8 to 15 stay 0.
    std::vector<uint8_t> out(total, 0);
    le::Put16(out.data(), kMacroAreaMagic);
    le::Put16(out.data() + 2, static_cast<uint16_t>(total));
    le::Put16(out.data() + 4, static_cast<uint16_t>(macros.size()));
    le::Put16(out.data() + 6, includeNames ? 1 : 0);
    // Entries begin right after the offset table; at walks through them, and each entry's offset
    // is put into the table before the entry is written.
    std::size_t at = kMacroAreaHeaderSize + 2 * macros.size();
    for (std::size_t i = 0; i < macros.size(); ++i) {
        const MacroRecord& r = macros[i];
        const std::size_t m = ActionCount(r);
        const std::size_t nameLength = includeNames ? NameLength(r) : 0;
        le::Put16(out.data() + kMacroAreaHeaderSize + 2 * i, static_cast<uint16_t>(at));
        le::Put16(out.data() + at, static_cast<uint16_t>(m));
        out[at + 2] = r.repeat;
        // The name length byte is 0 when names are left out, so decoding gives that macro the
        // fallback name.
        out[at + 3] = static_cast<uint8_t>(nameLength);
        at += 4;
        for (std::size_t j = 0; j < m; ++j, at += 4) {
            const EncodedAction e = EncodeMacroAction(r.actions[j]);
            le::Put16(out.data() + at, e.word0);
            out[at + 2] = e.lo;
            out[at + 3] = e.hi;
        }
        // Name characters are 16-bit little-endian units with no terminator; their count lives
        // only in the length byte.
        for (std::size_t j = 0; j < nameLength; ++j, at += 2) le::Put16(out.data() + at, r.name[j]);
    }
    return out;
}

std::vector<MacroRecord> DecodeMacroArea(std::span<const uint8_t> area, std::u16string_view namePrefix) {
    std::vector<MacroRecord> macros;
    if (area.size() < kMacroAreaHeaderSize || le::U16(area.data()) != kMacroAreaMagic) return macros;
    // Everything read lies inside both the bytes at hand and the length the header states.
    const std::size_t bound = std::min<std::size_t>(area.size(), std::max<std::size_t>(le::U16(area.data() + 2), kMacroAreaHeaderSize));
    const std::size_t stated = le::U16(area.data() + 4);
    // bound is never below the header size, so the table room cannot underflow. The macro count is
    // the least of the stated count, kMaxMacros and the table entries that fit.
    const std::size_t tableRoom = (bound - kMacroAreaHeaderSize) / 2;
    const std::size_t n = std::min({stated, kMaxMacros, tableRoom});
    macros.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        MacroRecord& r = macros[i];
        // Identifiers follow positions, not anything stored in the area.
        r.id = static_cast<uint16_t>(i + 1);
        const std::size_t offset = le::U16(area.data() + kMacroAreaHeaderSize + 2 * i);
        std::size_t nameLength = 0;
        std::size_t nameAt = 0;
        // An offset inside the header, or an entry head past the bound, leaves the record empty
        // apart from its identifier and fallback name.
        if (offset >= kMacroAreaHeaderSize && offset + 4 <= bound) {
            const std::size_t m = le::U16(area.data() + offset);
            r.repeat = area[offset + 2];
            // Actions are taken up to the stated count, kMacroMaxActions, and the whole 4-byte
            // actions that end before the bound.
            const std::size_t fits = std::min<std::size_t>({m, kMacroMaxActions, (bound - offset - 4) / 4});
            r.actionCount = static_cast<uint16_t>(fits);
            for (std::size_t j = 0; j < fits; ++j) {
                const uint8_t* p = area.data() + offset + 4 + 4 * j;
                r.actions[j] = DecodeMacroAction(le::U16(p), p[2], p[3]);
            }
            // The name is looked for after all stated actions, even when fewer were kept, since
            // that is where EncodeMacroArea places it.
            nameAt = offset + 4 + 4 * m;
            // Name length is limited by its byte, kMacroNameMaxChars and the whole characters left
            // before the bound; a name starting at or past the bound counts as absent.
            if (nameAt < bound) nameLength = std::min<std::size_t>({area[offset + 3], kMacroNameMaxChars, (bound - nameAt) / 2});
        }
        if (nameLength > 0) {
            for (std::size_t j = 0; j < nameLength; ++j) r.name[j] = static_cast<char16_t>(le::U16(area.data() + nameAt + 2 * j));
        } else {
            // The fallback is the prefix plus the 1-based position: index 2 gives the prefix
            // followed by 3.
            std::u16string fallback(namePrefix);
            const std::string number = std::to_string(i + 1);
            fallback.append(number.begin(), number.end());
            r.SetName(fallback);
        }
    }
    return macros;
}

}  // namespace kv
