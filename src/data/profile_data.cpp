/*
 * Keeps the working profile data and turns it into the form written to the keyboard.
 * ProfileContent holds the table, macros and per-slot texts, with textTotal kept equal to the
 * entries' summed byte lengths by SetText and ClearText. TakeSnapshot copies the content under its
 * lock, and PackTexts lays the texts of program and text slots end to end, pointing those slots at
 * them in the copy only.
 */
#include "data/profile_data.h"

#include <algorithm>

#include "core/little_endian.h"
#include "data/profile_file_format.h"

namespace kv {

ProfileContent::ProfileContent() : table(kAssignmentTableSize, 0), texts(kSlotCount) {
    // A fresh table states no macros and no strings; only section 0 gets its G-key tags, sections
    // 1..3 stay zero.
    WriteFileHeader(table.data(), 0, 0);
    std::copy(kIdentificationBlock.begin(), kIdentificationBlock.end(), table.begin() + kIdentificationOffset);
    ClearSectionSlots(Table(), 0);
}

void ProfileContent::SetText(std::size_t slotNumber, std::u16string_view text) {
    if (slotNumber >= texts.size()) return;
    // Clearing first takes the old length out of textTotal; e.g. replacing "abc" (8 bytes with its
    // terminator) by "de" (6) moves the total by -8, then +6.
    ClearText(slotNumber);
    TextEntry& e = texts[slotNumber];
    // The text ends at its first NUL, as the file keeps it.
    e.text = std::u16string(text.substr(0, text.find(u'\0')));
    e.present = true;
    textTotal += e.ByteLength();
}

void ProfileContent::ClearText(std::size_t slotNumber) {
    if (slotNumber >= texts.size()) return;
    TextEntry& e = texts[slotNumber];
    textTotal -= e.ByteLength();
    e = TextEntry{};
}

void ProfileContent::ClearAllTexts() {
    for (auto& e : texts) e = TextEntry{};
    textTotal = 0;
}

ProfileData& TheProfileData() {
    // Function-local statics are created on first call, and the language runs that initialisation
    // once even across threads.
    static ProfileData data;
    return data;
}

ProfileDataSnapshot& TheProfileDataSnapshot() {
    static ProfileDataSnapshot snapshot;
    return snapshot;
}

std::vector<uint8_t> PackTexts(const ProfileContent& content, std::span<uint8_t, kAssignmentTableSize> table) {
    std::vector<uint8_t> area(content.textTotal, 0);
    std::size_t at = 0;
    for (std::size_t section = 0; section < kSectionCount; ++section) {
        for (std::size_t k = 0; k < kSlotsPerSection; ++k) {
            KeySlot slot = ReadSlot(table, section, k);
            if (!TypeHasText(slot.type)) continue;
            const TextEntry& e = content.texts[SlotNumber(section, k)];
            const std::size_t length = e.ByteLength();
            if (!e.present || at + length > area.size()) {
                slot.value = 0;
            } else {
                for (std::size_t i = 0; i < e.text.size(); ++i) le::Put16(&area[at + 2 * i], e.text[i]);
                // The value is an offset from the area's start; e.g. "abc" placed first lands at 0
                // and takes 8 bytes, so the next text starts at 8. The area is zero-filled, so
                // each terminator is already in place.
                slot.value = static_cast<uint32_t>(at);
                at += length;
            }
            WriteSlot(table, section, k, slot);
        }
    }
    return area;
}

unsigned PositionOfMacroId(const std::vector<MacroRecord>& macros, uint32_t id) {
    for (std::size_t i = 0; i < macros.size(); ++i)
        if (macros[i].id == id) return static_cast<unsigned>(i);
    return 0;
}

unsigned PositionOfMacroId(const ProfileData& data, uint32_t id) {
    std::lock_guard<std::mutex> hold(data.lock);
    return PositionOfMacroId(data.content.macros, id);
}

void TakeSnapshot(const ProfileData& data, ProfileDataSnapshot& snapshot) {
    std::lock_guard<std::mutex> hold(data.lock);
    const ProfileContent& c = data.content;
    snapshot.table = c.table;
    snapshot.macros = c.macros;
    // Macros past the hundredth are dropped here, and the header written below states the kept
    // count.
    if (snapshot.macros.size() > kMaxMacros) snapshot.macros.resize(kMaxMacros);
    snapshot.strings = PackTexts(c, std::span<uint8_t, kAssignmentTableSize>(snapshot.table.data(), kAssignmentTableSize));
    WriteFileHeader(snapshot.table.data(), static_cast<uint16_t>(snapshot.macros.size()), c.textTotal);
}

}  // namespace kv
