// The window's profile flows against the virtual keyboard: the switch with its refusal and its question,
// export then import in both forms, and damaged files that must change nothing anywhere.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <memory>

#include "device/commands.h"
#include "keys/assignment_key_table.h"
#include "keys/assignment_store.h"
#include "keys/key_catalogue.h"
#include "lighting/key_colour_map.h"
#include "lighting/lighting_backup_extras.h"
#include "lighting/lighting_backup_io.h"
#include "macros/macro_area.h"
#include "data/profile_data.h"
#include "profile_test_host_win.h"
#include "core/environment_win.h"
#include "profiles/file_dialog_folder_win.h"
#include "profiles/profile_file.h"
#include "data/profile_file_format.h"
#include "profiles/profile_flows_win.h"
#include "profiles/profile_json.h"
#include "profiles/profile_names.h"
#include "profiles/profile_settings.h"
#include "profiles/settings_store.h"
#include "profiles/profile_window_win.h"
#include "ui/device_link_win.h"

namespace kv {
namespace {

using kvtest::Keyboard;
using kvtest::Memory;

class ProfileFlowsVk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Keyboard().Attach());
        ASSERT_TRUE(Keyboard().ResetMemory());
        ASSERT_TRUE(Keyboard().ClearFaults());
        ASSERT_TRUE(Keyboard().SetProfile(0));
        kv::ProgramKeyboard().ClearDeviceProfileCache();
        host_.flows = &flows_;
        flows_.LoadOnAttach();
        ASSERT_TRUE(Keyboard().ClearLog());
    }
    std::filesystem::path Scratch(const std::string& name) { return kvtest::TestEnvironment().scratch / name; }
    static ProfileContent Working() {
        std::lock_guard<std::mutex> hold(TheProfileData().lock);
        return TheProfileData().content;
    }
    // Edits of every kind of data: key assignments in three profiles, a program path, two macros.
    static void Edit() {
        ProfileData& data = TheProfileData();
        ASSERT_TRUE(StoreAssignment(data, 0, KeyIndexOf(0x01E), ASSIGN_MACRO, 1, 2));
        ASSERT_TRUE(StoreAssignment(data, 1, KeyIndexOf(0x030), ASSIGN_KEY, 0, 0x162));
        ASSERT_TRUE(StoreAssignment(data, 2, KeyIndexOf(0x02E), ASSIGN_MEDIA, 0, 7));
        ASSERT_TRUE(StoreTextAssignment(data, 0, KeyIndexOf(0x01F), ASSIGN_PROGRAM, u"C:\\Tools\\run.exe"));
        MacroRecord a = NewMacro(u"Combo", 2), b = NewMacro(u"Second", 5);
        a.isNew = b.isNew = 0;
        a.actionCount = 2;
        a.actions[0] = {40, 0x01E, kDirectionPress};
        a.actions[1] = {0, 0x01E, kDirectionRelease};
        std::lock_guard<std::mutex> hold(data.lock);
        data.content.macros = {a, b};
    }

    kvtest::TestHost host_;
    kvtest::ScriptedDialogs dialogs_;
    kvtest::OpenKeyDialog keyDialog_;
    ProfileFlows flows_{host_, &keyDialog_, nullptr, dialogs_};
};

// After the attach load, the working content is the factory keyboard's (no macros), the working
// file holds exactly its serialization, and the key marks have been refreshed at least once.
TEST_F(ProfileFlowsVk, AttachLoadsTheKeyboardIntoTheWorkingFile) {
    EXPECT_TRUE(Working().macros.empty()) << "a factory keyboard holds no macros";
    std::vector<uint8_t> file;
    ASSERT_TRUE(ReadWholeFile(WorkingFile(), file));
    EXPECT_EQ(file, SerializeProfile(Working()));
    EXPECT_GT(host_.keyMarkRefreshes, 0);
    // The caption is read into a fixed buffer of 260 wide characters, zero-filled so a short or
    // failed read still compares as a string.
    wchar_t caption[260] = {};
    GetWindowTextW(host_.Window(), caption, 260);
    // The keyboard's profile by its name (the language's until named), and why it is in use.
    EXPECT_EQ(std::wstring(caption), Text(ProfileNameKey(host_.TheKeyboard().GetDeviceProfile())) + L": " + Text("AUTO_WHY_HAND") + Text("PROFILE_TIP"));
}

// With the key dialog open, SwitchProfile returns 0 and shows one message without asking anything.
// The edits, the dirty flag and the keyboard's profile byte stay as they were, and no vendor
// command is sent.
TEST_F(ProfileFlowsVk, SwitchingWhileTheKeyDialogIsOpenIsRefusedAndChangesNothing) {
    Edit();
    host_.SetDirty(true);
    const ProfileContent before = Working();
    // Marking the key dialog as open is the only thing that makes this switch different from the
    // ones that succeed below.
    keyDialog_.open = 1;
    EXPECT_EQ(flows_.SwitchProfile(2), 0);
    EXPECT_EQ(dialogs_.told, std::vector<std::wstring>{Text("PROFILE_SEELCT_PROMPT2")});
    EXPECT_TRUE(dialogs_.asked.empty());
    EXPECT_EQ(Working(), before);
    EXPECT_TRUE(host_.IsDirty());
    EXPECT_EQ(Memory("info")[kInfoProfileOffset], 0);
    EXPECT_TRUE(kvtest::VendorCommands().empty());
}

// `applied` is taken before Edit, so it is what the keyboard holds. After No, the working content,
// and the working file read back from disk, must equal it again. The keyboard is then on profile
// 2, both in its memory and through the program's device profile.
TEST_F(ProfileFlowsVk, NoToTheQuestionDiscardsTheEditsAndSwitches) {
    const ProfileContent applied = Working();
    Edit();
    host_.SetDirty(true);
    // The queued answer `false` is the No to the one question SwitchProfile asks.
    dialogs_.answers = {false};
    EXPECT_EQ(flows_.SwitchProfile(2), 1);
    EXPECT_EQ(dialogs_.asked, std::vector<std::wstring>{Text("PROFILE_SELECT_PROMPT")});
    EXPECT_FALSE(host_.IsDirty());
    EXPECT_EQ(host_.applies, 0);
    EXPECT_EQ(Working(), applied);
    ProfileData file;
    ASSERT_EQ(LoadProfileFile(WorkingFile(), file), LoadResult::Loaded);
    EXPECT_EQ(Working(), file.content);
    EXPECT_EQ(Memory("info")[kInfoProfileOffset], 2);
    EXPECT_EQ(kv::ProgramKeyboard().GetDeviceProfile(), 2);
}

// Yes runs one apply before the switch, clears the dirty flag and writes the edited macros. The
// keyboard's macro region, named with its measured size including names, must equal the encoding
// with names.
TEST_F(ProfileFlowsVk, YesToTheQuestionAppliesTheEditsBeforeSwitching) {
    Edit();
    host_.SetDirty(true);
    dialogs_.answers = {true};
    EXPECT_EQ(flows_.SwitchProfile(1), 1);
    EXPECT_EQ(host_.applies, 1);
    EXPECT_FALSE(host_.IsDirty());
    EXPECT_EQ(Memory("macros " + std::to_string(MeasureMacroArea(Working().macros).withNames)),
              EncodeMacroArea(Working().macros, true));
    EXPECT_EQ(Memory("info")[kInfoProfileOffset], 1);
}

// The keyboard starts on profile 1 so that ending on profile 0 can only come from the switch. The
// cache is cleared again because SetProfile changed the keyboard behind the program's back.
TEST_F(ProfileFlowsVk, ASwitchBeyondTheThirdProfileMeansTheFirst) {
    ASSERT_TRUE(Keyboard().SetProfile(1));
    kv::ProgramKeyboard().ClearDeviceProfileCache();
    EXPECT_EQ(flows_.SwitchProfile(3), 1);
    EXPECT_EQ(Memory("info")[kInfoProfileOffset], 0);
}

// With every write refused, the switch must return 0. Faults are cleared before the test ends so
// the refusal cannot outlast it.
TEST_F(ProfileFlowsVk, AFailedSwitchIsNotReportedAsDone) {
    ASSERT_TRUE(Keyboard().RefuseWrites(qvx::ControlClient::kAlways));
    EXPECT_EQ(flows_.SwitchProfile(1), 0);
    ASSERT_TRUE(Keyboard().ClearFaults());
}

// Export, then the keyboard and the working data are wiped, then import: the same table, macros and texts
// come back, and the keyboard's memory holds them, for both forms.
TEST_F(ProfileFlowsVk, ExportThenImportRestoresEverythingAndWritesTheKeyboard) {
    // The edits are captured once, and `expected` is their serialized bytes; both forms must bring
    // back exactly these bytes.
    Edit();
    const ProfileContent edited = Working();
    const std::vector<uint8_t> expected = SerializeProfile(edited);
    // The same export, wipe and import cycle runs for each file name, with the file choice's
    // second field 0 both times.
    for (const char* name : {"export.kvp", "export.json"}) {
        SCOPED_TRACE(name);
        const std::wstring path = Scratch(name).wstring();
        dialogs_.files = {FileChoice{path, 0}};
        flows_.Export();
        // The streamed message is evaluated only when the assertion fails, so `told[0]` is read
        // only when a message exists; it is narrowed to char for the failure output.
        ASSERT_TRUE(dialogs_.told.empty()) << std::string(dialogs_.told[0].begin(), dialogs_.told[0].end());
        EXPECT_TRUE(dialogs_.requests.back().save);

        // Wiping both the keyboard's memory and the working content means only the import can
        // restore them. Setting dirty first lets the test see the import clear it.
        ASSERT_TRUE(Keyboard().ResetMemory());
        {
            std::lock_guard<std::mutex> hold(TheProfileData().lock);
            TheProfileData().content = ProfileContent{};
        }
        host_.SetDirty(true);
        dialogs_.files = {FileChoice{path, 0}};
        // The count is taken before Import, so exactly one more keyboard work must show the import
        // ran its traffic once.
        const int works = host_.keyboardWorks;
        ASSERT_TRUE(Keyboard().ClearLog());
        flows_.Import();
        EXPECT_EQ(host_.keyboardWorks, works + 1) << "the import's keyboard traffic runs as Apply's does";
        EXPECT_TRUE(dialogs_.told.empty());
        EXPECT_FALSE(host_.IsDirty());
        // Besides the serialized bytes, macros and texts are compared on their own, and the
        // working file must be rewritten with the same bytes.
        EXPECT_EQ(SerializeProfile(Working()), expected);
        EXPECT_EQ(Working().macros, edited.macros);
        EXPECT_EQ(Working().texts, edited.texts);
        EXPECT_EQ(kvtest::FileBytes(WorkingFile()), expected);

        EXPECT_EQ(Memory("macros " + std::to_string(MeasureMacroArea(edited.macros).withNames)),
                  EncodeMacroArea(edited.macros, true));
        // The key tables region holds one table per profile, back to back. For example, profile
        // 1's table is compared starting at byte kKeyTableSize. Each table must equal the block
        // built from the snapshot with the keyboard's default keys.
        const std::vector<uint8_t> tables = Memory("keytables");
        ASSERT_EQ(tables.size(), 3 * kKeyTableSize);
        // The snapshot's lock is held across all three block builds, so they all read one state.
        std::lock_guard<std::mutex> hold(TheProfileDataSnapshot().lock);
        for (unsigned p = 0; p < 3; ++p) {
            const KeyTableBlock block = BuildKeyTableBlock(TheProfileDataSnapshot(), p, KeyboardDefaultKeys(ProgramKeyboard()));
            EXPECT_TRUE(std::equal(block.begin(), block.end(), tables.begin() + p * kKeyTableSize)) << p;
        }
    }
}

// An import whose write fails in any report, or whose macro area cannot be measured because the keyboard's
// information cannot be read, keeps the imported data as edits waiting for Apply and says so.
TEST_F(ProfileFlowsVk, AnImportNotWrittenInFullStaysUnapplied) {
    // One export is made once, and every case below imports that same file with a different fault
    // injected.
    Edit();
    const ProfileContent edited = Working();
    const std::wstring path = Scratch("partly.kvp").wstring();
    dialogs_.files = {FileChoice{path, 0}};
    flows_.Export();
    ASSERT_TRUE(dialogs_.told.empty());
    // Each case names the command whose answers are dropped, how many answers are dropped, and
    // whether a CMD_BEGIN report is expected. For example, when the information cannot be read, no
    // begin is sent at all.
    const struct {
        const char* what;
        uint8_t command;
        int drops;
        bool writes;
    } cases[] = {
        {"begin unanswered", CMD_BEGIN, qvx::ControlClient::kAlways, true},
        {"a macro chunk unanswered", CMD_WRITE_MACROS, 3, true},
        {"end unanswered", CMD_END, qvx::ControlClient::kAlways, true},
        {"information unreadable", CMD_READ_INFO, qvx::ControlClient::kAlways, false},
    };
    // Each case starts from empty working content with dirty cleared. A dirty flag afterwards can
    // then only come from the import keeping its data as edits.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard<std::mutex> hold(TheProfileData().lock);
            TheProfileData().content = ProfileContent{};
        }
        host_.SetDirty(false);
        dialogs_.told.clear();
        ASSERT_TRUE(Keyboard().ClearLog());
        // For "a macro chunk unanswered", only three answers to CMD_WRITE_MACROS are dropped. The
        // other cases drop every answer to their command.
        ASSERT_TRUE(Keyboard().DropAnswers(c.drops, c.command));
        dialogs_.files = {FileChoice{path, 0}};
        flows_.Import();
        // Faults are cleared straight after Import, so the checks that read the keyboard below,
        // and the next case, run without dropped answers.
        ASSERT_TRUE(Keyboard().ClearFaults());
        EXPECT_TRUE(host_.IsDirty());
        EXPECT_EQ(SerializeProfile(Working()), SerializeProfile(edited));
        EXPECT_EQ(dialogs_.told, std::vector<std::wstring>{Text("PROFILE_IMPORT_WRITE_FAILED")});
        std::vector<std::vector<uint8_t>> reports;
        ASSERT_TRUE(Keyboard().Reports("vendor:", reports));
        // A vendor report counts as a begin only when it is longer than three bytes and its byte
        // at index 3 equals CMD_BEGIN.
        const bool began = std::any_of(reports.begin(), reports.end(),
                                       [](const std::vector<uint8_t>& r) { return r.size() > 3 && r[3] == CMD_BEGIN; });
        EXPECT_EQ(began, c.writes);
    }
}

// A damaged file is refused with its messages; the working data, the working file and the keyboard stay.
TEST_F(ProfileFlowsVk, ImportOfADamagedFileChangesNothingAnywhere) {
    // Saving after Edit makes the working file hold the edits. Its bytes, the working content and
    // the keyboard's key tables are then recorded as the state every case must leave untouched.
    Edit();
    ASSERT_TRUE(SaveProfileFile(WorkingFile(), TheProfileData()));
    host_.SetDirty(true);
    const ProfileContent before = Working();
    const std::vector<uint8_t> good = SerializeProfile(before);
    const std::vector<uint8_t> workingFile = kvtest::FileBytes(WorkingFile());
    const std::vector<uint8_t> keyboardBefore = Memory("keytables");

    // The checksum case is the good serialization with bits flipped in one byte.
    std::vector<uint8_t> checksum = good;
    checksum[31] ^= 0x21;
    // The buffer is exactly one assignment table plus 101 zeroed macro records. The table is
    // copied from the good file, and the header is written with 101 as its first value after the
    // data pointer.
    std::vector<uint8_t> macros101(kAssignmentTableSize + 101 * kMacroRecordSize, 0);
    std::copy_n(good.begin(), kAssignmentTableSize, macros101.begin());
    WriteFileHeader(macros101.data(), 101, 0);
    // The truncated case drops the last 700 bytes of the good serialization.
    const std::vector<uint8_t> truncated(good.begin(), good.end() - 700);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"checksum.kvp", checksum}, {"macros101.kvp", macros101}, {"truncated.kvp", truncated},
                 {"broken.json", std::vector<uint8_t>{'{', '"', 'f'}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = Scratch(c.name);
        ASSERT_TRUE(WriteFileReplacing(path, c.bytes));
        dialogs_.told.clear();
        ASSERT_TRUE(Keyboard().ClearLog());
        dialogs_.files = {FileChoice{path.wstring(), 0}};
        flows_.Import();
        // Every damaged file gives the same two messages in order: the format error naming the
        // path, then the import prompt. Nothing else may change: the content, the dirty flag, the
        // working file, any vendor command or the key tables.
        EXPECT_EQ(dialogs_.told, (std::vector<std::wstring>{TextWith("PROFILE_FORMAT_ERROR", path.wstring()), Text("MAIN_PROMPT_INPORT")}));
        EXPECT_EQ(Working(), before);
        EXPECT_TRUE(host_.IsDirty());
        EXPECT_EQ(kvtest::FileBytes(WorkingFile()), workingFile);
        EXPECT_TRUE(kvtest::VendorCommands().empty());
        EXPECT_EQ(Memory("keytables"), keyboardBefore);
    }
}

// No file choices are queued, so both dialogs are cancelled. Two requests are recorded, but
// nothing is shown, changed or sent.
TEST_F(ProfileFlowsVk, CancelledFileDialogsDoNothing) {
    const ProfileContent before = Working();
    flows_.Import();
    flows_.Export();
    EXPECT_EQ(dialogs_.requests.size(), 2u);
    EXPECT_TRUE(dialogs_.told.empty());
    EXPECT_EQ(Working(), before);
    EXPECT_TRUE(kvtest::VendorCommands().empty());
}

// The import and export dialogs open where the user last chose a file, or in Documents the first time
// and once that folder is gone; never in the program's folder.
TEST_F(ProfileFlowsVk, FileDialogsOpenInTheFolderUsedLastOrInDocuments) {
    SetRegistryKey(L"Kelvane_Brimor");  // the program's settings key, as the program sets it at start
    // The remembered folder entry is emptied first, so the first dialog has nothing remembered,
    // and it is emptied again when the test ends.
    ASSERT_TRUE(WriteProfileString(kFileFolderSection, kFileFolderEntry, L""));
    wchar_t documents[MAX_PATH] = {};
    // CSIDL_PERSONAL is the Documents folder, and TRUE asks the shell to create it if it does not
    // exist.
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, documents, CSIDL_PERSONAL, TRUE));
    const std::filesystem::path kept = Scratch("kept profiles");
    std::filesystem::create_directories(kept);
    const std::wstring exported = (kept / "mine.kvp").wstring();

    // The steps run in order. The first export starts in Documents and saves into `kept`. The
    // import after it starts in `kept` and is cancelled, and the cancelled export that follows
    // still starts in `kept`.
    const struct {
        const char* what;
        bool exporting;
        std::wstring chosen;  // empty: cancelled
        std::wstring startsIn;
    } steps[] = {
        {"first export", true, exported, documents},
        {"import after it", false, L"", kept.wstring()},
        {"a cancelled dialog changes nothing", true, L"", kept.wstring()},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        dialogs_.requests.clear();
        // An empty `chosen` queues no file, which the scripted dialogs treat as a cancel.
        if (!step.chosen.empty()) dialogs_.files = {FileChoice{step.chosen, 0}};
        if (step.exporting) flows_.Export();
        else flows_.Import();
        ASSERT_EQ(dialogs_.requests.size(), 1u);
        EXPECT_EQ(dialogs_.requests[0].folder, step.startsIn);
    }
    EXPECT_TRUE(std::filesystem::exists(exported));

    // With the remembered folder deleted, the next dialog must fall back to Documents.
    std::filesystem::remove_all(kept);
    dialogs_.requests.clear();
    flows_.Import();
    ASSERT_EQ(dialogs_.requests.size(), 1u);
    EXPECT_EQ(dialogs_.requests[0].folder, std::wstring(documents)) << "the folder kept is gone";
    (void)WriteProfileString(kFileFolderSection, kFileFolderEntry, L"");
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// A JSON export is a full backup: after the lighting, the per-key colours and the settings files changed,
// importing it brings them back and says so; a profile data file and an older JSON file carry none of it.
class FullBackupFlowsVk : public ProfileFlowsVk {
protected:
    // The base setup runs first. Then a fresh user folder gets, for each profile p, selected set
    // p+1 named "Set p+1" and colours on LEDs 0, 22 and 110. For example, p = 2 gives "Set 3" with
    // MakeColor(20, 20, 30). Profile 1 is also given a name.
    void SetUp() override {
        ProfileFlowsVk::SetUp();
        user_ = Scratch("full-backup-user");
        std::filesystem::remove_all(user_);
        std::filesystem::create_directories(user_);
        for (int p = 0; p < 3; ++p) {
            ProfileSettings settings(PlatformSettingsStore(), user_);
            settings.WriteSelectedSet(p, p + 1);
            settings.WriteSetName(p, p + 1, u"Set " + std::u16string(1, static_cast<char16_t>(u'1' + p)));
            for (int led : {0, 22, 110}) settings.WriteKeyColor(p, p + 1, led, KeyColor{MakeColor(10 * p, 20, 30), 0});
        }
        ASSERT_TRUE(WriteProfileName(PlatformSettingsStore(), user_, 1, u"Jeux"));
        // The host keeps only a raw pointer to extras_, so TearDown clears it before extras_ is
        // destroyed.
        extras_ = std::make_unique<LightingBackupExtras>(ProgramKeyboard(), PlatformSettingsStore(), user_);
        host_.extras = extras_.get();
    }
    void TearDown() override { host_.extras = nullptr; }
    // The lighting records and colour pages the keyboard then holds what the settings files say.
    void ShowSettingsOnTheKeyboard() {
        LightingBackup lighting = ReadSettingsBackup(PlatformSettingsStore(), user_);
        // Both steps must succeed: the keyboard's lighting records are read into the backup, then
        // the backup is restored to the keyboard.
        ASSERT_EQ(ReadLightingRecords(ProgramKeyboard(), lighting), kResultSuccess);
        ASSERT_EQ(RestoreLightingToKeyboard(ProgramKeyboard(), lighting), kResultSuccess);
    }
    // Each profile p gets one lighting record written at offset p × kLightingBytes, a colour page
    // filled with one colour, and changed settings: the selected set becomes 9, set 0 is renamed,
    // and LED 22 of set p+1 is recoloured. Profile 1's name and the working content are changed
    // too.
    void ChangeEverything() {
        const uint8_t record[kLightingBytes] = {7, 1, 1, 0, 0, 9, 9, 9};
        for (int p = 0; p < 3; ++p) {
            ASSERT_EQ(ProgramKeyboard().WriteLighting(record, static_cast<int>(kLightingBytes), p * static_cast<int>(kLightingBytes)),
                      kResultSuccess);
            ColourPage page{};
            page.fill(MakeColor(1, 1, 1));
            ASSERT_EQ(SendColourPage(ProgramKeyboard(), page, p), kResultSuccess);
            ProfileSettings settings(PlatformSettingsStore(), user_);
            settings.WriteSelectedSet(p, 9);
            settings.WriteSetName(p, 0, u"Changed");
            settings.WriteKeyColor(p, p + 1, 22, KeyColor{MakeColor(1, 2, 3), 1});
        }
        ASSERT_TRUE(WriteProfileName(PlatformSettingsStore(), user_, 1, u"Autre"));
        {
            std::lock_guard<std::mutex> hold(TheProfileData().lock);
            TheProfileData().content = ProfileContent{};
        }
    }

    std::filesystem::path user_;
    std::unique_ptr<LightingBackupExtras> extras_;
};

TEST_F(FullBackupFlowsVk, ExportThenImportRestoresLightingColoursAndSettings) {
    Edit();
    ShowSettingsOnTheKeyboard();
    const ProfileContent edited = Working();
    const LightingBackup settingsBefore = ReadSettingsBackup(PlatformSettingsStore(), user_);
    const std::vector<uint8_t> lightingBefore = Memory("lighting"), coloursBefore = Memory("colors");
    const std::wstring path = Scratch("full.json").wstring();
    dialogs_.files = {FileChoice{path, 0}};
    flows_.Export();
    ASSERT_TRUE(dialogs_.told.empty());

    ChangeEverything();
    // These two assertions prove the change really took hold, so the equalities checked after the
    // import mean the import restored them.
    ASSERT_NE(Memory("lighting"), lightingBefore);
    ASSERT_FALSE(ReadSettingsBackup(PlatformSettingsStore(), user_) == settingsBefore);
    dialogs_.files = {FileChoice{path, 0}};
    flows_.Import();
    // A full import shows exactly one message and restores the extras once. The profile data, the
    // lighting and colour memory, the settings and profile 1's name all return to their exported
    // state.
    EXPECT_EQ(dialogs_.told, std::vector<std::wstring>{Text("PROFILE_IMPORT_FULL_DONE")});
    EXPECT_EQ(host_.extrasRestored, 1);
    EXPECT_EQ(SerializeProfile(Working()), SerializeProfile(edited));
    EXPECT_EQ(Memory("lighting"), lightingBefore);
    EXPECT_EQ(Memory("colors"), coloursBefore);
    EXPECT_TRUE(ReadSettingsBackup(PlatformSettingsStore(), user_) == settingsBefore);
    EXPECT_EQ(ProfileName(PlatformSettingsStore(), user_, 1, u""), u"Jeux");

    // The firmware dialog's backup is the same full backup.
    const std::wstring backup = Scratch("firmware-backup.json").wstring();
    dialogs_.files = {FileChoice{backup, 0}};
    dialogs_.told.clear();
    // The host's backup written through the same dialogs must be byte-for-byte the exported file.
    host_.BackUpProfileData(host_.Window(), dialogs_);
    EXPECT_EQ(kvtest::FileBytes(backup), kvtest::FileBytes(path));
}

TEST_F(FullBackupFlowsVk, AnOlderJsonFileImportsTheProfileDataAlone) {
    Edit();
    const ProfileContent edited = Working();
    const std::filesystem::path path = Scratch("older.json");
    // The bytes are built by a lambda called in place from ProfileJsonText of the content alone,
    // so the file carries no lighting or settings.
    ASSERT_TRUE(WriteFileReplacing(path, [&] {
        const std::string text = ProfileJsonText(edited);
        return std::vector<uint8_t>(text.begin(), text.end());
    }()));
    ChangeEverything();
    const LightingBackup settingsBefore = ReadSettingsBackup(PlatformSettingsStore(), user_);
    const std::vector<uint8_t> lightingBefore = Memory("lighting");
    dialogs_.files = {FileChoice{path.wstring(), 0}};
    flows_.Import();
    // Nothing is shown and no extras are restored. The profile data comes back while the lighting
    // and settings keep ChangeEverything's values.
    EXPECT_TRUE(dialogs_.told.empty());
    EXPECT_EQ(host_.extrasRestored, 0);
    EXPECT_EQ(SerializeProfile(Working()), SerializeProfile(edited));
    EXPECT_EQ(Memory("lighting"), lightingBefore);
    EXPECT_TRUE(ReadSettingsBackup(PlatformSettingsStore(), user_) == settingsBefore);
}

TEST_F(FullBackupFlowsVk, ADamagedLightingPartRefusesTheWholeFileBeforeAnythingIsSent) {
    Edit();
    const std::wstring path = Scratch("damaged.json").wstring();
    dialogs_.files = {FileChoice{path, 0}};
    flows_.Export();
    ASSERT_TRUE(dialogs_.told.empty());
    // One colour in the third profile's keyColours is replaced with a value that is not
    // hexadecimal. The rest of the file stays as exported.
    nlohmann::json json = nlohmann::json::parse(kvtest::FileBytes(path));
    json["onBoardProfiles"][2]["keyColours"][5] = "#GGGGGG";
    const std::string text = json.dump();
    ASSERT_TRUE(WriteFileReplacing(path, std::vector<uint8_t>(text.begin(), text.end())));
    const ProfileContent before = Working();
    ASSERT_TRUE(Keyboard().ClearLog());
    dialogs_.files = {FileChoice{path, 0}};
    flows_.Import();
    EXPECT_EQ(dialogs_.told, (std::vector<std::wstring>{TextWith("PROFILE_FORMAT_ERROR", path), Text("MAIN_PROMPT_INPORT")}));
    EXPECT_EQ(Working(), before);
    // The whole file is refused with the two format messages and the content unchanged. Not a
    // single vendor command was sent, so the check happens before any write.
    EXPECT_TRUE(kvtest::VendorCommands().empty());
}

}  // namespace
}  // namespace kv
