// The lighting core: records, effect list and preview; the lighting operations and the per-key colour map
// against a keyboard in memory, whose memory and received requests show what was written.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "device/keyboard.h"
#include "keys/key_catalogue.h"
#include "lighting/key_colour_map.h"
#include "lighting/led_numbers.h"
#include "lighting/lighting_preview.h"
#include "lighting/lighting_session.h"
#include "memory_keyboard.h"
#include "profiles/profile_file.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// ---- in memory --------------------------------------------------------------------------------------

TEST(LightingRecordTest, DecodesFieldsAndCarriesUninterpretedBytesThrough) {
    // Every byte first gets its own value from 0xA0, so a byte the decoder ignores can still be
    // checked after re-encoding. The named offsets are then set: 0 effect, 1 brightness, 2 speed,
    // 3 direction, 4 multicolour, 5 to 7 colour.
    uint8_t b[kLightingBytes];
    for (std::size_t i = 0; i < kLightingBytes; ++i) b[i] = static_cast<uint8_t>(0xA0 + i);
    b[0] = 7, b[1] = 4, b[2] = 1, b[3] = 255, b[4] = 9, b[5] = 0x10, b[6] = 0x20, b[7] = 0x30;
    // Offset 15 holds report rate 7, 17 the colour choice, 18 the effect-7 option, 19 a trigger of
    // 5, 28 and 33 the second and third multicolour flags.
    b[15] = 7, b[17] = 2, b[18] = 1, b[19] = 5, b[28] = 0, b[33] = 3;
    const LightingRecord r = DecodeLightingRecord(b);
    EXPECT_EQ(r.effect, 7);
    EXPECT_EQ(r.brightness, 4);
    EXPECT_EQ(r.speed, 1);
    EXPECT_EQ(r.direction, 255);
    EXPECT_TRUE(r.multicolour);
    // Bytes 5 to 7 read low byte first: 0x10, 0x20, 0x30 give 0x302010.
    EXPECT_EQ(r.colour, 0x302010u);
    EXPECT_EQ(r.reportRate, 3) << "a report rate above 3 loads as 3";
    EXPECT_EQ(r.colourChoice, 2);
    EXPECT_EQ(r.option7, 1);
    EXPECT_EQ(r.trigger, 0) << "a trigger style other than 0 or 1 is not taken";
    EXPECT_EQ(r.secondColour, ColourFromBytes(b + 25));
    EXPECT_FALSE(r.secondMulticolour);
    EXPECT_TRUE(r.thirdMulticolour);

    uint8_t again[kLightingBytes] = {};
    // Bytes 15 and 19 decoded as 3 and 0, yet an unedited record must encode back to 7 and 5 along
    // with every other byte.
    EncodeLightingRecord(r, again);
    EXPECT_TRUE(std::equal(b, b + kLightingBytes, again)) << "an unchanged record encodes to the bytes it came from";

    LightingRecord edited = r;
    edited.multicolour = false;
    edited.colour = 0xFF7E00;
    EncodeLightingRecord(edited, again);
    // Colour 0xFF7E00 is written low byte first as 00, 7E, FF, and byte 8 keeps its old value.
    EXPECT_EQ(again[4], 0);
    EXPECT_EQ(again[5], 0x00);
    EXPECT_EQ(again[6], 0x7E);
    EXPECT_EQ(again[7], 0xFF);
    EXPECT_EQ(again[8], b[8]);
}

// option7 reads as 0 unless the effect is 7 and byte 18 holds a value the decoder accepts; 1 with
// effect 5 and 2 with effect 7 both give 0.
TEST(LightingRecordTest, OptionOfEffect7IsReadOnlyForEffect7) {
    uint8_t b[kLightingBytes] = {};
    b[0] = 5;
    b[18] = 1;
    EXPECT_EQ(DecodeLightingRecord(b).option7, 0);
    b[0] = 7;
    b[18] = 2;
    EXPECT_EQ(DecodeLightingRecord(b).option7, 0);
}

TEST(LightingEffectsTest, EffectListMapsPositionsAndEffects) {
    uint8_t info[kInfoSize] = {};
    // The effect numbers start at info byte 12. Effect 20 is in this list, which is why
    // OffersPerKey is true here and false for the sparse list below.
    info[12] = 1, info[13] = 2, info[14] = 20;
    const EffectList list = EffectList::FromInfo(info);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.EffectAt(2), 20);
    EXPECT_EQ(list.PositionOf(20), 2);
    EXPECT_EQ(list.PositionOf(5), -1);
    // A position past the end gives effect 0, not an error.
    EXPECT_EQ(list.EffectAt(3), 0);
    EXPECT_TRUE(list.OffersPerKey());

    const uint8_t gaps[] = {0, 4, 0, 0, 17};
    // Zero slots are dropped, so positions close up: 4 is at 0 and 17 at 1.
    const EffectList sparse = EffectList::FromNumbers(gaps, sizeof gaps);
    EXPECT_EQ(sparse.Count(), 2) << "empty slots are skipped";
    EXPECT_EQ(sparse.EffectAt(1), 17);
    EXPECT_FALSE(sparse.OffersPerKey());
}

TEST(LightingEffectsTest, DirectionWordsFollowTheEffect) {
    struct Case {
        int effect;
        uint8_t value;
        const char* word;
    } cases[] = {{1, 255, "left"}, {3, 0, "right"}, {12, 255, "up"}, {12, 0, "down"}, {18, 255, "out"}, {18, 0, "in"}, {5, 0, ""}};
    for (const Case& c : cases) EXPECT_STREQ(DirectionWord(c.effect, c.value), c.word) << c.effect;
    uint8_t v = 7;
    EXPECT_TRUE(ParseDirectionWord("in", v));
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(ParseDirectionWord("sideways", v));
    // Effects 19 and 21 have no entry, though 21 is offered by the keyboard below.
    EXPECT_EQ(FindEffect(19), nullptr);
    EXPECT_EQ(FindEffect(21), nullptr);
}

TEST(LedNumbersTest, KeysAndControlsHaveTheirLeds) {
    // Key codes with 0x100 set are extended keys.
    EXPECT_EQ(LedOfKeyCode(0x01E), 64);   // A
    EXPECT_EQ(LedOfKeyCode(0x001), 0);    // Esc
    EXPECT_EQ(LedOfKeyCode(0x11C), 104);  // Num Enter
    EXPECT_EQ(LedOfKeyCode(0x15C), 116);  // Right Windows
    EXPECT_EQ(LedOfKeyCode(0x056), 85);   // the key beside Left Shift
    EXPECT_EQ(LedOfControl(kFnButtonControl), kFnLed);
    // Every G button maps to the one shared G-key LED.
    for (int b = 0; b < kGButtonCount; ++b) EXPECT_EQ(LedOfControl(ControlOfGButton(b)), kGKeyLed);
    EXPECT_EQ(LedOfControl(1058), 64);  // the A button
    EXPECT_EQ(LedOfControl(1138), kNoLed);
    // Every key drawn in the picture must have an LED, or it could not be painted.
    for (int i = 0; i < kPictureKeyCount; ++i) EXPECT_NE(LedOfKeyCode(PictureKeyCode(i)), kNoLed) << i;
}

TEST(LightingPreviewTest, HueWheelPassesThroughItsSixColours) {
    // The wheel has 192 steps, one of its six colours every 32, and it wraps both ways: 192
    // matches 0, and -1 matches 191.
    EXPECT_EQ(HueWheel(0), MakeColor(255, 1, 0));
    EXPECT_EQ(HueWheel(32), MakeColor(255, 255, 0));
    EXPECT_EQ(HueWheel(64), MakeColor(0, 255, 1));
    EXPECT_EQ(HueWheel(96), MakeColor(0, 255, 255));
    EXPECT_EQ(HueWheel(128), MakeColor(1, 0, 255));
    EXPECT_EQ(HueWheel(160), MakeColor(255, 0, 255));
    EXPECT_EQ(HueWheel(192), HueWheel(0));
    EXPECT_EQ(HueWheel(-1), HueWheel(191));
    // The level runs from 0 to 255, so 0 gives black and 255 leaves the colour unchanged.
    EXPECT_EQ(ScaleColour(0xFF8040, 0), 0u);
    EXPECT_EQ(ScaleColour(0xFF8040, 255), 0xFF8040u);
}

TEST(LightingPreviewTest, EveryEffectGivesColoursForEveryCellOrItsOwnFrame) {
    // The grid has one cell per picture key plus ten more. The first extra cell, at index
    // kPictureKeyCount, is G1.
    LightingPreview preview(LightingPreview::LedGridCells());
    ASSERT_EQ(preview.CellCount(), static_cast<std::size_t>(kPictureKeyCount + 10));
    // Runs every effect number from 1 to 21, including those without an entry, such as 19 and 21.
    for (int effect = 1; effect <= 21; ++effect) {
        for (const bool multi : {false, true}) {
            PreviewParams p{effect, multi, 0x00FF00, 255};
            std::vector<uint32_t> colours;
            bool lit = false;
            PreviewFrame frame = PreviewFrame::Colours;
            for (int step = 0; step < 60; ++step) {
                frame = preview.Step(p, colours);
                if (frame != PreviewFrame::Colours) break;
                ASSERT_EQ(colours.size(), preview.CellCount());
                lit = lit || std::any_of(colours.begin(), colours.end(), [](uint32_t c) { return c != 0; });
                // With single colour green (0x00FF00), masking out red and blue must leave 0.
                // Effects 4, 11, 12 and 18 are excused because they show other colours even then.
                if (!multi && effect != 4 && effect != 11 && effect != 12 && effect != 18) {
                    for (uint32_t c : colours) ASSERT_EQ(c & 0xFF00FF, 0u) << "single colour stays green, effect " << effect;
                }
            }
            // These effects must end with a Clear frame and effect 20 with a PerKey frame. Every
            // other effect must light at least one cell within the 60 steps.
            const bool cleared = effect == 7 || effect == 8 || effect == 9 || effect == 17 || effect == 19 || effect == 21;
            if (effect == 20) {
                EXPECT_EQ(frame, PreviewFrame::PerKey);
            } else if (cleared) {
                EXPECT_EQ(frame, PreviewFrame::Clear) << effect;
            } else {
                EXPECT_TRUE(lit) << "effect " << effect << " shows something within three seconds";
            }
        }
    }
}

TEST(LightingPreviewTest, DirectionTurnsTheWave) {
    LightingPreview preview(LightingPreview::LedGridCells());
    preview.Reset();
    std::vector<uint32_t> f1, f2, r1, r2;
    (void)preview.Step({1, true, 0, 255}, f1);
    (void)preview.Step({1, true, 0, 255}, f2);
    // Reset starts the second run from the same phase, so only the direction differs.
    preview.Reset();
    (void)preview.Step({1, true, 0, 0}, r1);
    (void)preview.Step({1, true, 0, 0}, r2);
    // G1 (column 0) moves one column's hue along the wheel each step, the other way round in reverse.
    const std::size_t g1 = kPictureKeyCount;
    EXPECT_EQ(f2[g1], HueWheel(18));
    EXPECT_EQ(r2[g1], HueWheel(-18));
}

// The effects whose preview moves or shows colours, each with a single colour and with multicolour.
constexpr int kShownEffects[] = {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 18};

// A fresh preview for every call. The comparisons below rely on two calls with the same arguments
// giving the same frame, sparks of the random effects included.
std::vector<uint32_t> FrameAfter(int effect, bool multi, int steps, int brightness, int speed) {
    LightingPreview preview(LightingPreview::LedGridCells());
    std::vector<uint32_t> colours;
    for (int i = 0; i < steps; ++i) (void)preview.Step({effect, multi, 0x3080F0, 255, brightness, speed}, colours);
    return colours;
}

TEST(LightingPreviewTest, BrightnessScalesEveryColourAsTheKeyboardDims) {
    struct Case {
        int brightness;
        int level;  // of 255
    } cases[] = {{0, 0}, {1, 51}, {2, 102}, {3, 153}, {4, 204}, {5, 255}, {-1, 0}, {9, 255}};
    for (int effect : kShownEffects) {
        for (const bool multi : {false, true}) {
            // Thirty steps: the sparks of the random effects are born, move and fade on the same keys.
            const std::vector<uint32_t> full = FrameAfter(effect, multi, 30, kPreviewFullBrightness, kPreviewDefaultSpeed);
            ASSERT_EQ(full.size(), LightingPreview::LedGridCells().size());
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << "effect " << effect << (multi ? " multicolour" : "") << ", brightness "
                                                << c.brightness);
                const std::vector<uint32_t> dimmed = FrameAfter(effect, multi, 30, c.brightness, kPreviewDefaultSpeed);
                ASSERT_EQ(dimmed.size(), full.size());
                for (std::size_t i = 0; i < full.size(); ++i) {
                    const uint32_t expected = ScaleColour(full[i], c.level);
                    for (int shift = 0; shift < 24; shift += 8) {
                        // Dimmed before or after the effect's own shading: at most one step of rounding apart.
                        const int got = static_cast<int>((dimmed[i] >> shift) & 0xFF);
                        const int want = static_cast<int>((expected >> shift) & 0xFF);
                        // Zero and full brightness must match exactly. Levels in between may
                        // differ by one step from rounding.
                        ASSERT_LE(std::abs(got - want), c.level == 255 || c.level == 0 ? 0 : 1) << "cell " << i;
                    }
                }
            }
        }
    }
}

TEST(LightingPreviewTest, SpeedChangesHowFastTheEffectSteps) {
    // The same picture after `steps` at a speed position as after `sameAsSteps` at the default speed
    // (position 2, one animation tick a step): slower positions take more steps, faster ones fewer.
    struct Case {
        int speed;
        int steps;
        int sameAsSteps;
    } cases[] = {{0, 2, 1}, {0, 20, 10}, {1, 16, 11}, {2, 5, 5}, {3, 8, 11}, {4, 8, 15}, {5, 2, 5}, {5, 8, 20}, {9, 2, 5}};
    for (int effect : kShownEffects) {
        for (const bool multi : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << "effect " << effect << (multi ? " multicolour" : "") << ", speed "
                                                << c.speed << ", " << c.steps << " steps");
                EXPECT_EQ(FrameAfter(effect, multi, c.steps, kPreviewFullBrightness, c.speed),
                          FrameAfter(effect, multi, c.sameAsSteps, kPreviewFullBrightness, kPreviewDefaultSpeed));
            }
        }
    }
    // Between whole ticks a phase moves in sixteenths: the spectrum cycle (two hues a tick) after ten steps.
    for (int speed = 0; speed < kPreviewSpeedPositions; ++speed) {
        // Each step adds the position's rate in sixteenths of a tick. Ten steps at two hues a tick
        // give 2·10·rate/16, with integer division dropping the part of a hue not yet reached.
        const int hue = 2 * 10 * kPreviewSpeedRate[speed] / 16;
        EXPECT_EQ(FrameAfter(4, true, 10, kPreviewFullBrightness, speed)[0], HueWheel(hue)) << speed;
    }
}

// ---- against a keyboard in memory --------------------------------------------------------------------

class LightingOnKeyboard : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // mkdtemp replaces the X's in place, so the array must be writable. One directory serves
        // the whole suite and is removed at teardown.
        char pattern[] = "/tmp/kvlighting-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void SetUp() override {
        // Every effect but 19 is offered, so 20 and 21 are in the list.
        keyboard_.SetEffects({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21});
        // Three records of their own: the default record with another effect, and bytes 35-41 that no
        // lighting operation writes.
        const auto defaults = DefaultRecordBytes();
        // A different effect per profile, so a record loaded for the wrong profile shows.
        const uint8_t effects[kLightingProfiles] = {4, 10, 13};
        for (std::size_t p = 0; p < kLightingProfiles; ++p) {
            uint8_t* record = keyboard_.lighting.data() + p * kLightingBytes;
            std::copy(defaults.begin(), defaults.end(), record);
            record[kFieldEffect] = effects[p];
            // Bytes from kDefaultRecordBytes to the end of each record get values distinct per
            // profile (0x30 + p·7 + i), so any write that reaches them shows.
            for (std::size_t i = kDefaultRecordBytes; i < kLightingBytes; ++i) record[i] = static_cast<uint8_t>(0x30 + p * 7 + i);
        }
        // A user directory per test, named after it, emptied first so settings files from earlier
        // runs don't count.
        user_ = dir_ / ("user-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(user_);
        fs::create_directories(user_);
    }
    Bytes Lighting() { return keyboard_.lighting; }
    Bytes Colours(int profile) {
        // Each profile's page starts at profile × kKeyColorPageSize, with three bytes per LED, so
        // LED 64 starts at byte 192.
        const auto page = keyboard_.colours.begin() + profile * static_cast<int>(kKeyColorPageSize);
        return Bytes(page, page + kKeyColorPageSize);
    }
    // The requests the keyboard received with this command code since the log was cleared.
    std::vector<Bytes> Received(uint8_t command) {
        std::vector<Bytes> found;
        for (const Report& r : keyboard_.Received(command)) found.emplace_back(r.begin(), r.end());
        return found;
    }
    void ClearLog() { keyboard_.received.clear(); }
    // A request holds its offset little-endian in bytes 5 and 6, its length in byte 4 and its data
    // from byte 8.
    static int Offset(const Bytes& r) { return r[5] | r[6] << 8; }
    static Bytes Payload(const Bytes& r) { return Bytes(r.begin() + 8, r.begin() + 8 + r[4]); }
    std::string SettingsText(int profile) {
        Bytes b;
        EXPECT_TRUE(ReadWholeFile(user_ / ("UserDengColor_" + std::to_string(profile) + ".userd"), b));
        std::string s;
        // Skips the first two bytes and keeps the low byte of each two-byte unit, which is enough
        // for the ASCII text the tests search for.
        for (std::size_t i = 2; i + 1 < b.size(); i += 2) s.push_back(static_cast<char>(b[i]));
        return s;
    }
    LightingSession ReadSession(int profile) {
        LightingSession s(keyboard_);
        // Clearing the log after Read and Load leaves only requests that the test's own steps
        // sent.
        EXPECT_EQ(s.Read(), kResultSuccess);
        s.Load(profile);
        ClearLog();
        return s;
    }

    // Static, so the suite-wide setup and teardown can set it and remove it.
    static inline fs::path dir_;
    test::MemoryKeyboard keyboard_;
    fs::path user_;
    IniFileStore store_;
};

TEST_F(LightingOnKeyboard, ReadsTheEffectListAndAllThreeRecords) {
    keyboard_.SetEffects({1, 2, 20});
    LightingSession s(keyboard_);
    ASSERT_EQ(s.Read(), kResultSuccess);
    EXPECT_EQ(s.Effects().Count(), 3);
    EXPECT_EQ(s.Effects().EffectAt(2), 20);
    EXPECT_TRUE(s.Effects().OffersPerKey());
    const Bytes mem = Lighting();
    for (int p = 0; p < 3; ++p) {
        uint8_t again[kLightingBytes];
        EncodeLightingRecord(s.Record(p), again);
        // Profile p's record starts at p × 42 in the keyboard's lighting memory.
        EXPECT_TRUE(std::equal(again, again + kLightingBytes, mem.begin() + p * 42)) << p;
    }
    s.Load(1);
    EXPECT_EQ(s.Working().effect, mem[42]);
    // The control shows 5 minus the stored speed: stored 1 shows position 4, and position 0 stores
    // 5.
    EXPECT_EQ(s.SpeedPosition(), 5 - mem[44]);
}

TEST_F(LightingOnKeyboard, FailedInformationReadEmptiesTheListAndReadsNoRecord) {
    LightingSession s = ReadSession(0);
    const uint8_t effectBefore = s.Record(1).effect;
    // A failure status makes Read return -1 and empty the effect list. It leaves the loaded
    // records alone and requests no lighting data.
    keyboard_.failure = kResultStatusFF;
    EXPECT_EQ(s.Read(), -1);
    keyboard_.failure = kResultSuccess;
    EXPECT_TRUE(s.Effects().Empty());
    EXPECT_EQ(s.Record(1).effect, effectBefore);
    EXPECT_TRUE(Received(CMD_READ_LIGHTING).empty());
}

TEST_F(LightingOnKeyboard, ReportRateAboveThreeLoadsAsThree) {
    LightingSession s = ReadSession(1);
    // The raw write bypasses the session, so a value the controls never offer can be stored.
    ASSERT_EQ(WriteLightingFields(keyboard_, 1, {Field(kFieldReportRate, {7})}), kResultSuccess);
    ASSERT_EQ(s.Read(), kResultSuccess);
    s.Load(1);
    EXPECT_EQ(s.Working().reportRate, 3);
}

TEST_F(LightingOnKeyboard, SelectingAnEffectWritesWhatTheEffectUses) {
    struct Case {
        int effect;
        std::size_t writes;
    } cases[] = {{4, 1}, {1, 2}, {10, 1}, {13, 2}, {17, 1}, {20, 1}, {21, 0}};
    LightingSession s = ReadSession(1);
    for (const Case& c : cases) {
        ClearLog();
        ASSERT_EQ(s.SelectEffect(c.effect), kResultSuccess) << c.effect;
        const auto writes = Received(CMD_WRITE_LIGHTING);
        ASSERT_EQ(writes.size(), c.writes) << "effect " << c.effect;
        if (c.writes == 0) {
            EXPECT_TRUE(Received(CMD_BEGIN).empty()) << "an unknown effect sends nothing at all";
            continue;
        }
        EXPECT_EQ(Offset(writes[0]), 42);
        EXPECT_EQ(Payload(writes[0]), Bytes{static_cast<uint8_t>(c.effect)});
        if (c.writes == 2) {
            EXPECT_EQ(Offset(writes[1]), 46);
            EXPECT_EQ(Payload(writes[1]), Bytes{static_cast<uint8_t>(s.Working().multicolour ? 1 : 0)});
        }
        // Each selection is wrapped in one begin and one end request.
        EXPECT_EQ(Received(CMD_BEGIN).size(), 1u);
        EXPECT_EQ(Received(CMD_END).size(), 1u);
    }
    keyboard_.SetEffects({1, 2});
    ASSERT_EQ(s.Read(), kResultSuccess);
    ClearLog();
    // An effect that is not in the keyboard's list is refused before any write.
    EXPECT_EQ(s.SelectEffect(5), kResultNotOffered);
    EXPECT_TRUE(Received(CMD_WRITE_LIGHTING).empty());
}

TEST_F(LightingOnKeyboard, SpeedPositionZeroWritesFiveAndUnchangedValuesSendNothing) {
    LightingSession s = ReadSession(0);
    ASSERT_EQ(s.SetSpeedPosition(0), kResultSuccess);
    // Position 0 stores 5 at record byte 2, the reverse of the shown position.
    EXPECT_EQ(Lighting()[2], 5);
    ASSERT_EQ(s.SetBrightness(2), kResultSuccess);
    EXPECT_EQ(Lighting()[1], 2);
    ClearLog();
    ASSERT_EQ(s.SetSpeedPosition(0), kResultSuccess);
    ASSERT_EQ(s.SetBrightness(2), kResultSuccess);
    // Values equal to the working set send nothing. Out-of-range values are refused before any
    // begin request.
    EXPECT_TRUE(Received(CMD_WRITE_LIGHTING).empty());
    EXPECT_EQ(s.SetBrightness(9), kResultOutOfRange);
    EXPECT_EQ(s.SetSpeedPosition(-1), kResultOutOfRange);
    EXPECT_TRUE(Received(CMD_BEGIN).empty());

    ASSERT_EQ(WriteLightingFields(keyboard_, 0, {Field(kFieldSpeed, {1})}), kResultSuccess);
    ASSERT_EQ(s.Read(), kResultSuccess);
    s.Load(0);
    EXPECT_EQ(s.SpeedPosition(), 4) << "a stored speed of 1 shows the control at position 4";
}

TEST_F(LightingOnKeyboard, ColourForProfileTwoWritesMulticolourOffThenTheThreeBytes) {
    LightingSession s = ReadSession(2);
    // Profile 2's record starts at 84, so multicolour goes to 88 and the colour to 89 to 91. The
    // bytes are the same as for 0xFF7E00 in the record test.
    ASSERT_EQ(s.SetColour(MakeColor(0, 126, 255)), kResultSuccess);
    const auto writes = Received(CMD_WRITE_LIGHTING);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(Offset(writes[0]), 88);
    EXPECT_EQ(Payload(writes[0]), Bytes{0x00});
    EXPECT_EQ(Offset(writes[1]), 89);
    EXPECT_EQ(Payload(writes[1]), (Bytes{0x00, 0x7E, 0xFF}));
    const Bytes mem = Lighting();
    EXPECT_EQ(Bytes(mem.begin() + 88, mem.begin() + 92), (Bytes{0x00, 0x00, 0x7E, 0xFF}));
}

TEST_F(LightingOnKeyboard, SingleFieldEditsLandAtTheirOffsets) {
    LightingSession s = ReadSession(1);
    ASSERT_EQ(s.SetDirection(255), kResultSuccess);
    ASSERT_EQ(s.SetMulticolour(true), kResultSuccess);
    ASSERT_EQ(s.SetColourChoice(3), kResultSuccess);
    ASSERT_EQ(s.SetReportRate(2), kResultSuccess);
    const Bytes mem = Lighting();
    EXPECT_EQ(mem[42 + 3], 255);
    EXPECT_EQ(mem[42 + 4], 1);
    EXPECT_EQ(mem[42 + 17], 3);
    EXPECT_EQ(mem[42 + 15], 2) << "report rate index 2 of profile 1 lands at offset 57";
    // Colour choice goes up to 3. Direction 7 is refused.
    EXPECT_EQ(s.SetColourChoice(4), kResultOutOfRange);
    EXPECT_EQ(s.SetDirection(7), kResultOutOfRange);
}

TEST_F(LightingOnKeyboard, DefaultsWriteThirtyFiveBytesAndLeaveTheRest) {
    LightingSession s = ReadSession(1);
    const Bytes before = Lighting();
    ASSERT_EQ(s.RestoreDefaults(), kResultSuccess);
    const auto writes = Received(CMD_WRITE_LIGHTING);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(Offset(writes[0]), 42);
    // One write of 35 bytes starts at record byte 0.
    EXPECT_EQ(writes[0][4], 35);
    const Bytes mem = Lighting();
    // The defaults are effect 1, brightness 5, speed 3, direction 0 and multicolour 0xFF, then
    // colour bytes of 0xFF and zeros up to byte 35. Stored speed 3 shows as position 2.
    EXPECT_EQ(Bytes(mem.begin() + 42, mem.begin() + 50), (Bytes{0x01, 0x05, 0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(std::all_of(mem.begin() + 50, mem.begin() + 77, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(mem.begin() + 77, mem.begin() + 84, before.begin() + 77)) << "bytes 35-41 are not written";
    EXPECT_TRUE(std::equal(mem.begin(), mem.begin() + 42, before.begin())) << "other profiles untouched";
    EXPECT_EQ(s.Working().effect, 1);
    EXPECT_EQ(s.SpeedPosition(), 2);
    EXPECT_TRUE(s.Working().multicolour);
}

TEST_F(LightingOnKeyboard, FailedWriteKeepsTheEditedWorkingSet) {
    LightingSession s = ReadSession(0);
    keyboard_.failure = kResultStatusFE;
    // The write error is passed back, yet both the working set and the record keep the new
    // brightness.
    EXPECT_EQ(s.SetBrightness(1), kResultStatusFE);
    keyboard_.failure = kResultSuccess;
    EXPECT_EQ(s.Working().brightness, 1);
    EXPECT_EQ(s.Record(0).brightness, 1);
}

// ---- per-key colour map ----

class KeyColourMapOnKeyboard : public LightingOnKeyboard {
protected:
    // Settings files go into this test's user directory through the shared INI store.
    ProfileSettings Settings() { return ProfileSettings(store_, user_); }
};

TEST_F(KeyColourMapOnKeyboard, PaintingAWithTheFollowToolWritesOneReportAndTheSetEntry) {
    ProfileSettings settings = Settings();
    // Set 4 of profile 0 is chosen before the map loads, so the load must follow this choice.
    settings.WriteSelectedSet(0, 4);
    KeyColourMap map(keyboard_, settings);
    ASSERT_EQ(map.LoadActiveSet(0), kResultSuccess);
    EXPECT_EQ(map.ActiveSet(), 4);
    map.SelectTool(kToolFollow);
    ASSERT_EQ(map.SetBaseColour(MakeColor(0, 0, 255)), kResultSuccess);
    ClearLog();
    // Key A is LED 64, so one three-byte report goes to offset 192. The [Mode4] section gets
    // "64=0,0,255,1": red, green, blue and the follow flag.
    ASSERT_EQ(map.PaintKey(LedOfKeyCode(0x01E), true), kResultSuccess);
    const auto writes = Received(CMD_WRITE_KEYCOLORS);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(Offset(writes[0]), 64 * 3);
    EXPECT_EQ(Payload(writes[0]), (Bytes{0x00, 0x00, 0xFF}));
    EXPECT_NE(SettingsText(0).find("[Mode4]"), std::string::npos);
    EXPECT_NE(SettingsText(0).find("64=0,0,255,1"), std::string::npos);
    const Bytes page = Colours(0);
    EXPECT_EQ(Bytes(page.begin() + 192, page.begin() + 195), (Bytes{0x00, 0x00, 0xFF}));
}

TEST_F(KeyColourMapOnKeyboard, PaintingDoesNothingUnlessTheCustomEffectIsSelected) {
    ProfileSettings settings = Settings();
    KeyColourMap map(keyboard_, settings);
    (void)map.LoadActiveSet(0, false);
    ClearLog();
    // PaintKey refuses with false. LED 13 is refused even with true because it has no key. Neither
    // call starts a transaction or creates a settings file.
    EXPECT_EQ(map.PaintKey(64, false), kResultNotOffered);
    EXPECT_EQ(map.PaintKey(13, true), kResultNotOffered) << "LED 13 has no key";
    EXPECT_TRUE(Received(CMD_BEGIN).empty());
    EXPECT_FALSE(fs::exists(user_ / "UserDengColor_0.userd"));
}

TEST_F(KeyColourMapOnKeyboard, BaseColourRecoloursOnlyFollowingKeysAndGKeysShareOneSlot) {
    ProfileSettings settings = Settings();
    KeyColourMap map(keyboard_, settings);
    (void)map.LoadActiveSet(0, false);
    map.SetPaintColour(MakeColor(1, 2, 3));
    map.SelectTool(kToolPaint);
    ASSERT_EQ(map.PaintKey(LedOfKeyCode(0x030), true), kResultSuccess);  // B keeps its own colour
    ASSERT_EQ(map.PaintKey(LedOfControl(ControlOfGButton(2)), true), kResultSuccess);  // G3
    // The G keys share one LED and one slot, so painting G3 sets the colour G8 shows.
    EXPECT_EQ(map.Colour(LedOfControl(ControlOfGButton(7))), MakeColor(1, 2, 3)) << "G8 shows what G3 got";
    ClearLog();
    ASSERT_EQ(map.SetBaseColour(MakeColor(9, 8, 7)), kResultSuccess);
    EXPECT_EQ(map.Colour(LedOfKeyCode(0x030)), MakeColor(1, 2, 3));
    EXPECT_EQ(map.Colour(kGKeyLed), MakeColor(1, 2, 3));
    EXPECT_EQ(map.Colour(LedOfKeyCode(0x01E)), MakeColor(9, 8, 7));
    EXPECT_EQ(map.Colour(kFnLed), MakeColor(9, 8, 7));
    // Changing the base colour writes the whole map again, eight reports as in the load below, and
    // rewrites the following entries in the settings file.
    EXPECT_EQ(Received(CMD_WRITE_KEYCOLORS).size(), 8u) << "the whole map follows";
    EXPECT_NE(SettingsText(0).find("90=1,2,3,0"), std::string::npos);
    EXPECT_NE(SettingsText(0).find("64=9,8,7,1"), std::string::npos);
    ClearLog();
    ASSERT_EQ(map.SetBaseColour(MakeColor(9, 8, 7)), kResultSuccess);
    EXPECT_TRUE(Received(CMD_BEGIN).empty()) << "an unchanged base colour does nothing";
}

TEST_F(KeyColourMapOnKeyboard, MapOfProfileTwoIsEightReportsFromOffset1024) {
    ProfileSettings settings = Settings();
    KeyColourMap map(keyboard_, settings);
    ClearLog();
    ASSERT_EQ(map.LoadActiveSet(2), kResultSuccess);
    const auto writes = Received(CMD_WRITE_KEYCOLORS);
    // Eight reports of 54 bytes cover 432 bytes from offset 1024, and the last report holds only
    // zeros.
    ASSERT_EQ(writes.size(), 8u);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(Offset(writes[i]), 1024 + static_cast<int>(i) * 54);
        EXPECT_EQ(writes[i][4], 54);
    }
    const Bytes last = Payload(writes[7]);
    EXPECT_TRUE(std::all_of(last.begin(), last.end(), [](uint8_t b) { return b == 0; }));
    // Missing entries read as red following the base colour; slots without a key stay 0.
    const Bytes page = Colours(2);
    // With no entry saved, LED 64 reads red (FF 00 00). LED 13 has no key and stays 0.
    EXPECT_EQ(Bytes(page.begin() + 64 * 3, page.begin() + 64 * 3 + 3), (Bytes{0xFF, 0x00, 0x00}));
    EXPECT_EQ(Bytes(page.begin() + 13 * 3, page.begin() + 13 * 3 + 3), (Bytes{0x00, 0x00, 0x00}));
}

// A map with no set loaded (none yet, or forgotten when a profile change found no effect list) edits no
// set of any profile and sends nothing.
TEST_F(KeyColourMapOnKeyboard, WithoutALoadedSetNothingIsWrittenOrSent) {
    ProfileSettings settings = Settings();
    KeyColourMap map(keyboard_, settings);
    // Each editing call must be refused or do nothing while no set is loaded.
    const auto tryEverything = [&] {
        EXPECT_EQ(map.PaintKey(64, true), kResultNotOffered);
        EXPECT_EQ(map.SetBaseColour(MakeColor(1, 2, 3)), kResultNotOffered);
        EXPECT_EQ(map.SelectSet(2), kResultNotOffered);
        map.SetPaintColour(MakeColor(4, 5, 6));
        map.SelectTool(kToolFollow);
        map.RenameSet(1, u"Other");
    };
    ClearLog();
    tryEverything();
    EXPECT_FALSE(fs::exists(user_ / "UserDengColor_0.userd"));

    ASSERT_EQ(map.LoadActiveSet(0, false), kResultSuccess);
    // Forget drops the loaded set, putting the map back into the no-set state.
    map.Forget();
    tryEverything();
    EXPECT_FALSE(fs::exists(user_ / "UserDengColor_0.userd"));
    EXPECT_TRUE(Received(CMD_BEGIN).empty());
}

TEST_F(KeyColourMapOnKeyboard, SelectingAndRenamingSets) {
    ProfileSettings settings = Settings();
    // Entries written straight into the settings, so SelectSet has to read them from the file.
    settings.WriteKeyColor(1, 6, 64, {MakeColor(10, 20, 30), 0});
    settings.WriteSetOptions(1, 6, {1, MakeColor(4, 5, 6), MakeColor(7, 8, 9)});
    KeyColourMap map(keyboard_, settings);
    (void)map.LoadActiveSet(1, false);
    // Selecting a set saves it as the profile's choice and loads its colours, follow flags and
    // options.
    ASSERT_EQ(map.SelectSet(6), kResultSuccess);
    EXPECT_EQ(settings.ReadSelectedSet(1), 6);
    EXPECT_EQ(map.Colour(64), MakeColor(10, 20, 30));
    EXPECT_FALSE(map.Follows(64));
    EXPECT_EQ(map.Options().tool, 1);
    EXPECT_EQ(map.Options().baseColor, MakeColor(4, 5, 6));
    map.RenameSet(6, u"Night");
    EXPECT_EQ(settings.ReadSetName(1, 6), u"Night");
    EXPECT_EQ(map.SetName(6), u"Night");
    // Sets are numbered 0 to 9, so 10 is refused.
    EXPECT_EQ(map.SelectSet(10), kResultOutOfRange);
}

}  // namespace
}  // namespace kv
