// The keyboard as one object: its command set. Every operation builds one or more 64-byte command reports
// and exchanges each for the keyboard's answer; each takes what it aims at (a profile, an offset) as an
// argument, so nothing here reads the program's state. All are blocking, return a result code
// (kResultSuccess = 1, device/commands.h) and never show anything; callers decide what to tell the user.
// Never call them from the HID service's callback.
//
// The program holds one ExchangeKeyboard, over the bound HID service; tests may pass a keyboard in memory.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "device/commands.h"
#include "device/keyboard_data_link.h"

namespace kv {

class Keyboard : public KeyboardDataLink {
public:
    // SendBegin, SendEnd (waits 10 ms before sending), ReadKeyTable/WriteKeyTable (profile 3 or more returns
    // kResultBadProfile), ReadMacroArea/WriteMacroArea (chunks of 56 bytes at offsets 0, 56, ...; a count
    // whose last chunk offset exceeds 0xFFFF returns kResultBadLength without sending anything) come from
    // KeyboardDataLink.
    [[nodiscard]] virtual int ReadInfo(uint8_t out[kInfoSize]) = 0;
    [[nodiscard]] virtual int WriteInfo(const uint8_t in[kInfoSize]) = 0;
    // All 56 answer payload bytes are copied to out, whatever the length.
    [[nodiscard]] virtual int ReadLighting(uint8_t out[kPayloadSize], int length, int offset) = 0;
    // length over 56 returns kResultBadLength.
    [[nodiscard]] virtual int WriteLighting(const uint8_t* data, int length, int offset) = 0;
    [[nodiscard]] virtual int ReadDefaultKeyTable(uint8_t out[kKeyTableSize]) = 0;
    // Writes length colour bytes at (profile × 512 + firstKey × 3), on the page of the profile given (0-2);
    // length over 56 returns kResultBadLength.
    [[nodiscard]] virtual int WriteKeyColors(int profile, const uint8_t* data, int length, int firstKey) = 0;
    // Not awaited: returns the HID service's result for the write (> 0 = accepted).
    [[nodiscard]] virtual int EnterBootMode() = 0;

    // The keyboard's current on-board profile, cached (-1 = empty).
    [[nodiscard]] virtual int GetDeviceProfile();  // cached value, or read from the information block; -1 on failure
    [[nodiscard]] int CachedDeviceProfile();       // the cached value only (never asks the keyboard); -1 when none
    // Read-modify-write of the information block; updates the cache. 1, the failing command's result, or
    // kResultBadProfile for a profile outside 0..2 (nothing sent).
    [[nodiscard]] virtual int WriteDeviceProfile(int profile);
    void SetDeviceProfile(int profile) { (void)WriteDeviceProfile(profile); }
    virtual void ClearDeviceProfileCache();  // on every detach

protected:
    // Where the cached profile is kept: the keyboard's own, unless it shares one with its link.
    [[nodiscard]] virtual std::atomic<int>& ProfileCache() { return profileCache_; }

private:
    std::atomic<int> profileCache_{-1};
};

// The command set over the exchange (device/exchange.h) with the bound HID service. Each exchange takes the
// keyboard's turn (keyboard_bracket.h). Its profile cache belongs to the link: binding empties it.
class ExchangeKeyboard final : public Keyboard {
public:
    [[nodiscard]] int SendBegin() override;
    [[nodiscard]] int SendEnd() override;
    [[nodiscard]] int ReadInfo(uint8_t out[kInfoSize]) override;
    [[nodiscard]] int WriteInfo(const uint8_t in[kInfoSize]) override;
    [[nodiscard]] int ReadLighting(uint8_t out[kPayloadSize], int length, int offset) override;
    [[nodiscard]] int WriteLighting(const uint8_t* data, int length, int offset) override;
    [[nodiscard]] int ReadKeyTable(uint8_t* out, unsigned profile) override;
    [[nodiscard]] int WriteKeyTable(const uint8_t* in, unsigned profile) override;
    [[nodiscard]] int ReadMacroArea(uint8_t* out, std::size_t count) override;
    [[nodiscard]] int WriteMacroArea(const uint8_t* in, std::size_t count) override;
    [[nodiscard]] int ReadDefaultKeyTable(uint8_t out[kKeyTableSize]) override;
    [[nodiscard]] int WriteKeyColors(int profile, const uint8_t* data, int length, int firstKey) override;
    [[nodiscard]] int EnterBootMode() override;

protected:
    [[nodiscard]] std::atomic<int>& ProfileCache() override;
};

}  // namespace kv
