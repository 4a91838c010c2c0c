// The command set over the in-process service: report bytes, chunking, result codes and the profile cache.
#include <gtest/gtest.h>

#include <numeric>

#include "device/keyboard.h"
#include "device/keyboard_bracket.h"
#include "device/report.h"
#include "fake_hid_service.h"

namespace kv {
namespace {

using test::FakeAnswer;
using test::FakeHidService;
using test::LengthOf;
using test::OffsetOf;

// Each test gets a fresh fake service bound in SetUp and its own ExchangeKeyboard, so logged
// writes and call counts start empty.
class DeviceCommands : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test::BindFake(fake)); }
    void TearDown() override {
        CloseKeyboardBracket();  // a case that sent a begin alone leaves no bracket to the next
    }

    // Writes of one command, in order.
    std::vector<Report> Sent(uint8_t command) const {
        std::vector<Report> out;
        for (const auto& w : fake.Writes())
            if (w.report[kCommandByte] == command) out.push_back(w.report);
        return out;
    }

    FakeHidService fake;
    ExchangeKeyboard keyboard;
};

// Byte 0 is 4, and bytes 1-2 hold the checksum low byte first. It adds the 61 bytes from 3 to 63:
// the command, length 56, offset bytes 0x34 and 0x12, and 56 payload bytes of 0xFF.
TEST(CommandReport, ChecksumIsTheSumOfBytes3To63LittleEndian) {
    Report r = MakeRequest(CMD_WRITE_MACROS, 56, 0x1234);
    for (std::size_t i = kPayloadByte; i < kReportSize; ++i) r[i] = 0xFF;
    SealReport(r);
    const unsigned expected = CMD_WRITE_MACROS + 56 + 0x34 + 0x12 + 56 * 0xFF;
    EXPECT_EQ(r[1] | (r[2] << 8), static_cast<int>(expected));
    EXPECT_EQ(r[0], 4);

    Report all{};
    all.fill(0xFF);
    // 61 × 255 = 15555, below 65535, so two bytes always hold the sum.
    EXPECT_EQ(ReportChecksum(all), 61 * 255);  // the largest sum still fits 16 bits
}

// Begin, seven key-table chunks and End make nine writes. Begin's checksum is 1 because byte 3 is
// the only non-zero one of its bytes 3-7.
TEST_F(DeviceCommands, EveryRequestIsSealedAndBeginHasItsFixedBytes) {
    ASSERT_EQ(keyboard.SendBegin(), kResultSuccess);
    uint8_t block[kKeyTableSize];
    std::iota(block, block + kKeyTableSize, uint8_t{7});
    ASSERT_EQ(keyboard.WriteKeyTable(block, 1), kResultSuccess);
    ASSERT_EQ(keyboard.SendEnd(), kResultSuccess);

    const auto writes = fake.Writes();
    ASSERT_EQ(writes.size(), 9u);
    const Report& begin = writes[0].report;
    EXPECT_EQ(begin[0], 4);
    EXPECT_EQ(begin[1], 0x01);
    EXPECT_EQ(begin[2], 0x00);
    EXPECT_EQ((std::vector<uint8_t>(begin.begin() + 3, begin.begin() + 8)), (std::vector<uint8_t>{1, 0, 0, 0, 0}));
    for (const auto& w : writes) {
        EXPECT_EQ(w.length, 64u);
        EXPECT_EQ(w.report[1] | (w.report[2] << 8), ReportChecksum(w.report));
        EXPECT_EQ(w.collection.usagePage, kVendorCollection.usagePage);
        EXPECT_FALSE(w.callbackPassed);
        EXPECT_EQ(w.tag, 0u);
    }
}

// 378 bytes go as 6 × 56 + 42. Profile 2 starts at 2 × 378 = 756, written little-endian in bytes
// 5-6 as F4 02 (0x02F4).
TEST_F(DeviceCommands, KeyTableGoesAsSixChunksOf56AndOneOf42) {
    uint8_t block[kKeyTableSize];
    std::iota(block, block + kKeyTableSize, uint8_t{1});
    ASSERT_EQ(keyboard.WriteKeyTable(block, 2), kResultSuccess);

    const auto chunks = Sent(CMD_WRITE_KEYTABLE);
    ASSERT_EQ(chunks.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(LengthOf(chunks[i]), i < 6 ? 56 : 42) << "chunk " << i;
        EXPECT_EQ(OffsetOf(chunks[i]), 756 + 56 * i) << "chunk " << i;
    }
    EXPECT_EQ(chunks[0][5], 0xF4);
    EXPECT_EQ(chunks[0][6], 0x02);
    // The last chunk reuses the request: bytes past its 42 keep the previous chunk's, and the checksum covers them.
    for (int i = 42; i < 56; ++i) EXPECT_EQ(chunks[6][kPayloadByte + i], block[280 + i]);
    // The fake stores the table at the profile's offset 756, so the three profiles sit end to end
    // in one address space.
    EXPECT_TRUE(std::equal(block, block + kKeyTableSize, fake.keyTables.begin() + 756));

    uint8_t back[kKeyTableSize] = {};
    ASSERT_EQ(keyboard.ReadKeyTable(back, 2), kResultSuccess);
    EXPECT_TRUE(std::equal(block, block + kKeyTableSize, back));
    const auto reads = Sent(CMD_READ_KEYTABLE);
    ASSERT_EQ(reads.size(), 7u);
    // The last read chunk is at 756 + 6 × 56 = 1092 and asks for the remaining 42 bytes.
    EXPECT_EQ(OffsetOf(reads[6]), 756 + 336);
    EXPECT_EQ(LengthOf(reads[6]), 42);
}

// Only profiles 0-2 exist. -1 cast to unsigned becomes the largest value and is refused the same
// way, before any report.
TEST_F(DeviceCommands, ProfileThreeOrMoreIsRefusedWithoutSending) {
    uint8_t block[kKeyTableSize] = {};
    EXPECT_EQ(keyboard.ReadKeyTable(block, 3), kResultBadProfile);
    EXPECT_EQ(keyboard.WriteKeyTable(block, 3), kResultBadProfile);
    EXPECT_EQ(keyboard.ReadKeyTable(block, static_cast<unsigned>(-1)), kResultBadProfile);
    EXPECT_TRUE(fake.Writes().empty());
    EXPECT_EQ(fake.CountCalls(), 1);  // the binding's presence question only
}

// Chunks follow the count asked for: 16 bytes make one chunk at 0, and a count of 0 sends nothing
// at all.
TEST_F(DeviceCommands, MacroAreaChunkingFollowsTheCount) {
    uint8_t header[16] = {};
    ASSERT_EQ(keyboard.ReadMacroArea(header, 16), kResultSuccess);
    auto reads = Sent(CMD_READ_MACROS);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(LengthOf(reads[0]), 16);
    EXPECT_EQ(OffsetOf(reads[0]), 0);

    EXPECT_EQ(keyboard.WriteMacroArea(nullptr, 0), kResultSuccess);
    EXPECT_EQ(fake.WritesOf(CMD_WRITE_MACROS), 0);

    // 32640 = 582 × 56 + 48, so the last chunk starts at 32592 with 48 bytes.
    std::vector<uint8_t> area(32640);
    std::iota(area.begin(), area.end(), uint8_t{3});
    ASSERT_EQ(keyboard.WriteMacroArea(area.data(), area.size()), kResultSuccess);
    const auto writes = Sent(CMD_WRITE_MACROS);
    ASSERT_EQ(writes.size(), 583u);  // 582 x 56 + 48
    EXPECT_EQ(OffsetOf(writes.back()), 582 * 56);
    EXPECT_EQ(LengthOf(writes.back()), 48);
    EXPECT_TRUE(std::equal(area.begin(), area.end(), fake.macros.begin()));
}

// Lighting and key colours go in one report, so 57 bytes, one more than the 56-byte payload, are
// refused with nothing sent.
TEST_F(DeviceCommands, LengthsTheReportCannotCarryAreRefused) {
    std::vector<uint8_t> big(70000);
    EXPECT_EQ(keyboard.WriteLighting(big.data(), 57, 0), kResultBadLength);
    EXPECT_EQ(keyboard.WriteKeyColors(0, big.data(), 57, 0), kResultBadLength);
    // The last chunk would start past offset 0xFFFF and wrap onto the start of the area.
    EXPECT_EQ(keyboard.WriteMacroArea(big.data(), 65520 + 56 + 1), kResultBadLength);
    EXPECT_EQ(keyboard.ReadMacroArea(big.data(), 70000), kResultBadLength);
    EXPECT_TRUE(fake.Writes().empty());
    // The last chunk may start at 65520 and run to its full 56 bytes.
    EXPECT_EQ(keyboard.WriteMacroArea(big.data(), 65520 + 56), kResultSuccess);
    EXPECT_EQ(OffsetOf(fake.Writes().back().report), 65520);
}

// ReadInfo asks for 44 bytes. ReadLighting(light, 56, 84) returns 56 bytes from offset 84 of the
// lighting area, and WriteLighting puts its bytes at the offset given, here 47 to 49.
TEST_F(DeviceCommands, InformationLightingAndColoursUseTheirFields) {
    for (std::size_t i = 0; i < kInfoSize; ++i) fake.info[i] = static_cast<uint8_t>(0xA0 + i);
    uint8_t info[kInfoSize] = {};
    ASSERT_EQ(keyboard.ReadInfo(info), kResultSuccess);
    EXPECT_TRUE(std::equal(info, info + kInfoSize, fake.info.begin()));
    EXPECT_EQ(LengthOf(Sent(CMD_READ_INFO)[0]), 44);

    for (std::size_t i = 0; i < fake.lighting.size(); ++i) fake.lighting[i] = static_cast<uint8_t>(i);
    uint8_t light[kPayloadSize] = {};
    ASSERT_EQ(keyboard.ReadLighting(light, 56, 84), kResultSuccess);
    EXPECT_EQ(light[0], 84);
    EXPECT_EQ(light[55], 84 + 55);  // all 56 bytes, whatever the record's length

    const uint8_t field[3] = {9, 8, 7};
    ASSERT_EQ(keyboard.WriteLighting(field, 3, 42 + 5), kResultSuccess);
    EXPECT_EQ(fake.lighting[47], 9);
    EXPECT_EQ(fake.lighting[49], 7);

    ASSERT_EQ(keyboard.WriteKeyColors(2, field, 3, 18), kResultSuccess);
    const Report colours = Sent(CMD_WRITE_KEYCOLORS)[0];
    // Key colours are addressed as profile × 512 + key × 3: profile 2, key 18 gives 1024 + 54 =
    // 1078.
    EXPECT_EQ(OffsetOf(colours), 2 * 512 + 18 * 3);
    EXPECT_EQ(LengthOf(colours), 3);

    // Nothing copied for a length of 0 or less.
    ASSERT_EQ(keyboard.WriteLighting(field, 0, 0), kResultSuccess);
    EXPECT_EQ(Sent(CMD_WRITE_LIGHTING).back()[kPayloadByte], 0);
}

// Boot mode sends zero checksum bytes and 0xEE in bytes 3 and 4. It returns the write's own result
// without waiting for an answer: 1 while the keyboard stays silent, 0 when the write fails.
TEST_F(DeviceCommands, EnterBootModeHasNoChecksumAndAwaitsNothing) {
    fake.responder = [](const Report&, int) { return FakeAnswer{}; };  // the keyboard says nothing
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(keyboard.EnterBootMode(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    const auto writes = fake.Writes();
    ASSERT_EQ(writes.size(), 1u);
    const Report& r = writes[0].report;
    EXPECT_EQ(r[0], 4);
    EXPECT_EQ(r[1], 0);
    EXPECT_EQ(r[2], 0);
    EXPECT_EQ(r[3], 0xEE);
    EXPECT_EQ(r[4], 0xEE);
    EXPECT_EQ(r[7], 0);
    EXPECT_EQ(fake.CountCalls(), 1);  // no presence test of its own

    fake.writeResult = 0;
    EXPECT_EQ(keyboard.EnterBootMode(), 0);
}

// The chunk at offset 56 always answers FE. It is sent three times, then the transfer ends without
// the third chunk and returns kResultStatusFE.
TEST_F(DeviceCommands, StatusFEOnTheSecondChunkStopsTheTransfer) {
    fake.responder = [this](const Report& request, int) {
        FakeAnswer a = fake.ModelAnswer(request);
        if (OffsetOf(request) == 56) (*a.bytes)[kStatusByte] = 0xFE;
        return a;
    };
    uint8_t block[kKeyTableSize];
    std::iota(block, block + kKeyTableSize, uint8_t{50});
    EXPECT_EQ(keyboard.WriteKeyTable(block, 0), kResultStatusFE);
    const auto chunks = Sent(CMD_WRITE_KEYTABLE);
    ASSERT_EQ(chunks.size(), 4u);  // chunk 1 once, chunk 2 three times, chunk 3 never
    EXPECT_EQ(OffsetOf(chunks[0]), 0);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(chunks[i], chunks[1]);
    EXPECT_TRUE(std::equal(block, block + 56, fake.keyTables.begin()));  // the first chunk stays written
}

// FF and FE each map to a failure of their own, and other statuses such as 0x01 and 0x80 count as
// success.
TEST_F(DeviceCommands, StatusValuesMapToResults) {
    struct Case {
        uint8_t status;
        int result;
    };
    for (const Case c : {Case{0xFF, kResultStatusFF}, Case{0xFE, kResultStatusFE}, Case{0x01, kResultSuccess},
                         Case{0x80, kResultSuccess}}) {
        fake.responder = [this, c](const Report& request, int) {
            FakeAnswer a = fake.ModelAnswer(request);
            (*a.bytes)[kStatusByte] = c.status;
            return a;
        };
        EXPECT_EQ(keyboard.SendBegin(), c.result) << "status " << int(c.status);
    }
}

// With no device, every command returns kResultNoDevice before writing anything.
TEST_F(DeviceCommands, AbsentKeyboardFailsEveryCommandWithZero) {
    fake.deviceCount = 0;
    uint8_t block[kKeyTableSize] = {};
    EXPECT_EQ(keyboard.SendBegin(), kResultNoDevice);
    EXPECT_EQ(keyboard.ReadDefaultKeyTable(block), kResultNoDevice);
    EXPECT_EQ(keyboard.WriteMacroArea(block, 100), kResultNoDevice);
    EXPECT_TRUE(fake.Writes().empty());
}

TEST_F(DeviceCommands, DefaultKeyTableReadsItsOwnAddressSpace) {
    std::iota(fake.defaultKeyTable.begin(), fake.defaultKeyTable.end(), uint8_t{11});
    uint8_t block[kKeyTableSize] = {};
    ASSERT_EQ(keyboard.ReadDefaultKeyTable(block), kResultSuccess);
    EXPECT_TRUE(std::equal(block, block + kKeyTableSize, fake.defaultKeyTable.begin()));
    // The default table is read from offset 0 of its own space, so its last chunk is at 336, not
    // at a profile's offset.
    EXPECT_EQ(OffsetOf(Sent(CMD_READ_DEFAULT_KEYTABLE).back()), 336);
}

// The profile byte of the information block is cached after one read. Setting it reads the block
// again and writes it back with only that byte changed. A refused write empties the cache, and
// out-of-range values send nothing.
TEST_F(DeviceCommands, ProfileCacheReadsTheBlockOnceAndEmptiesOnAFailedWrite) {
    fake.info[kInfoProfileOffset] = 1;
    fake.info[3] = 0x5A;
    EXPECT_EQ(keyboard.GetDeviceProfile(), 1);
    EXPECT_EQ(keyboard.GetDeviceProfile(), 1);
    EXPECT_EQ(fake.WritesOf(CMD_READ_INFO), 1);

    // A successful switch: read-modify-write of byte 10 only, and the cache follows without reading.
    keyboard.SetDeviceProfile(2);
    EXPECT_EQ(fake.info[kInfoProfileOffset], 2);
    EXPECT_EQ(fake.info[3], 0x5A);
    EXPECT_EQ(keyboard.GetDeviceProfile(), 2);
    EXPECT_EQ(fake.WritesOf(CMD_READ_INFO), 2);

    // The write fails: the cache is emptied and the next question reads the block again.
    fake.responder = [this](const Report& request, int) {
        if (request[kCommandByte] != CMD_WRITE_INFO) return fake.ModelAnswer(request);
        std::vector<uint8_t> refused(request.begin(), request.end());
        refused[kStatusByte] = 0xFF;  // refused, nothing stored
        return FakeAnswer{refused, {}};
    };
    EXPECT_EQ(keyboard.WriteDeviceProfile(0), kResultStatusFF);
    EXPECT_EQ(keyboard.GetDeviceProfile(), 2);
    // The refused write needed its own read (3), and the emptied cache costs one more (4). The
    // fake kept 2, so 2 comes back.
    EXPECT_EQ(fake.WritesOf(CMD_READ_INFO), 4);

    // Out of range or negative: nothing is sent, the cache stays.
    const auto before = fake.Writes().size();
    keyboard.SetDeviceProfile(-1);
    EXPECT_EQ(keyboard.WriteDeviceProfile(3), kResultBadProfile);
    EXPECT_EQ(fake.Writes().size(), before);
    EXPECT_EQ(keyboard.GetDeviceProfile(), 2);

    // A failed read leaves the cache empty and says -1.
    keyboard.ClearDeviceProfileCache();
    fake.deviceCount = 0;
    // With the device gone the read fails, the cache stays empty and -1 is returned. Once the
    // device returns, the block is read again.
    EXPECT_EQ(keyboard.GetDeviceProfile(), -1);
    fake.deviceCount = 1;
    EXPECT_EQ(keyboard.GetDeviceProfile(), 2);
}

}  // namespace
}  // namespace kv
