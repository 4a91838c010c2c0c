/*
 * Edits the keyboard's lighting through one session object. Read fills the effect list and the
 * per-profile record copies, and Load picks a profile into the working set. Each setter checks its
 * value, changes the working set, copies it back with Store and sends only the fields it changed.
 * WriteLightingFields and the two field builders turn those changes into one SendBegin,
 * WriteLighting, SendEnd transaction, with each field at its offset inside the profile's block.
 * profile_ stays 0 until Load picks another.
 */
#include "lighting/lighting_session.h"

#include <algorithm>


namespace kv {

// Copies the listed bytes to the front of the fixed buffer and sets the length to their count; the
// list must hold at most kLightingBytes bytes, the buffer's size.
LightingField Field(int field, std::initializer_list<uint8_t> bytes) {
    LightingField f{field, {}, static_cast<int>(bytes.size())};
    std::copy(bytes.begin(), bytes.end(), f.bytes.begin());
    return f;
}

LightingField ColourField(int field, uint32_t colour) {
    // A colour field is always 3 bytes, which ColourToBytes fills from the packed colour.
    LightingField f{field, {}, 3};
    ColourToBytes(colour, f.bytes.data());
    return f;
}

int WriteLightingFields(Keyboard& keyboard, int profile, std::initializer_list<LightingField> fields) {
    (void)keyboard.SendBegin();
    int result = kResultSuccess;
    for (const LightingField& f : fields) {
        // The address is the profile's block start plus the field's offset: profile 1, field 5
        // goes to kLightingBytes + 5.
        const int r = keyboard.WriteLighting(f.bytes.data(), f.length, profile * static_cast<int>(kLightingBytes) + f.field);
        // Later writes still run after a failure; only the first failing result is kept.
        if (r != kResultSuccess && result == kResultSuccess) result = r;
    }
    (void)keyboard.SendEnd();
    return result;
}

int LightingSession::Read() {
    uint8_t info[kInfoSize] = {};
    // Without the info block no lighting read is attempted, so records_ and working_ keep their
    // old contents.
    if (keyboard_.ReadInfo(info) != kResultSuccess) {
        effects_ = EffectList();
        return -1;
    }
    effects_ = EffectList::FromInfo(info);
    (void)keyboard_.SendBegin();
    int result = kResultSuccess;
    // Each profile's record is read at its block start. A failed read leaves that profile's
    // previous copy and keeps the first failure, but the remaining profiles are still read.
    for (int p = 0; p < kLightingProfiles; ++p) {
        uint8_t answer[kPayloadSize] = {};
        const int r = keyboard_.ReadLighting(answer, static_cast<int>(kPayloadSize), p * static_cast<int>(kLightingBytes));
        if (r == kResultSuccess)
            records_[static_cast<std::size_t>(p)] = DecodeLightingRecord(answer);
        else if (result == kResultSuccess)
            result = r;
    }
    (void)keyboard_.SendEnd();
    return result;
}

void LightingSession::Load(int profile) {
    if (profile < 0 || profile >= kLightingProfiles) return;
    profile_ = profile;
    // working_ is a copy; its edits reach records_ only through Store.
    working_ = records_[Index(profile)];
}

void LightingSession::SetState(const EffectList& effects, const std::array<LightingRecord, kLightingProfiles>& records) {
    effects_ = effects;
    records_ = records;
    // The working set is reloaded from the new records for the profile already chosen, so any
    // unstored working values are dropped.
    working_ = records_[Index(profile_)];
}

int LightingSession::SelectEffectAt(int position) {
    const int number = effects_.EffectAt(position);
    // EffectAt gives 0 for a position the list does not hold; nothing is stored or sent then.
    if (number == 0) return kResultNotOffered;
    working_.effect = static_cast<uint8_t>(number);
    Store();
    const EffectTraits* e = FindEffect(number);
    // The effect byte is stored even for an effect without traits, but nothing is written to the
    // keyboard for it.
    if (e == nullptr) return kResultSuccess;
    // Effects that use multicolour are written together with the current multicolour flag, in one
    // transaction after the effect byte.
    if (e->writesMulticolour)
        return WriteLightingFields(keyboard_, profile_, {Field(kFieldEffect, {static_cast<uint8_t>(number)}),
                                              Field(kFieldMulticolour, {static_cast<uint8_t>(working_.multicolour ? 1 : 0)})});
    return WriteLightingFields(keyboard_, profile_, {Field(kFieldEffect, {static_cast<uint8_t>(number)})});
}

int LightingSession::SelectEffect(int number) {
    const int position = effects_.PositionOf(number);
    if (position < 0) return kResultNotOffered;
    return SelectEffectAt(position);
}

int LightingSession::SetBrightness(int value) {
    if (value < 0 || value > kMaxBrightness) return kResultOutOfRange;
    // An unchanged value returns success without touching the keyboard.
    if (value == working_.brightness) return kResultSuccess;
    working_.brightness = static_cast<uint8_t>(value);
    Store();
    return WriteLightingFields(keyboard_, profile_, {Field(kFieldBrightness, {working_.brightness})});
}

int LightingSession::SetSpeedPosition(int position) {
    if (position < 0 || position > kMaxSpeed) return kResultOutOfRange;
    // The control runs opposite to the stored value: position 0 stores kMaxSpeed, and position
    // kMaxSpeed stores 0. SpeedPosition reverses this.
    const uint8_t stored = static_cast<uint8_t>(kMaxSpeed - position);
    if (stored == working_.speed) return kResultSuccess;
    working_.speed = stored;
    Store();
    return WriteLightingFields(keyboard_, profile_, {Field(kFieldSpeed, {stored})});
}

int LightingSession::SetDirection(uint8_t value) {
    // Only the two direction constants are accepted; unlike brightness and speed, an unchanged
    // direction is written again.
    if (value != kDirectionFirst && value != kDirectionSecond) return kResultOutOfRange;
    working_.direction = value;
    Store();
    return WriteLightingFields(keyboard_, profile_, {Field(kFieldDirection, {value})});
}

int LightingSession::SetColour(uint32_t colour) {
    working_.multicolour = false;
    // Only the low 24 bits are kept. A single colour turns multicolour off, and the flag is
    // written before the colour.
    working_.colour = colour & 0xFFFFFF;
    Store();
    return WriteLightingFields(keyboard_, profile_, {Field(kFieldMulticolour, {0}), ColourField(kFieldColour, working_.colour)});
}

int LightingSession::SetMulticolour(bool on) {
    working_.multicolour = on;
    Store();
    return WriteLightingFields(keyboard_, profile_, {Field(kFieldMulticolour, {static_cast<uint8_t>(on ? 1 : 0)})});
}

int LightingSession::SetColourChoice(int choice) {
    // Choices 0 to 3 are accepted.
    if (choice < 0 || choice > 3) return kResultOutOfRange;
    working_.colourChoice = static_cast<uint8_t>(choice);
    Store();
    return WriteLightingFields(keyboard_, profile_, {Field(kFieldColourChoice, {working_.colourChoice})});
}

int LightingSession::SetReportRate(int index) {
    if (index < 0 || index > kMaxReportRate) return kResultOutOfRange;
    working_.reportRate = static_cast<uint8_t>(index);
    Store();
    return WriteLightingFields(keyboard_, profile_, {Field(kFieldReportRate, {working_.reportRate})});
}

int LightingSession::SetExtraColour(int n, uint32_t colour) {
    // Only colours 2 and 3 are handled here; the first colour goes through SetColour.
    if (n != 2 && n != 3) return kResultOutOfRange;
    colour &= 0xFFFFFF;
    (n == 2 ? working_.secondMulticolour : working_.thirdMulticolour) = false;
    (n == 2 ? working_.secondColour : working_.thirdColour) = colour;
    Store();
    // Same order as SetColour: the matching multicolour flag is cleared first, then the 3 colour
    // bytes follow.
    return WriteLightingFields(keyboard_, profile_, {Field(n == 2 ? kFieldSecondMulticolour : kFieldThirdMulticolour, {0}),
                                                     ColourField(n == 2 ? kFieldSecondColour : kFieldThirdColour, colour)});
}

int LightingSession::SetExtraMulticolour(int n, bool on) {
    if (n != 2 && n != 3) return kResultOutOfRange;
    (n == 2 ? working_.secondMulticolour : working_.thirdMulticolour) = on;
    Store();
    return WriteLightingFields(keyboard_, profile_, {Field(n == 2 ? kFieldSecondMulticolour : kFieldThirdMulticolour,
                                                           {static_cast<uint8_t>(on ? 1 : 0)})});
}

int LightingSession::RestoreDefaults() {
    const auto bytes = DefaultRecordBytes();
    // All default bytes go out as one write at field 0, the profile's block start.
    LightingField f{0, {}, static_cast<int>(bytes.size())};
    std::copy(bytes.begin(), bytes.end(), f.bytes.begin());
    // The default bytes overwrite the front of a copy of the current raw record, and bytes past
    // them keep their values. The working set is then decoded again from the result.
    std::array<uint8_t, kLightingBytes> raw = working_.raw;
    std::copy(bytes.begin(), bytes.end(), raw.begin());
    working_ = DecodeLightingRecord(raw.data());
    Store();
    return WriteLightingFields(keyboard_, profile_, {f});
}

}  // namespace kv
