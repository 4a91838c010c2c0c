// Export and import as a profile data file and as JSON: what goes out comes back byte for byte, and a file
// that is not valid profile data is refused without changing anything.
#include <gtest/gtest.h>

#include <fstream>

#include "keys/assignment_key_table.h"
#include "keys/assignment_store.h"
#include "keys/key_catalogue.h"
#include "core/little_endian.h"
#include "macros/profile_write.h"
#include "profiles/profile_exchange.h"
#include "data/profile_file_format.h"
#include "profiles/profile_transfer.h"

namespace kv {
namespace {

// Records the writes; every operation succeeds.
class RecordingKeyboard final : public KeyboardDataLink {
public:
    // Each entry is the operation's name, with the count or profile appended, so a test checks
    // both order and number.
    std::vector<std::string> calls;
    int SendBegin() override { return Log("begin"); }
    int SendEnd() override { return Log("end"); }
    int WriteMacroArea(const uint8_t*, std::size_t count) override { return Log("macros " + std::to_string(count)); }
    int WriteKeyTable(const uint8_t*, unsigned p) override { return Log("keytable " + std::to_string(p)); }
    // Reads are logged too, so a test that expects no calls also catches any read.
    int ReadMacroArea(uint8_t*, std::size_t) override { return Log("read macros"); }
    int ReadKeyTable(uint8_t*, unsigned) override { return Log("read keytable"); }

private:
    // Always answers success, so every write path runs to its end.
    int Log(std::string what) {
        calls.push_back(std::move(what));
        return kResultSuccess;
    }
};

class ProfileExchange : public ::testing::Test {
protected:
    void SetUp() override {
        // Named after the running test so tests never share files. It is removed first to clear
        // what a run that stopped before TearDown left behind.
        dir_ = std::filesystem::temp_directory_path() /
               ("kv_exchange_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // Assignments of every kind that carries data, in three profiles, two macros and two texts.
        ASSERT_TRUE(StoreAssignment(rich_, 0, KeyIndexOf(0x01E), ASSIGN_MACRO, 1, 2));
        ASSERT_TRUE(StoreAssignment(rich_, 1, KeyIndexOf(0x030), ASSIGN_KEY, 0, 0x162));
        ASSERT_TRUE(StoreAssignment(rich_, 2, KeyIndexOf(0x02E), ASSIGN_MEDIA, 0, 7));
        ASSERT_TRUE(StoreAssignment(rich_, 2, KeyIndexOf(0x039), ASSIGN_DISABLED, 0, 0));
        ASSERT_TRUE(StoreTextAssignment(rich_, 0, KeyIndexOf(0x01F), ASSIGN_PROGRAM, u"C:\\Tools\\run.exe"));
        ASSERT_TRUE(StoreTextAssignment(rich_, 1, KeyIndexOf(0x020), ASSIGN_TEXT, u"héllo 世界"));
        MacroRecord a = NewMacro(u"Combo", 2), b = NewMacro(u"宏", 5);
        a.isNew = b.isNew = 0;
        a.actionCount = 2;
        a.actions[0] = {40, 0x01E, kDirectionPress};
        a.actions[1] = {0, 0x01E, kDirectionRelease};
        b.repeat = 3;
        b.playMode = 2;
        // Replaces the macro list wholesale with exactly these two records.
        rich_.content.macros = {a, b};
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Serialized bytes serve as the common yardstick: two contents count as equal here when they
    // serialize alike.
    std::vector<uint8_t> Bytes(const ProfileContent& c) { return SerializeProfile(c); }
    void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
        // A fatal assertion in a void helper returns only from the helper; the calling test
        // carries on.
        ASSERT_TRUE(WriteFileReplacing(path, bytes));
    }

    std::filesystem::path dir_;
    ProfileData rich_;
};

TEST_F(ProfileExchange, TheExtensionNamesTheForm) {
    // The extension check ignores case for .json.
    EXPECT_EQ(ProfileFileKindOf("a/b.json"), ProfileFileKind::Json);
    EXPECT_EQ(ProfileFileKindOf("a/b.JSON"), ProfileFileKind::Json);
    EXPECT_EQ(ProfileFileKindOf("a/b.kvp"), ProfileFileKind::Binary);
    // Only the last extension counts, and a name without one is taken as binary.
    EXPECT_EQ(ProfileFileKindOf("a/b.json.kvp"), ProfileFileKind::Binary);
    EXPECT_EQ(ProfileFileKindOf("a/$Profile0"), ProfileFileKind::Binary);
}

TEST_F(ProfileExchange, ExportThenImportGivesTheSameTableMacrosAndTextsInBothForms) {
    // Computed once and compared against what comes back in both forms.
    const std::vector<uint8_t> expected = Bytes(rich_.content);
    for (const char* name : {"out.kvp", "out.json"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(ExportProfile(dir_ / name, rich_));
        ProfileContent back;
        const ValidateResult r = ReadProfileForImport(dir_ / name, back);
        ASSERT_EQ(r.code, kValidateOk) << r.reason;
        EXPECT_EQ(Bytes(back), expected);
        EXPECT_EQ(back.macros, rich_.content.macros);
        EXPECT_EQ(back.texts, rich_.content.texts);
    }
    // The JSON is kvtool's form: readable text that names the format.
    std::ifstream in(dir_ / "out.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"format\": \"kelvane profile data\""), std::string::npos);
    // JSON escapes each backslash, so C:\Tools\run.exe appears in the file with doubled
    // backslashes, and the C++ literal doubles them again.
    EXPECT_NE(text.find("C:\\\\Tools\\\\run.exe"), std::string::npos);
}

// A file is read in the form its bytes show, whatever its name says: a JSON export renamed ".kvp", a
// profile data file named ".json", JSON behind a byte order mark and blank lines, a name without extension.
TEST_F(ProfileExchange, EachFormIsKnownByItsBytesWhateverTheName) {
    ASSERT_TRUE(ExportProfile(dir_ / "out.json", rich_));
    ASSERT_TRUE(ExportProfile(dir_ / "out.kvp", rich_));
    std::vector<uint8_t> json, binary;
    ASSERT_TRUE(ReadWholeFile(dir_ / "out.json", json));
    ASSERT_TRUE(ReadWholeFile(dir_ / "out.kvp", binary));
    // A UTF-8 byte order mark (EF BB BF), then CR LF, a space and a tab, all ahead of the JSON's
    // first brace.
    const std::string padded = "\xEF\xBB\xBF\r\n \t" + std::string(json.begin(), json.end());
    const std::vector<uint8_t> paddedJson(padded.begin(), padded.end());
    const struct {
        const char* name;
        // A reference to the vectors above, which outlive the loop.
        const std::vector<uint8_t>& bytes;
        ProfileFileKind kind;
    } cases[] = {
        {"json named.kvp", json, ProfileFileKind::Json},
        {"json without extension", json, ProfileFileKind::Json},
        {"padded.kvp", paddedJson, ProfileFileKind::Json},
        {"binary named.json", binary, ProfileFileKind::Binary},
        {"binary.JSON", binary, ProfileFileKind::Binary},
    };
    const std::vector<uint8_t> expected = Bytes(rich_.content);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(dir_ / c.name, c.bytes);
        // The kind here comes from the bytes, which in each case disagree with or are missing from
        // the name.
        EXPECT_EQ(ProfileFileKindOfContent(dir_ / c.name), c.kind);
        ProfileContent back;
        const ValidateResult r = ReadProfileForImport(dir_ / c.name, back);
        ASSERT_EQ(r.code, kValidateOk) << r.reason;
        EXPECT_EQ(Bytes(back), expected);
    }
    // Bytes that show neither form are judged by the name, as before.
    Write(dir_ / "garbage.json", {'x', 'y'});
    Write(dir_ / "garbage.kvp", {'x', 'y'});
    EXPECT_EQ(ProfileFileKindOfContent(dir_ / "garbage.json"), ProfileFileKind::Json);
    EXPECT_EQ(ProfileFileKindOfContent(dir_ / "garbage.kvp"), ProfileFileKind::Binary);
    // A file that cannot be read is also judged by its name.
    EXPECT_EQ(ProfileFileKindOfContent(dir_ / "missing.json"), ProfileFileKind::Json);
}

TEST_F(ProfileExchange, ImportOfJsonWritesAllThreeProfilesAndTheMacroArea) {
    ASSERT_TRUE(ExportProfile(dir_ / "p.json", rich_));
    ProfileData data;
    ProfileDataSnapshot snapshot;
    RecordingKeyboard keyboard;
    // A name without extension, which ProfileFileKindOf takes as binary.
    const auto working = dir_ / "$Profile0";
    const ImportOutcome out =
        ImportProfileFile(dir_ / "p.json", working, data, snapshot, keyboard, kMacroAreaLimit, BuiltInDefaultKeyTable());
    ASSERT_TRUE(out.imported) << out.validation.reason;
    EXPECT_EQ(out.write.result, kResultSuccess);
    EXPECT_EQ(keyboard.calls.size(), 6u);  // begin, macros, three key tables, end
    EXPECT_EQ(Bytes(data.content), Bytes(rich_.content));
    std::vector<uint8_t> saved;
    ASSERT_TRUE(ReadWholeFile(working, saved));
    // The working file gets exactly the serialized bytes of the imported content.
    EXPECT_EQ(saved, Bytes(rich_.content));
}

// Each damaged file is refused with the messages it calls for, and neither the working data, the working
// file nor the keyboard sees any of it.
TEST_F(ProfileExchange, AnInvalidFileChangesNothing) {
    const std::vector<uint8_t> good = Bytes(rich_.content);
    std::vector<uint8_t> badChecksum = good;
    // Any nonzero XOR mask changes the byte, so the file no longer matches its checksum.
    badChecksum[31] ^= 0x5A;
    // The assignment table followed by all 101 records, zeroed, so it is the count itself that is
    // refused and not a short file.
    std::vector<uint8_t> tooManyMacros(kAssignmentTableSize + 101 * kMacroRecordSize, 0);
    std::copy_n(good.begin(), kAssignmentTableSize, tooManyMacros.begin());
    WriteFileHeader(tooManyMacros.data(), 101, 0);
    // Dropping the last 100 bytes cuts into the macro records; dropping all but 1000 leaves a file
    // too short to carry a header.
    std::vector<uint8_t> truncatedMacros(good.begin(), good.end() - 100);
    std::vector<uint8_t> truncatedHeader(good.begin(), good.begin() + 1000);

    struct Case {
        const char* name;
        std::string content;  // bytes of the file
        bool formatError;
    };
    auto text = [](const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); };
    // JSON of one macro with one action whose code and delay are given as JSON text: a number that does
    // not fit its field is refused, never cut to fit.
    auto oneAction = [](const std::string& code, const std::string& delay) {
        // Sixty-four '0' characters of identification and four profile entries with no keys.
        return "{\"format\":\"kelvane profile data\",\"identification\":\"" + std::string(64, '0') +
               "\",\"profiles\":[{\"keys\":[]},{\"keys\":[]},{\"keys\":[]},{\"keys\":[]}],\"macros\":["
               "{\"id\":1,\"name\":\"m\",\"repeat\":1,\"actions\":[{\"code\":" + code +
               ",\"direction\":\"press\",\"delay\":" + delay + "}]}]}";
    };
    // With formatError true the format-error message comes first and the import-failed message
    // second; otherwise only the import-failed message is expected.
    const Case cases[] = {
        {"checksum.kvp", text(badChecksum), true},
        {"macros101.kvp", text(tooManyMacros), true},
        {"truncated.kvp", text(truncatedMacros), true},
        {"short.kvp", text(truncatedHeader), false},
        {"empty.kvp", "", false},
        {"notjson.json", "{\"format\": ", true},
        {"otherjson.json", "{\"format\": \"something else\"}", true},
        {"macros101.json", "{\"format\":\"kelvane profile data\",\"identification\":\"" + std::string(64, '0') +
                               "\",\"profiles\":[{\"keys\":[]},{\"keys\":[]},{\"keys\":[]},{\"keys\":[]}],\"macros\":[" +
                               [] {
                                   std::string m;
                                   for (int i = 0; i < 101; ++i)
                                       m += std::string(i ? "," : "") +
                                            "{\"id\":1,\"name\":\"m\",\"repeat\":1,\"actions\":[]}";
                                   return m;
                               }() + "]}",
         true},
        {"delayhuge.json", oneAction("30", "41444444444444444444444444444444444444444444444444444444444444444"), true},
        {"delaynegative.json", oneAction("30", "-1"), true},
        {"delayfraction.json", oneAction("30", "2.5"), true},
        {"codewide.json", oneAction("70000", "0"), true},
    };
    const auto working = dir_ / "$Profile0";
    // Saved once before the loop, so every case is compared with the same bytes.
    ASSERT_TRUE(SaveProfileFile(working, rich_));
    std::vector<uint8_t> workingBefore;
    ASSERT_TRUE(ReadWholeFile(working, workingBefore));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream is closed at the end of this statement, before the import reads the
        // file.
        std::ofstream(dir_ / c.name, std::ios::binary) << c.content;
        ProfileData data;
        // Starting from rich_'s content, so unchanged means equal to rich_ afterwards.
        data.content = rich_.content;
        ProfileDataSnapshot snapshot;
        // A fresh keyboard per case, so the empty-calls check sees only this import.
        RecordingKeyboard keyboard;
        const ImportOutcome out =
            ImportProfileFile(dir_ / c.name, working, data, snapshot, keyboard, kMacroAreaLimit, BuiltInDefaultKeyTable());
        EXPECT_FALSE(out.imported);
        EXPECT_EQ(out.validation.showFormatError, c.formatError) << out.validation.reason;
        EXPECT_STREQ(out.firstMessage, c.formatError ? kMessageProfileFormatError : kMessageImportFailed);
        if (c.formatError) {
            EXPECT_STREQ(out.secondMessage, kMessageImportFailed);
        }
        EXPECT_EQ(data.content, rich_.content);
        EXPECT_TRUE(keyboard.calls.empty());
        std::vector<uint8_t> workingAfter;
        ASSERT_TRUE(ReadWholeFile(working, workingAfter));
        EXPECT_EQ(workingAfter, workingBefore);
    }
    ProfileContent untouched = rich_.content;
    // A missing file is refused as invalid and leaves the destination content as it was.
    EXPECT_EQ(ReadProfileForImport(dir_ / "missing.json", untouched).code, kValidateInvalid);
    EXPECT_EQ(untouched, rich_.content);
}

TEST_F(ProfileExchange, ExportToAFolderThatDoesNotExistFails) {
    // ExportProfile does not create missing folders, in either form.
    EXPECT_FALSE(ExportProfile(dir_ / "no" / "such" / "p.kvp", rich_));
    EXPECT_FALSE(ExportProfile(dir_ / "no" / "such" / "p.json", rich_));
}

}  // namespace
}  // namespace kv
