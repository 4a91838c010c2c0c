// The whole write sequence and the read-back through the device command set against the virtual keyboard;
// the keyboard's memory is checked through its control channel afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "device/keyboard.h"
#include "device/hid_binding.h"
#include "keys/assignment_key_table.h"
#include "keys/assignment_store.h"
#include "keys/key_catalogue.h"
#include "macros/macro_area.h"
#include "macros/profile_write.h"
#include "profiles/profile_read_keyboard.h"
#include "vk_harness.h"

namespace kv {
namespace {

// Each test resets the virtual keyboard's memory and faults first, so no test sees another test's
// writes. The library, its temporary state directory and its control channel are set up once for
// the whole suite and shared by all tests.
class ProfileWriteVk : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/kvprofile-XXXXXX";
        // mkdtemp rewrites the XXXXXX in place, so afterwards pattern holds the created
        // directory's path; a null return means no directory was made, and the suite stops there.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // The channel name carries the process id, so two test processes running at the same time
        // never share a control channel.
        channel_ = "kvprofile-" + std::to_string(getpid());
        // Both variables are set with overwrite on and before lib_.Load(), so anything read from
        // them while loading already has this run's values.
        setenv("KELVANE_VK_STATE", (dir_ / "vk.state").c_str(), 1);
        setenv("KELVANE_VK_CHANNEL", channel_.c_str(), 1);
        ASSERT_TRUE(lib_.Load());
        std::string failure;
        // The callback only records a description of the bind result; that text is printed only if
        // the status is not Bound.
        const BindResult bound = BindServiceApi(lib_.api, [&failure](const BindResult& r) { failure = DescribeBindResult(r); });
        ASSERT_EQ(bound.status, BindStatus::Bound) << failure;
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        // The error_code overload means a failed removal is ignored instead of throwing from
        // teardown.
        std::filesystem::remove_all(dir_, ec);
    }
    void SetUp() override {
        ASSERT_TRUE(vk_.ResetMemory());
        ASSERT_TRUE(vk_.ClearFaults());
    }

    // One macro of m actions and a name of l characters; its area is 22 + 4m (+ 2l with the name).
    static MacroRecord Macro(uint16_t id, std::size_t m, std::size_t l) {
        MacroRecord r = NewMacro(std::u16string(l, u'n'), id);
        r.isNew = 0;
        r.actionCount = static_cast<uint16_t>(m);
        // Actions alternate 0x01E on even i and 0x02A on odd i, with the last field i % 2, so
        // action 1 is {30, 0x02A, 1}, which the first test reads back.
        for (std::size_t i = 0; i < m; ++i) r.actions[i] = {30, static_cast<uint16_t>(i % 2 ? 0x02A : 0x01E), static_cast<uint16_t>(i % 2)};
        return r;
    }
    void Assign() {
        // Four assignments spread over tables 0, 1 and 2: a macro, a key code, a media code and a
        // disabled key. The first test checks each one at its key's position.
        ASSERT_TRUE(StoreAssignment(data_, 0, KeyIndexOf(0x01E), ASSIGN_MACRO, 1, 7));
        ASSERT_TRUE(StoreAssignment(data_, 1, KeyIndexOf(0x030), ASSIGN_KEY, 0, 0x162));
        ASSERT_TRUE(StoreAssignment(data_, 2, KeyIndexOf(0x02E), ASSIGN_MEDIA, 0, 7));
        ASSERT_TRUE(StoreAssignment(data_, 2, KeyIndexOf(0x039), ASSIGN_DISABLED, 0, 0));
    }
    KeyTableBlock Defaults() {
        KeyTableBlock d{};
        // EXPECT is used because ASSERT cannot be used in a function that returns a value; on
        // failure the zeroed block is returned.
        EXPECT_EQ(keyboard.ReadDefaultKeyTable(d.data()), kResultSuccess);
        return d;
    }
    std::vector<uint8_t> Memory(const std::string& area) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(vk_.Dump(area, bytes)) << area;
        return bytes;
    }

    static inline vktest::Library lib_;
    static inline std::filesystem::path dir_;
    static inline std::string channel_;
    // Each test gets its own client on the suite's channel; channel_ is already filled in because
    // SetUpTestSuite runs before any fixture is constructed.
    qvx::ControlClient vk_{channel_};
    ProfileData data_;
    ProfileDataSnapshot snapshot_;
    ExchangeKeyboard keyboard;
};

TEST_F(ProfileWriteVk, CapacityExactlyEqualKeepsNamesAndTheMemoryHoldsAreaAndTables) {
    Assign();
    data_.content.macros = {Macro(7, 20, 13)};  // 22 + 80 + 26 = 128 bytes with the name
    ASSERT_EQ(MeasureMacroArea(data_.content.macros).withNames, 128u);
    ASSERT_TRUE(vk_.SetCapacity(1));
    uint8_t info[kInfoSize] = {};
    ASSERT_EQ(keyboard.ReadInfo(info), kResultSuccess);
    const KeyTableBlock defaults = Defaults();
    // The info byte holds 1 after SetCapacity(1), and 1 * 128 = 128 bytes is exactly the area with
    // names, so names are kept and no message comes back.
    const auto out = CreateSnapshotAndWrite(data_, snapshot_, keyboard, info[kInfoCapacityOffset] * 128u, defaults, std::nullopt);
    ASSERT_TRUE(out.written);
    EXPECT_EQ(out.result, kResultSuccess);
    EXPECT_TRUE(out.namesIncluded);
    EXPECT_EQ(out.messageKey, nullptr);

    EXPECT_EQ(Memory("macros 128"), EncodeMacroArea(data_.content.macros, true));
    const std::vector<uint8_t> tables = Memory("keytables");
    ASSERT_EQ(tables.size(), 3 * kKeyTableSize);
    for (unsigned p = 0; p < 3; ++p) {
        // The three tables lie back to back, kKeyTableSize bytes each, so block p starts at p *
        // kKeyTableSize.
        const KeyTableBlock expected = BuildKeyTableBlock(snapshot_, p, defaults);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), tables.begin() + p * kKeyTableSize)) << p;
    }
    // And the blocks hold what the slots say, at the keys' own positions.
    auto codeOf = [&](unsigned p, KeyCode key) {
        // Finds the position whose default action code maps to the key, then reads the three bytes
        // at 3 * i inside table p. A key with no position records a failure and yields a default
        // code.
        for (std::size_t i = 0; i < kKeyTablePositions; ++i)
            if (KeyCodeOfActionCode(ActionCodeAt(defaults, i)) == key)
                return ActionCode{tables[p * kKeyTableSize + 3 * i], tables[p * kKeyTableSize + 3 * i + 1], tables[p * kKeyTableSize + 3 * i + 2]};
        ADD_FAILURE() << "no position for key " << key;
        return ActionCode{};
    };
    EXPECT_EQ(codeOf(0, 0x01E), (ActionCode{0x05, 0x01, 0x00}));
    EXPECT_EQ(codeOf(1, 0x030), (ActionCode{0x01, 0x05, 0xFF}));
    EXPECT_EQ(codeOf(2, 0x02E), (ActionCode{0x03, 0xE2, 0x00}));
    EXPECT_EQ(codeOf(2, 0x039), ActionCode{});

    // Reading the keyboard back gives the same assignments and the macro with its name.
    ProfileContent back;
    ASSERT_EQ(ReadKeyboardIntoContent(keyboard, defaults, u"Macro ", back), kResultSuccess);
    EXPECT_EQ(ReadSlot(back.Table(), 0, KeyIndexOf(0x01E)).type, ASSIGN_MACRO);
    // The macro was stored with id 7, but the slot reads back as 1, its place in the area, not its
    // id.
    EXPECT_EQ(ReadSlot(back.Table(), 0, KeyIndexOf(0x01E)).value, 1u);  // the macro at position 0
    EXPECT_EQ(ReadSlot(back.Table(), 1, KeyIndexOf(0x030)), (KeySlot{ASSIGN_KEY, 0, 0x162, 0, 0}));
    EXPECT_EQ(ReadSlot(back.Table(), 2, KeyIndexOf(0x02E)), (KeySlot{ASSIGN_MEDIA, 0, 7, 0, 0}));
    EXPECT_EQ(ReadSlot(back.Table(), 2, KeyIndexOf(0x039)).type, ASSIGN_DISABLED);
    ASSERT_EQ(back.macros.size(), 1u);
    EXPECT_EQ(back.macros[0].Name(), std::u16string(13, u'n'));
    EXPECT_EQ(back.macros[0].actionCount, 20);
    EXPECT_EQ(back.macros[0].actions[1], (MacroAction{30, 0x02A, 1}));
}

TEST_F(ProfileWriteVk, NamesAreDroppedWhenOnlyTheActionsFit) {
    Assign();
    data_.content.macros = {Macro(7, 20, 14)};  // 130 bytes with the name, 102 without
    ASSERT_TRUE(vk_.SetCapacity(1));
    const auto out = CreateSnapshotAndWrite(data_, snapshot_, keyboard, 128, Defaults(), 0u);
    ASSERT_TRUE(out.written);
    EXPECT_STREQ(out.messageKey, kMessageProfileSpaceTight);
    EXPECT_EQ(out.result, kResultSuccess);
    EXPECT_EQ(Memory("macros 102"), EncodeMacroArea(data_.content.macros, false));
    ProfileContent back;
    ASSERT_EQ(ReadKeyboardIntoContent(keyboard, Defaults(), u"Macro ", back), kResultSuccess);
    ASSERT_EQ(back.macros.size(), 1u);
    // With no names on the keyboard, the name is built from the given prefix and the macro's
    // number.
    EXPECT_EQ(back.macros[0].Name(), u"Macro 1");
}

TEST_F(ProfileWriteVk, TooLongWritesNothing) {
    Assign();
    // 22 + 4 * 40 = 182 > 128, so the area cannot fit even with the names dropped.
    data_.content.macros = {Macro(7, 40, 1)};  // 182 bytes even without the name
    ASSERT_TRUE(vk_.SetCapacity(1));
    const std::vector<uint8_t> before = Memory("keytables");
    const std::vector<uint8_t> areaBefore = Memory("macros 128");
    ASSERT_TRUE(vk_.ClearLog());
    const auto out = CreateSnapshotAndWrite(data_, snapshot_, keyboard, 128, Defaults(), std::nullopt);
    EXPECT_FALSE(out.written);
    EXPECT_STREQ(out.messageKey, kMessageMacroTooLong);
    // The tables and the area still equal what was dumped before, so the refusal happened before
    // anything reached the keyboard.
    EXPECT_EQ(Memory("keytables"), before);
    EXPECT_EQ(Memory("macros 128"), areaBefore);
}

TEST_F(ProfileWriteVk, AFailedMacroAreaDoesNotStopTheTables) {
    Assign();
    data_.content.macros = {Macro(7, 2, 2)};
    // 255 units give 255 * 128 = 32640 bytes, so size is not what fails here.
    ASSERT_TRUE(vk_.SetCapacity(255));
    const KeyTableBlock defaults = Defaults();
    ASSERT_TRUE(vk_.FailStatus(0xFE, 2));  // the begin and the first macro chunk are refused
    const auto out = CreateSnapshotAndWrite(data_, snapshot_, keyboard, 255 * 128, defaults, std::nullopt);
    // The write still counts as done with success although the macro area was refused, and table 2
    // matches the block built from the snapshot.
    EXPECT_TRUE(out.written);
    EXPECT_EQ(out.result, kResultSuccess);
    const std::vector<uint8_t> tables = Memory("keytables");
    const KeyTableBlock expected = BuildKeyTableBlock(snapshot_, 2, defaults);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), tables.begin() + 2 * kKeyTableSize));
}

}  // namespace
}  // namespace kv
