// The keyboard's command codes, result codes and memory sizes. The operations themselves are those of
// Keyboard (device/keyboard.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

// Result codes of every command operation.
inline constexpr int kResultSuccess = 1;
inline constexpr int kResultNoDevice = 0;        // vendor collection absent, or waiting for the answer failed
inline constexpr int kResultWriteRefused = -1;   // the HID service refused the write
inline constexpr int kResultNoAnswer = -2;       // no matching answer after three attempts
inline constexpr int kResultKeyboardHeld = -3;   // another program holds the keyboard without sharing it
inline constexpr int kResultStatusFF = -102;     // the answer's status byte was 0xFF
inline constexpr int kResultStatusFE = -103;     // the answer's status byte was 0xFE
inline constexpr int kResultBadProfile = -201;   // key table profile number 3 or more; nothing sent
inline constexpr int kResultBadLength = -202;    // a length the report cannot carry (payload over 56 bytes,
                                                 // an area offset beyond 16 bits); nothing sent

inline constexpr std::size_t kReportSize = 64;
inline constexpr std::size_t kPayloadSize = 56;
inline constexpr std::size_t kInfoSize = 44;
inline constexpr std::size_t kKeyTableSize = 378;
inline constexpr std::size_t kLightingRecordSize = 42;
inline constexpr std::size_t kKeyColorPageSize = 512;
inline constexpr std::size_t kMacroAreaLimit = 255 * 128;  // largest capacity the information block can state

enum CommandCode : uint8_t {
    CMD_BEGIN = 1,
    CMD_END = 2,
    CMD_READ_INFO = 3,
    CMD_WRITE_INFO = 4,
    CMD_READ_LIGHTING = 5,
    CMD_WRITE_LIGHTING = 6,
    CMD_READ_KEYTABLE = 7,
    CMD_WRITE_KEYTABLE = 8,
    CMD_READ_MACROS = 9,
    CMD_WRITE_MACROS = 10,
    CMD_READ_DEFAULT_KEYTABLE = 15,
    CMD_WRITE_KEYCOLORS = 17,
    CMD_ENTER_BOOT = 0xEE,
};

// Information block fields.
inline constexpr std::size_t kInfoFirmwareOffset = 8;   // u16 little-endian, 0x0103 = "V0103"
inline constexpr std::size_t kInfoProfileOffset = 10;   // current on-board profile 0..2
inline constexpr std::size_t kInfoCapacityOffset = 11;  // macro area capacity in units of 128 bytes
inline constexpr std::size_t kInfoEffectsOffset = 12;   // up to 32 effect numbers, 0 = empty slot

}  // namespace kv
