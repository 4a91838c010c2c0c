/*
 * Tests how the language id is chosen, kept and turned into texts. GetLanguageId takes the stored
 * id, or maps the system language and writes the result back. GetLanguageIndex turns that id into
 * a position in a four-entry list, and ChooseLanguage stores a menu choice. The Lookup functions
 * read one INI value from the file named after that position in the program directory. A fake
 * store records every id written and every file path read, so each case can check what the code
 * touched; the last test runs against the platform store instead.
 */
#include "skin/language.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "skin/language_file.h"

namespace kv {
namespace {

// A language store in memory: the stored id, the system language and the language files by path.
class FakeLanguageStore final : public LanguageStore {
public:
    // What ReadStoredLanguageId returns. WriteStoredLanguageId replaces it, so any later read sees
    // the last id written.
    std::optional<uint32_t> stored;
    // Every id written, in order. A first choice shows up as a sequence such as {0, 2052}.
    std::vector<uint32_t> writes;
    // 0x0409 is 1033, the id at index 0 of the list.
    uint32_t systemId = 0x0409;
    // Keyed by the full path, so a file is found only when the path the code builds equals the key
    // exactly, e.g. "/opt/kelvane/Lang0409.ini".
    std::map<std::filesystem::path, std::wstring> files;
    // Pushed before the map is searched, so paths of files that turned out to be missing are
    // recorded too.
    std::vector<std::filesystem::path> filesRead;

    std::optional<uint32_t> ReadStoredLanguageId() override { return stored; }
    void WriteStoredLanguageId(uint32_t id) override {
        stored = id;
        writes.push_back(id);
    }
    uint32_t SystemLanguageId() override { return systemId; }
    // Fixed root, so each lookup's expected path is known in advance.
    std::filesystem::path ProgramDirectory() override { return "/opt/kelvane"; }
    std::optional<std::wstring> ReadIniValue(const std::filesystem::path& file, std::string_view section,
                                             std::string_view key) override {
        filesRead.push_back(file);
        const auto it = files.find(file);
        if (it == files.end()) return std::nullopt;
        // The text goes through the real FindIniValue, so the lookup cases exercise its section
        // matching, trimming and cut on the strings stored here.
        return FindIniValue(it->second, section, key);
    }
};

TEST(Language, ChoosesAndKeepsTheLanguageId) {
    struct Case {
        std::optional<uint32_t> stored;  // nothing: missing, or not a DWORD
        uint32_t systemId;
        int id;
        int index;
        std::vector<uint32_t> writes;
    };
    // With nothing stored, 0 is written first and then the chosen id. A stored 0 gets only the
    // chosen id. Any other stored id is returned with no write, even 1031, which is not in the
    // list and gives index 0. A stored 0xFFFFFFFF comes back as -1 once read as an int.
    const Case cases[] = {
        {std::nullopt, 0x0C04, 2052, 1, {0, 2052}},  // Hong Kong: simplified Chinese
        {std::nullopt, 0x0407, 1033, 0, {0, 1033}},  // German is not offered
        {std::nullopt, 0x1004, 1028, 2, {0, 1028}},
        {std::nullopt, 0x100C, 1036, 3, {0, 1036}},
        {std::nullopt, 0x0C09, 1033, 0, {0, 1033}},
        {std::nullopt, 0x0804, 2052, 1, {0, 2052}},  // supported ids pass through
        {std::nullopt, 0x040C, 1036, 3, {0, 1036}},
        {0, 0x0404, 1028, 2, {1028}},                // 0: not chosen yet
        {1031, 0x0C04, 1031, 0, {}},                 // stored by hand: kept, English texts
        {2052, 0x0409, 2052, 1, {}},
        {0xFFFFFFFF, 0x0409, -1, 0, {}},
    };
    for (const auto& c : cases) {
        FakeLanguageStore store;
        store.stored = c.stored;
        store.systemId = c.systemId;
        // Failures are labelled with the system id in hex, which is how the cases are written.
        EXPECT_EQ(GetLanguageId(store), c.id) << std::hex << c.systemId;
        EXPECT_EQ(store.writes, c.writes) << std::hex << c.systemId;
        // Once chosen the id stays, whatever the system says later.
        store.systemId = 0x0407;
        // GetLanguageIndex reads the store again, which now holds the chosen id, so the changed
        // system id has no effect and nothing new is written.
        EXPECT_EQ(GetLanguageIndex(store), c.index) << std::hex << c.systemId;
        EXPECT_EQ(store.writes, c.writes) << std::hex << c.systemId;
    }
}

TEST(Language, AChoiceFromTheMenuIsStoredAndFollowedAtOnce) {
    struct Case {
        int chosen;
        bool taken;
        int index;  // GetLanguageIndex afterwards
        std::vector<uint32_t> writes;
    };
    // Indexes 0 to 3 store 1033, 2052, 1028 and 1036. Any other index is refused with no write.
    const Case cases[] = {
        {3, true, 3, {1036}},
        {1, true, 1, {2052}},
        {2, true, 2, {1028}},
        {0, true, 0, {1033}},
        {4, false, 1, {}},   // outside the list: the stored choice stands
        {-1, false, 1, {}},
    };
    for (const auto& c : cases) {
        FakeLanguageStore store;
        store.stored = 2052;
        // If consulted, this system id would give index 3. A refused choice still reads index 1,
        // which shows the stored 2052 decides.
        store.systemId = 0x040C;
        EXPECT_EQ(ChooseLanguage(store, c.chosen), c.taken) << c.chosen;
        EXPECT_EQ(store.writes, c.writes) << c.chosen;
        EXPECT_EQ(GetLanguageIndex(store), c.index) << c.chosen;
    }
}

TEST(Language, SystemLanguageMapAndFileNames) {
    // Variants fold onto a supported id, and other ids pass through unchanged. The file name is
    // the index's id as four upper-case hex digits, and an index outside 0 to 3 falls back to the
    // 0409 file.
    EXPECT_EQ(MapSystemLanguage(0x0C04), 0x0804u);
    EXPECT_EQ(MapSystemLanguage(0x1C0C), 0x040Cu);
    EXPECT_EQ(MapSystemLanguage(0x2C09), 0x0409u);
    EXPECT_EQ(MapSystemLanguage(0x0407), 0x0407u);
    EXPECT_EQ(LanguageFileName(0), "Lang0409.ini");
    EXPECT_EQ(LanguageFileName(1), "Lang0804.ini");
    EXPECT_EQ(LanguageFileName(2), "Lang0404.ini");
    EXPECT_EQ(LanguageFileName(3), "Lang040C.ini");
    EXPECT_EQ(LanguageFileName(4), "Lang0409.ini");
    EXPECT_EQ(LanguageFileName(-1), "Lang0409.ini");
}

TEST(Language, Lookups) {
    FakeLanguageStore store;
    // 300 characters, longer than the 259 a looked-up text is cut to.
    const std::wstring long300(300, L'\u4e2d');
    // CRLF line ends. The spaces around "PROFILE_1 =  Profile 1  " check that both key and value
    // are trimmed. Keys under [LIGHT] and [MODE] check that each Lookup function reads only its
    // own section.
    store.files["/opt/kelvane/Lang0409.ini"] =
        L"[TEXT]\r\nMAIN_CAPTION=\r\nPROFILE_1 =  Profile 1  \r\nLONG=" + long300 +
        L"\r\n[LIGHT]\r\nUsb=Report rate\r\n[MODE]\r\n1=Static\r\n20=Wave\r\n";
    // LF-only line ends for index 1, and no Lang040C.ini at all, so index 3 finds no file.
    store.files["/opt/kelvane/Lang0804.ini"] = L"[TEXT]\nPROFILE_1=\u914d\u7f6e1\n";

    struct Case {
        std::wstring (*lookup)(LanguageStore&, std::string_view, int);
        const char* key;
        int index;
        std::wstring text;
    };
    const Case cases[] = {
        {LookupText, "MAIN_CAPTION", 0, L""},             // empty value: empty text, not "#Error"
        {LookupText, "PROFILE_1", 0, L"Profile 1"},
        {LookupText, "LONG", 0, long300.substr(0, 259)},  // cut to 259 characters
        {LookupText, "MISSING", 0, L"#Error"},
        {LookupText, "Usb", 0, L"#Error"},                 // another section's key
        {LookupLightText, "Usb", 0, L"Report rate"},
        {LookupModeText, "20", 0, L"Wave"},
        {LookupModeText, "2", 0, L"#Error"},
        {LookupText, "PROFILE_1", 1, L"\u914d\u7f6e1"},
        {LookupText, "PROFILE_1", 3, L"#Error"},           // no French file
        {LookupText, "PROFILE_1", 7, L"Profile 1"},        // an index outside the list reads English
    };
    for (const auto& c : cases) EXPECT_EQ(c.lookup(store, c.key, c.index), c.text) << c.key << " " << c.index;
    // The last case used index 7, and its read went to the English file, so an index outside the
    // list falls back to that file rather than failing.
    EXPECT_EQ(store.filesRead.back(), std::filesystem::path("/opt/kelvane/Lang0409.ini"));
}

// Each lookup reads the file again and GetLanguageIndex reads the store again, so edits made
// between calls show up at once.
TEST(Language, NoCaching) {
    FakeLanguageStore store;
    store.files["/opt/kelvane/Lang0409.ini"] = L"[TEXT]\nA=one\n";
    // Nothing is stored, so the index comes from systemId 0x0409, which is index 0.
    EXPECT_EQ(LookupText(store, "A", GetLanguageIndex(store)), L"one");
    store.files["/opt/kelvane/Lang0409.ini"] = L"[TEXT]\nA=two\n";
    store.files["/opt/kelvane/Lang040C.ini"] = L"[TEXT]\nA=deux\n";
    EXPECT_EQ(LookupText(store, "A", GetLanguageIndex(store)), L"two");
    store.stored = 1036;  // a changed id reaches the next lookup
    EXPECT_EQ(LookupText(store, "A", GetLanguageIndex(store)), L"deux");
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The native store: the language id lives in memory and the files are looked for beside the program.
TEST(Language, NativeStore) {
    // The platform store is reached by reference, and the no-argument GetLanguageId below is
    // expected to use that same store.
    LanguageStore& store = PlatformLanguageStore();
    // The test binary is expected to sit in the program directory.
    EXPECT_TRUE(std::filesystem::exists(store.ProgramDirectory() / "kv_tests"));
    EXPECT_EQ(GetLanguageId(), 1033);
    // The id was written back as the stored value, so a second run reads 1033 without choosing
    // again.
    EXPECT_EQ(store.ReadStoredLanguageId(), 1033u);
}

}  // namespace
}  // namespace kv
