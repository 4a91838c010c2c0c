// The profile data file: validation, bounded loading of damaged files, saving in one step, round trips.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "keys/assignment_store.h"
#include "core/little_endian.h"
#include "profiles/profile_file.h"
#include "data/profile_file_format.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the run's random seed with the test name, and remove_all first
        // clears anything already left under that name.
        dir_ = fs::temp_directory_path() / ("kv_profile_file_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// Recomputes the header checksum after a test has edited the header: byte 31 takes the low byte of
// the sum of bytes 0 to 30, so a sum of 0x1234 stores 0x34. With it, validation can fail only on
// the edited field.
void FixChecksum(std::vector<uint8_t>& b) {
    unsigned sum = 0;
    for (int i = 0; i < 31; ++i) sum += b[i];
    b[31] = static_cast<uint8_t>(sum);
}

// Builds content with one assignment of each kind used here: a key in section 0, a program path in
// section 1, non-ASCII text in section 2 and an empty text at slot 0x101 of section 0. It also
// adds two macros, pushed with ids 3 then 1, out of id order.
ProfileContent RichContent() {
    ProfileData data;
    EXPECT_TRUE(StoreAssignment(data, 0, 0x1E, ASSIGN_KEY, 0, 0x030));
    EXPECT_TRUE(StoreTextAssignment(data, 1, 0x20, ASSIGN_PROGRAM, u"C:\\Tools\\run.exe"));
    EXPECT_TRUE(StoreTextAssignment(data, 2, 0x21, ASSIGN_TEXT, u"Hello \u00e9\u4e2d"));
    EXPECT_TRUE(StoreTextAssignment(data, 0, 0x101, ASSIGN_TEXT, u""));
    for (uint16_t id : {3, 1}) {
        // The name ends in the id as one digit character, so id 3 gives "macro 3".
        MacroRecord m = NewMacro(u"macro " + std::u16string(1, static_cast<char16_t>(u'0' + id)), id);
        m.isNew = 0;
        m.actionCount = 2;
        m.actions[0] = {120, 0x01E, 0};
        m.actions[1] = {0, 0x01E, 1};
        data.content.macros.push_back(m);
    }
    return data.content;
}

// The loop never calls FixChecksum, so every flipped byte also breaks the checksum. Each such file
// must be refused with a reason and with the format-error flag set.
TEST(ProfileFileValidate, DefaultFileIsValidAndEveryHeaderByteMatters) {
    const ProfileContent empty;
    const std::vector<uint8_t> bytes = SerializeProfile(empty);
    // An empty profile serializes to exactly 32832 bytes; the tests below count later offsets from
    // this size.
    ASSERT_EQ(bytes.size(), 32832u);
    EXPECT_EQ(ValidateProfileBytes(bytes).code, kValidateOk);
    for (int i = 0; i < 31; ++i) {
        std::vector<uint8_t> b = bytes;
        b[i] ^= 0x40;
        const ValidateResult r = ValidateProfileBytes(b);
        EXPECT_EQ(r.code, kValidateInvalid) << "byte " << i;
        EXPECT_TRUE(r.showFormatError) << "byte " << i;
        EXPECT_FALSE(r.reason.empty());
    }
}

// Each row overwrites one field of a valid file at its offset, with a value of the given width,
// and then recomputes the checksum. It expects either acceptance or a reason naming that field.
// Flag byte 30 takes 1 but not 2, and the reserved word at 20 may hold a value such as 5.
TEST(ProfileFileValidate, HeaderFieldTable) {
    const std::vector<uint8_t> base = SerializeProfile(RichContent());
    struct Case { const char* what; int offset; int width; uint32_t value; bool valid; const char* reasonPart; };
    const Case cases[] = {
        {"magic", 0, 2, 0x4447, false, "magic"},
        {"header size", 2, 2, 31, false, "header size"},
        {"version", 4, 2, 2, false, "version"},
        {"word 6", 6, 2, 0, false, "offset 6"},
        {"slot count", 12, 2, 2047, false, "slot count"},
        {"101 macros", 14, 2, 101, false, "macro count"},
        {"flag 1 accepted", 30, 1, 1, true, ""},
        {"flag 2", 30, 1, 2, false, "flag"},
        {"total size", 8, 4, 32833, false, "total size"},
        {"reserved word", 20, 4, 5, true, ""},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> b = base;
        // Only widths 1, 2 and 4 occur; le::Put16 and le::Put32 store the value low byte first.
        if (c.width == 1) b[c.offset] = static_cast<uint8_t>(c.value);
        if (c.width == 2) le::Put16(b.data() + c.offset, static_cast<uint16_t>(c.value));
        if (c.width == 4) le::Put32(b.data() + c.offset, c.value);
        FixChecksum(b);
        const ValidateResult r = ValidateProfileBytes(b);
        EXPECT_EQ(r.code == kValidateOk, c.valid) << c.what << ": " << r.reason;
        if (!c.valid) {
            EXPECT_NE(r.reason.find(c.reasonPart), std::string::npos) << c.what << ": " << r.reason;
        }
    }
}

// The cuts are one byte short, partway into the bytes after the first 32832, exactly at 32832, and
// at 100, well inside the first block. Both the validator and the parser must refuse every one.
TEST(ProfileFileValidate, FilesShorterThanTheirHeaderAreRejected) {
    const std::vector<uint8_t> bytes = SerializeProfile(RichContent());
    for (std::size_t cut : {bytes.size() - 1, std::size_t{32832 + 16512}, std::size_t{32832}, std::size_t{100}}) {
        std::vector<uint8_t> b(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(ValidateProfileBytes(b).code, kValidateInvalid) << cut;
        ProfileContent c;
        EXPECT_FALSE(ParseProfileBytes(b, c)) << cut;
    }
    std::vector<uint8_t> longer = bytes;
    longer.resize(bytes.size() + 10);  // a longer file is still valid: its tail is not read
    EXPECT_EQ(ValidateProfileBytes(longer).code, kValidateOk);
}

// A missing path and a folder are both invalid. A two-byte file is invalid too, but without the
// format-error flag that the header corruptions above set.
TEST_F(ProfileFileTest, ValidateFileResults) {
    EXPECT_EQ(ValidateProfileFile(dir_ / "missing.kvp").code, kValidateInvalid);
    EXPECT_EQ(ValidateProfileFile(dir_).code, kValidateInvalid);  // a folder is not a file
    ASSERT_TRUE(CreateDefaultProfileFile(dir_ / "default.kvp"));
    EXPECT_EQ(ValidateProfileFile(dir_ / "default.kvp").code, kValidateOk);
    // The temporary stream writes "FD" and closes at the end of the statement, before the file is
    // validated.
    std::ofstream(dir_ / "short.kvp") << "FD";
    const ValidateResult r = ValidateProfileFile(dir_ / "short.kvp");
    EXPECT_EQ(r.code, kValidateInvalid);
    EXPECT_FALSE(r.showFormatError);
}

// Slot (1, 0x20) holds the program path; the 32-bit word four bytes into the slot is its byte
// offset in the string area. Offset 0 is the empty text's terminator and 1 rounds down to it,
// while 2 is the path's start. textTotal - 1 rounds down to textTotal - 2, the last text's
// terminator, so every case except 2 reads as empty.
TEST(ProfileFileLoad, StringOffsetsOutsideTheAreaReadAsEmptyText) {
    const ProfileContent rich = RichContent();
    std::vector<uint8_t> b = SerializeProfile(rich);
    const std::size_t slot = SlotOffset(1, 0x20);
    struct Case { uint32_t offset; std::u16string text; };
    const Case cases[] = {{0, u""}, {1, u""}, {2, u"C:\\Tools\\run.exe"}, {0xFFFFFFF0u, u""}, {rich.textTotal, u""},
                          {rich.textTotal - 1, u""}};  // odd offsets round down
    for (const auto& c : cases) {
        le::Put32(b.data() + slot + 4, c.offset);
        ProfileContent back;
        ASSERT_TRUE(ParseProfileBytes(b, back));
        // An offset that finds no text still leaves the slot marked present, only with empty text.
        EXPECT_TRUE(back.texts[SlotNumber(1, 0x20)].present) << c.offset;
        EXPECT_EQ(back.texts[SlotNumber(1, 0x20)].text, c.text) << c.offset;
        // Saved and loaded again, the slot keeps its own (possibly empty) text, never another slot's.
        ProfileContent again;
        ASSERT_TRUE(ParseProfileBytes(SerializeProfile(back), again));
        EXPECT_EQ(again.texts, back.texts) << c.offset;
    }
    // A string area whose last string lost its terminator: that string is dropped, the others stay.
    std::vector<uint8_t> t = SerializeProfile(rich);
    // The string area ends the file, so its last two bytes are the final UTF-16 terminator.
    // Overwriting both leaves section 2's text, the last one packed, without an end.
    t[t.size() - 1] = 'x';
    t[t.size() - 2] = 'x';
    ProfileContent back;
    ASSERT_TRUE(ParseProfileBytes(t, back));
    EXPECT_EQ(back.texts[SlotNumber(1, 0x20)].text, u"C:\\Tools\\run.exe");
    EXPECT_EQ(back.texts[SlotNumber(2, 0x21)].text, u"");
}

// A header claiming 100 macros with no macro bytes, and one claiming a string area of 0xFFFFFFFF
// bytes, must both fail and name that part in the reason written through the out-parameter.
TEST(ProfileFileLoad, HeaderCountsBeyondTheBytesAreRejected) {
    std::vector<uint8_t> b = SerializeProfile(ProfileContent{});
    le::Put16(b.data() + 14, 100);  // 100 macros claimed, none present
    std::string why;
    ProfileContent c;
    EXPECT_FALSE(ParseProfileBytes(b, c, &why));
    EXPECT_NE(why.find("macros"), std::string::npos);
    // The macro count is reset first, so the second failure comes from the string area alone.
    le::Put16(b.data() + 14, 0);
    le::Put32(b.data() + 16, 0xFFFFFFFFu);  // a string area of 4 GiB
    EXPECT_FALSE(ParseProfileBytes(b, c, &why));
    EXPECT_NE(why.find("string area"), std::string::npos);
}

// Saving, loading and saving again must give the same fields and identical bytes. A successful
// save must also leave no "export.kvp.new~" file beside the target.
TEST_F(ProfileFileTest, SaveThenLoadGivesTheSameDataAndBytes) {
    ProfileData data;
    data.content = RichContent();
    const fs::path path = dir_ / "export.kvp";
    ASSERT_TRUE(SaveProfileFile(path, data));
    EXPECT_EQ(ValidateProfileFile(path).code, kValidateOk);
    ProfileData back;
    ASSERT_EQ(LoadProfileFile(path, back), LoadResult::Loaded);
    EXPECT_EQ(back.content.table, data.content.table);
    EXPECT_EQ(back.content.macros, data.content.macros);
    EXPECT_EQ(back.content.texts, data.content.texts);
    EXPECT_EQ(back.content.textTotal, data.content.textTotal);
    const fs::path again = dir_ / "again.kvp";
    ASSERT_TRUE(SaveProfileFile(again, back));
    std::vector<uint8_t> a, b;
    ASSERT_TRUE(ReadWholeFile(path, a));
    ASSERT_TRUE(ReadWholeFile(again, b));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(fs::exists(dir_ / "export.kvp.new~"));
}

// A missing file resets the content to defaults and reports Missing. A file claiming three macros
// it does not hold reports Malformed and leaves the caller's content untouched.
TEST_F(ProfileFileTest, LoadOfMissingFileGivesDefaultsAndOfBadFileKeepsTheData) {
    ProfileData data;
    data.content = RichContent();
    EXPECT_EQ(LoadProfileFile(dir_ / "none", data), LoadResult::Missing);
    EXPECT_EQ(data.content, ProfileContent{});

    data.content = RichContent();
    std::vector<uint8_t> b = SerializeProfile(ProfileContent{});
    le::Put16(b.data() + 14, 3);
    ASSERT_TRUE(WriteFileReplacing(dir_ / "bad", b));
    EXPECT_EQ(LoadProfileFile(dir_ / "bad", data), LoadResult::Malformed);
    EXPECT_EQ(data.content, RichContent());
}

// SaveWorkingProfileFile writes only over a file that already exists, whatever that file held;
// when none exists it fails and creates nothing.
TEST_F(ProfileFileTest, SaveReplacesTheOldFileAndTheWorkingVariantNeedsAnExistingFile) {
    ProfileData data;
    const fs::path working = dir_ / "$Profile0";
    EXPECT_FALSE(SaveWorkingProfileFile(working, data));
    EXPECT_FALSE(fs::exists(working));
    std::ofstream(working) << "old content";
    data.content = RichContent();
    ASSERT_TRUE(SaveWorkingProfileFile(working, data));
    EXPECT_EQ(ValidateProfileFile(working).code, kValidateOk);
    // A target that cannot be replaced (a folder) fails and leaves no half-written sibling behind.
    fs::create_directories(dir_ / "folder" / "inner");
    EXPECT_FALSE(SaveProfileFile(dir_ / "folder", data));
    EXPECT_TRUE(fs::is_directory(dir_ / "folder" / "inner"));
    EXPECT_FALSE(fs::exists(dir_ / "folder.new~"));
}

// A default-constructed content already carries the file header, with magic 0x4446, total size
// 32832 and a matching checksum, plus fixed bytes at 32, 48 and 50. Section 0 has tags at slots
// 0x100 and 0x111, while section 1's slot 0x100 has tag 0.
TEST(ProfileFileFormat, DefaultBlockHasHeaderIdentificationAndGKeyTags) {
    const ProfileContent c;
    const FileHeader h = ParseFileHeader(c.table.data());
    EXPECT_EQ(h.magic, 0x4446);
    EXPECT_EQ(h.totalSize, 32832u);
    EXPECT_EQ(h.checksum, h.computedChecksum);
    EXPECT_EQ(c.table[32], 0x4B);
    EXPECT_EQ(le::U16(c.table.data() + 48), 0x0C45);
    EXPECT_EQ(le::U16(c.table.data() + 50), 0x7A31);
    EXPECT_EQ(ReadSlot(c.Table(), 0, 0x100).tag, 0x0301);
    EXPECT_EQ(ReadSlot(c.Table(), 0, 0x111).tag, 0x1309);
    EXPECT_EQ(ReadSlot(c.Table(), 1, 0x100).tag, 0);
}

// Texts are packed in slot order, starting 32832 + 2 * 16512 bytes into a file with two macros.
// Header word 16 holds their byte total.
TEST(ProfileFileFormat, TextsArePackedInSlotOrder) {
    const ProfileContent rich = RichContent();
    const std::vector<uint8_t> b = SerializeProfile(rich);
    const std::size_t area = 32832 + 2 * 16512;
    EXPECT_EQ(le::U32(b.data() + 16), rich.textTotal);
    EXPECT_EQ(le::U32(b.data() + SlotOffset(0, 0x101) + 4), 0u);   // section 0 comes first
    EXPECT_EQ(le::U32(b.data() + SlotOffset(1, 0x20) + 4), 2u);    // after the empty text's terminator
    // Bytes 2 and 3 of the area hold the path's first UTF-16 unit, 'C', right after section 0's
    // empty text.
    EXPECT_EQ(le::U16(b.data() + area + 2), u'C');
}

}  // namespace
}  // namespace kv
