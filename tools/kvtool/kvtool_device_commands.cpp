/*
 * Implements the info, keytable and profile commands. Each one checks its arguments first,
 * printing a message and returning kExitUsage when they are wrong. It then makes a single Keyboard
 * call and turns any result other than kResultSuccess into a "kvtool: <text> (result N)" line
 * through Failed. info, and profile without a number, both read the same info block at fixed
 * offsets; keytable prints the raw block in hex, and profile with a number writes the new profile.
 */
#include "kvtool_device_commands.h"

#include <cstdint>

#include "device/keyboard.h"
#include "device/result_text.h"

namespace kv::tool {
namespace {

// Uses DescribeResult's text for the message, adds the numeric code, and exits 1.
int Failed(const ToolIo& io, int result) { return ReportFailure(io, DescribeResult(result), result); }

// Bytes in hex, 16 to a line, each line led by the offset of its first byte.
void PrintHex(std::FILE* out, const uint8_t* bytes, std::size_t count) {
    for (std::size_t line = 0; line < count; line += 16) {
        // Each line starts with the four-digit hex offset of its first byte. For 40 bytes, the
        // lines start 0000, 0010 and 0020, and the last line holds 8 bytes.
        std::fprintf(out, "%04zx:", line);
        for (std::size_t i = line; i < count && i < line + 16; ++i) std::fprintf(out, " %02x", bytes[i]);
        std::fputc('\n', out);
    }
}

}  // namespace

int RunInfo(const std::vector<std::string>& args, const ToolIo& io, Keyboard& keyboard) {
    if (!args.empty()) {
        std::fprintf(io.err, "kvtool: info takes no arguments\n");
        return kExitUsage;
    }
    uint8_t info[kInfoSize] = {};
    const int result = keyboard.ReadInfo(info);
    if (result != kResultSuccess) return Failed(io, result);
    // Two bytes, low byte first: the bytes 0x34 and 0x12 give 0x1234, which prints as V1234.
    const unsigned firmware = info[kInfoFirmwareOffset] | (info[kInfoFirmwareOffset + 1] << 8);
    std::fprintf(io.out, "firmware        V%04X\n", firmware);
    std::fprintf(io.out, "profile         %u\n", info[kInfoProfileOffset]);
    // The capacity byte counts 128-byte units, so a stored 4 prints 512 bytes.
    std::fprintf(io.out, "macro capacity  %u bytes\n", info[kInfoCapacityOffset] * 128u);
    std::fprintf(io.out, "effects        ");
    bool any = false;
    // Each nonzero byte from the effects offset to the end of the block is printed as an effect
    // number, and zeros are skipped wherever they fall. When every byte is zero, "none" is
    // printed.
    for (std::size_t i = kInfoEffectsOffset; i < kInfoSize; ++i) {
        if (info[i] == 0) continue;
        std::fprintf(io.out, " %u", info[i]);
        any = true;
    }
    std::fprintf(io.out, any ? "\n" : " none\n");
    return kExitOk;
}

int RunKeyTable(const std::vector<std::string>& args, const ToolIo& io, Keyboard& keyboard) {
    // Exactly one character from '0' to '2' is accepted; "00", "3" and "-1" are all rejected.
    if (args.size() != 1 || args[0].size() != 1 || args[0][0] < '0' || args[0][0] > '2') {
        std::fprintf(io.err, "kvtool: keytable takes a profile number 0, 1 or 2\n");
        return kExitUsage;
    }
    uint8_t block[kKeyTableSize] = {};
    const int result = keyboard.ReadKeyTable(block, static_cast<unsigned>(args[0][0] - '0'));
    if (result != kResultSuccess) return Failed(io, result);
    PrintHex(io.out, block, kKeyTableSize);
    return kExitOk;
}

// The keyboard's on-board profile, counted 1-3 as on its keys; with a number, switched to it.
int RunProfile(const std::vector<std::string>& args, const ToolIo& io, Keyboard& keyboard) {
    if (args.size() > 1 || (args.size() == 1 && (args[0].size() != 1 || args[0][0] < '1' || args[0][0] > '3'))) {
        std::fprintf(io.err, "kvtool: profile takes no argument or a profile number 1, 2 or 3\n");
        return kExitUsage;
    }
    if (args.empty()) {
        uint8_t info[kInfoSize] = {};
        const int result = keyboard.ReadInfo(info);
        if (result != kResultSuccess) return Failed(io, result);
        // The block holds the profile counted from 0, so a stored 0 prints 1.
        std::fprintf(io.out, "%u\n", info[kInfoProfileOffset] + 1u);
        return kExitOk;
    }
    // Turns '1'-'3' back into the 0-2 that the keyboard takes.
    const int result = keyboard.WriteDeviceProfile(args[0][0] - '1');
    if (result != kResultSuccess) return Failed(io, result);
    return kExitOk;
}

}  // namespace kv::tool
