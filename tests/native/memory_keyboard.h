// A keyboard in memory for the tests of what talks to the keyboard: its information block, lighting area,
// per-key colour pages, key tables and macro area, answering every command at once. Each command is kept as
// the request report it would send (one per 56-byte chunk), so a test reads commands, offsets and payloads
// as the keyboard receives them. A failing status can be set: every command then answers with it and
// changes nothing.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "device/keyboard.h"
#include "device/report.h"

namespace kv::test {

// Every override below records its request through Command before deciding anything, so with
// failure set the requests still pile up in received while the areas keep their bytes.
class MemoryKeyboard final : public Keyboard {
public:
    // The last record starts at offset 84, so a 56-byte read there ends at 140, still inside the
    // 256 bytes.
    static constexpr std::size_t kLightingArea = 256;  // three 42-byte records; reads of 56 run past the last
    // One page per profile; WriteKeyColors addresses three bytes per key within its profile's
    // page.
    static constexpr std::size_t kColourArea = 3 * kKeyColorPageSize;

    std::array<uint8_t, kInfoSize> info{};
    std::vector<uint8_t> lighting = std::vector<uint8_t>(kLightingArea, 0);
    std::vector<uint8_t> colours = std::vector<uint8_t>(kColourArea, 0);
    std::vector<uint8_t> keyTables = std::vector<uint8_t>(3 * kKeyTableSize, 0);
    std::vector<uint8_t> defaultKeyTable = std::vector<uint8_t>(kKeyTableSize, 0);
    // Starts as all 0xFF up to kMacroAreaLimit; writes past that size are dropped by CopyIn and
    // reads past it come back as zeros.
    std::vector<uint8_t> macros = std::vector<uint8_t>(kMacroAreaLimit, 0xFF);
    // EnterBootMode turns this into 1 or 0 instead of returning it.
    int failure = kResultSuccess;  // when set, every command answers with this result
    // Holds every request in order, failed ones included, with one entry per chunk for the chunked
    // commands.
    std::vector<Report> received;

    // The effect numbers the information block offers, in display order.
    void SetEffects(std::initializer_list<uint8_t> effects) {
        // The whole tail is cleared first, so a shorter list leaves no effect numbers from an
        // earlier call behind.
        std::fill(info.begin() + kInfoEffectsOffset, info.end(), 0);
        std::copy(effects.begin(), effects.end(), info.begin() + kInfoEffectsOffset);
    }
    // The requests received with this command code, oldest first.
    [[nodiscard]] std::vector<Report> Received(uint8_t command) const {
        std::vector<Report> found;
        for (const Report& r : received)
            if (r[kCommandByte] == command) found.push_back(r);
        return found;
    }

    int SendBegin() override { return Command(CMD_BEGIN, 0, 0, nullptr); }
    int SendEnd() override { return Command(CMD_END, 0, 0, nullptr); }
    int ReadInfo(uint8_t out[kInfoSize]) override {
        // The length field carries kInfoSize although no payload goes out; the block is copied out
        // only on success.
        const int r = Command(CMD_READ_INFO, kInfoSize, 0, nullptr);
        if (r == kResultSuccess) std::copy(info.begin(), info.end(), out);
        return r;
    }
    int WriteInfo(const uint8_t in[kInfoSize]) override {
        const int r = Command(CMD_WRITE_INFO, kInfoSize, 0, in);
        if (r == kResultSuccess) std::copy(in, in + kInfoSize, info.begin());
        return r;
    }
    int ReadLighting(uint8_t out[kPayloadSize], int length, int offset) override {
        const int r = Command(CMD_READ_LIGHTING, static_cast<std::size_t>(length), static_cast<std::size_t>(offset), nullptr);
        // Always fills kPayloadSize bytes of out, whatever length was asked. Bytes past the area's
        // end come back as zeros: offset 240 gives bytes 240..255 and then 40 zeros.
        if (r == kResultSuccess) CopyOut(lighting, static_cast<std::size_t>(offset), kPayloadSize, out);
        return r;
    }
    int WriteLighting(const uint8_t* data, int length, int offset) override {
        // A length over one payload is refused before anything is recorded. A negative length
        // becomes a request of length 0 that copies nothing.
        if (length > static_cast<int>(kPayloadSize)) return kResultBadLength;
        const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
        const int r = Command(CMD_WRITE_LIGHTING, n, static_cast<std::size_t>(offset), data);
        if (r == kResultSuccess) CopyIn(lighting, static_cast<std::size_t>(offset), n, data);
        return r;
    }
    int ReadKeyTable(uint8_t* out, unsigned profile) override {
        if (profile >= 3) return kResultBadProfile;
        // The table goes as 56-byte requests at offsets profile * kKeyTableSize, then +56, and so
        // on.
        return Chunks(CMD_READ_KEYTABLE, keyTables, profile * kKeyTableSize, kKeyTableSize, out, nullptr);
    }
    int WriteKeyTable(const uint8_t* in, unsigned profile) override {
        if (profile >= 3) return kResultBadProfile;
        return Chunks(CMD_WRITE_KEYTABLE, keyTables, profile * kKeyTableSize, kKeyTableSize, nullptr, in);
    }
    int ReadMacroArea(uint8_t* out, std::size_t count) override {
        // The count comes from the caller unchecked; CopyOut pads with zeros past the area's end.
        return Chunks(CMD_READ_MACROS, macros, 0, count, out, nullptr);
    }
    int WriteMacroArea(const uint8_t* in, std::size_t count) override {
        return Chunks(CMD_WRITE_MACROS, macros, 0, count, nullptr, in);
    }
    int ReadDefaultKeyTable(uint8_t out[kKeyTableSize]) override {
        return Chunks(CMD_READ_DEFAULT_KEYTABLE, defaultKeyTable, 0, kKeyTableSize, out, nullptr);
    }
    int WriteKeyColors(int profile, const uint8_t* data, int length, int firstKey) override {
        if (length > static_cast<int>(kPayloadSize)) return kResultBadLength;
        const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
        // Three bytes per key: profile 1, first key 10 gives kKeyColorPageSize + 30.
        const std::size_t offset = static_cast<std::size_t>(profile) * kKeyColorPageSize + static_cast<std::size_t>(firstKey) * 3;
        const int r = Command(CMD_WRITE_KEYCOLORS, n, offset, data);
        if (r == kResultSuccess) CopyIn(colours, offset, n, data);
        return r;
    }
    int EnterBootMode() override {
        // The command code fills both the command and the length byte. The return is 1 or 0 rather
        // than a result code.
        received.push_back(MakeRequest(CMD_ENTER_BOOT, CMD_ENTER_BOOT, 0));
        return failure == kResultSuccess ? 1 : 0;
    }

private:
    int Command(uint8_t command, std::size_t length, std::size_t offset, const uint8_t* payload) {
        // The length is narrowed to one byte and the offset to 32 bits, as MakeRequest takes them.
        Report request = MakeRequest(command, static_cast<uint8_t>(length), static_cast<uint32_t>(offset));
        // At most one payload is copied into the request, so a longer block is recorded only up to
        // kPayloadSize bytes.
        if (payload != nullptr) std::memcpy(request.data() + kPayloadByte, payload, std::min(length, kPayloadSize));
        received.push_back(request);
        // Every command answers with failure alone; callers move bytes only when it is
        // kResultSuccess.
        return failure;
    }
    int Chunks(uint8_t command, std::vector<uint8_t>& area, std::size_t base, std::size_t count, uint8_t* out,
               const uint8_t* in) {
        for (std::size_t position = 0; position < count; position += kPayloadSize) {
            // A count of 130 gives chunks of 56, 56 and 18 at positions 0, 56 and 112. A count of
            // 0 sends nothing and succeeds.
            const std::size_t chunk = std::min(kPayloadSize, count - position);
            const int r = Command(command, chunk, base + position, in != nullptr ? in + position : nullptr);
            // A failure stops at its first chunk: one request is recorded and no bytes move.
            if (r != kResultSuccess) return r;
            if (in != nullptr) CopyIn(area, base + position, chunk, in + position);
            if (out != nullptr) CopyOut(area, base + position, chunk, out + position);
        }
        return kResultSuccess;
    }
    static void CopyIn(std::vector<uint8_t>& area, std::size_t offset, std::size_t n, const uint8_t* from) {
        // Bytes that would land past the area's end are dropped, not grown into.
        for (std::size_t i = 0; i < n && offset + i < area.size(); ++i) area[offset + i] = from[i];
    }
    static void CopyOut(const std::vector<uint8_t>& area, std::size_t offset, std::size_t n, uint8_t* to) {
        for (std::size_t i = 0; i < n; ++i) to[i] = offset + i < area.size() ? area[offset + i] : 0;
    }
};

}  // namespace kv::test
