/*
 * Tests the start-up logic: the /Start and /Kill switches, the program and user paths derived from
 * the executable and the local folder, seeding of a new user folder from the shipped colour
 * template, and finding a running instance and its main window. The seeding tests work on a fresh
 * temporary tree per test and check results byte for byte. The instance tests work on plain lists
 * of processes and windows.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "core/command_line.h"
#include "ui/instance_protocol.h"
#include "core/program_paths.h"
#include "profiles/settings_store.h"
#include "profiles/user_folder_seed.h"
#include "profiles/profile_file.h"

namespace kv {
namespace {

// Only a slash with the exact word counts, in any case. A dash prefix, no slash, an extra suffix
// or a bare slash do not. Other arguments and the order are ignored.
TEST(StartSwitches, MatchWithoutRegardToCaseAndIgnoreOthers) {
    struct Case {
        std::vector<std::wstring> args;
        bool kill, start;
    } cases[] = {
        {{}, false, false},
        {{L"/Start"}, false, true},
        {{L"/START"}, false, true},
        {{L"/kill"}, true, false},
        {{L"-Start", L"-Kill", L"Start", L"/Startx", L"/"}, false, false},
        {{L"/Start", L"/Kill"}, true, true},
        {{L"foo", L"/sTaRt", L"bar"}, false, true},
    };
    for (const auto& c : cases) {
        const StartSwitches s = ParseStartSwitches(c.args);
        EXPECT_EQ(s.kill, c.kill);
        EXPECT_EQ(s.start, c.start);
    }
}

TEST(ProgramPaths, ComputedFromTheExecutableFolder) {
    // Folder paths keep a trailing backslash and packageFolder does not. The language number is
    // written as four hex digits, so 0x804 gives Lang0804.ini.
    const ProgramPaths p = ComputeProgramPaths(L"C:\\Program Files\\Kelvane\\Kelvane.exe");
    EXPECT_EQ(p.programFolder, L"C:\\Program Files\\Kelvane\\");
    EXPECT_EQ(p.exeName, L"Kelvane.exe");
    EXPECT_EQ(p.helpFolder, L"C:\\Program Files\\Kelvane\\Help\\");
    EXPECT_EQ(p.mainSkin, L"C:\\Program Files\\Kelvane\\Skins\\Main.ini");
    EXPECT_EQ(p.profileSkin, L"C:\\Program Files\\Kelvane\\Skins\\Profile.ini");
    EXPECT_EQ(p.updateSkin, L"C:\\Program Files\\Kelvane\\Skins\\UpdateDlg.ini");
    EXPECT_EQ(p.compositeSkin, L"C:\\Program Files\\Kelvane\\Skins\\Composite.ini");
    EXPECT_EQ(p.skinFolder, L"C:\\Program Files\\Kelvane\\Skins\\");
    EXPECT_EQ(p.templatePrefix, L"C:\\Program Files\\Kelvane\\Skins\\UserDengColor_");
    EXPECT_EQ(p.packageFolder, L"C:\\Program Files\\Kelvane\\Package");
    EXPECT_EQ(p.daemon, L"C:\\Program Files\\Kelvane\\Tirvane.exe");
    EXPECT_EQ(LanguageFilePath(p, 0x804), L"C:\\Program Files\\Kelvane\\Lang0804.ini");
    EXPECT_EQ(LanguageFilePath(p, 0x409), L"C:\\Program Files\\Kelvane\\Lang0409.ini");
    EXPECT_EQ(SkinPicturePath(p, L"main_normal.jpg"), L"C:\\Program Files\\Kelvane\\Skins\\main_normal.jpg");
}

TEST(ProgramPaths, UserFolderFiles) {
    // A base with or without a trailing backslash must give the same paths. A profile path appends
    // its index and .userd.
    for (const std::wstring base : {L"C:\\Users\\a\\AppData\\Local", L"C:\\Users\\a\\AppData\\Local\\"}) {
        const UserPaths u = ComputeUserPaths(base);
        EXPECT_EQ(u.folder, L"C:\\Users\\a\\AppData\\Local\\Halvorn");
        EXPECT_EQ(u.settingsFile, L"C:\\Users\\a\\AppData\\Local\\Halvorn\\wskb.ini");
        EXPECT_EQ(ProfileSettingsPath(u.profilePrefix, 2), L"C:\\Users\\a\\AppData\\Local\\Halvorn\\UserDengColor_2.userd");
        EXPECT_EQ(WorkingProfileDataFileName(u), L"C:\\Users\\a\\AppData\\Local\\Halvorn\\$Profile0");
    }
}

TEST(ProgramPaths, OverlongPathsAreCutTo259Characters) {
    // 300 characters of folder plus the executable name go over the limit, so mainSkin is cut to
    // kMaxPathChars-1 characters.
    const ProgramPaths p = ComputeProgramPaths(std::wstring(300, L'a') + L"\\Kelvane.exe");
    EXPECT_EQ(p.mainSkin.size(), kMaxPathChars - 1);
}

class UserFolderSeed : public ::testing::Test {
protected:
    void SetUp() override {
        // The pid and the test name keep runs and tests from sharing a tree.
        root_ = std::filesystem::temp_directory_path() /
                ("kv_seed_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes leftovers from an earlier run before rebuilding prog/Skins and local.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "prog" / "Skins");
        std::filesystem::create_directories(root_ / "local");
        program_ = ComputeProgramPaths(root_.wstring() + L"\\prog\\Kelvane.exe");
        user_ = ComputeUserPaths(root_.wstring() + L"\\local");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    static std::string Read(const std::filesystem::path& f) {
        // Read in binary, so CR LF, NUL and 0xFF bytes compare exactly.
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::path root_;
    ProgramPaths program_;
    UserPaths user_;
};

TEST_F(UserFolderSeed, FirstRunCopiesTemplateThreeTimes) {
    // The length is given explicitly so the embedded NUL and the byte after it are part of the
    // template.
    const std::string templ("[USER]\r\nA=1\r\n\0\xff", 15);
    std::ofstream(root_ / "prog" / "Skins" / "UserDengColor_3.userd", std::ios::binary) << templ;
    // An index-0 file in the program folder must not be used as the template.
    std::ofstream(root_ / "prog" / "Skins" / "UserDengColor_0.userd", std::ios::binary) << "wrong template";
    EXPECT_EQ(SeedUserFolder(user_, program_), SeedResult::Seeded);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(Read(root_ / "local" / "Halvorn" / ("UserDengColor_" + std::to_string(n) + ".userd")), templ) << n;
    // The template's own index is not copied, only 0 to 2.
    EXPECT_FALSE(std::filesystem::exists(root_ / "local" / "Halvorn" / "UserDengColor_3.userd"));
    // A second run finds the folder and leaves a file deleted meanwhile missing.
    std::filesystem::remove(root_ / "local" / "Halvorn" / "UserDengColor_1.userd");
    // The folder exists, so nothing is refilled, not even the deleted file.
    EXPECT_EQ(SeedUserFolder(user_, program_), SeedResult::AlreadyThere);
    EXPECT_FALSE(std::filesystem::exists(root_ / "local" / "Halvorn" / "UserDengColor_1.userd"));
}

// A new user's colour sets are named in the language of the first start; a later start with another language
// changes no file, and a name the language lacks keeps the template's.
TEST_F(UserFolderSeed, FirstRunNamesTheColourSetsInTheStartLanguage) {
    // UTF-16LE with its byte order mark, as the template ships: the names of every language fit in it.
    std::string templ = "\xFF\xFE";
    // Each ASCII byte followed by a zero byte is its UTF-16LE form.
    for (char c : std::string("[MODENAME]\r\n0=Red\r\n1=Orange\r\n9=Ocean\r\n[Mode0]\r\n0=255,0,0,1\r\n")) templ += {c, '\0'};
    std::ofstream(root_ / "prog" / "Skins" / "UserDengColor_3.userd", std::ios::binary) << templ;
    // Index 9 has no name here, so the template's Ocean must stay. The Chinese character checks
    // that text outside ASCII survives.
    ColourSetNames french;
    french[0] = u"Rouge";
    french[1] = u"Orange";
    french[2] = u"Jaune 黄";
    EXPECT_EQ(SeedUserFolder(user_, program_, french), SeedResult::Seeded);
    const std::filesystem::path folder = root_ / "local" / "Halvorn";
    ProfileSettings settings(PlatformSettingsStore(), folder);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(settings.ReadSetName(p, 0), u"Rouge") << p;
        EXPECT_EQ(settings.ReadSetName(p, 2), u"Jaune 黄") << p;
        EXPECT_EQ(settings.ReadSetName(p, 9), u"Ocean") << p;
        EXPECT_EQ(settings.ReadKeyColor(p, 0, 0), (KeyColor{MakeColor(255, 0, 0), 1})) << p;
    }
    // A later start in another language must leave the file byte-identical.
    const std::string before = Read(folder / "UserDengColor_1.userd");
    ColourSetNames english;
    english[0] = u"Red";
    EXPECT_EQ(SeedUserFolder(user_, program_, english), SeedResult::AlreadyThere);
    EXPECT_EQ(Read(folder / "UserDengColor_1.userd"), before);

    // Names that are the template's own leave a new user's copies as the template's bytes.
    std::filesystem::remove_all(folder);
    // Red and Orange are both the template's own names, so the copy must equal the template
    // exactly.
    english[1] = u"Orange";
    EXPECT_EQ(SeedUserFolder(user_, program_, english), SeedResult::Seeded);
    EXPECT_EQ(Read(folder / "UserDengColor_2.userd"), templ);
}

TEST_F(UserFolderSeed, ExistingEmptyFolderGetsNothing) {
    std::ofstream(root_ / "prog" / "Skins" / "UserDengColor_3.userd") << "x";
    std::filesystem::create_directories(root_ / "local" / "Halvorn");
    // An existing folder counts as already seeded even when empty.
    EXPECT_EQ(SeedUserFolder(user_, program_), SeedResult::AlreadyThere);
    EXPECT_TRUE(std::filesystem::is_empty(root_ / "local" / "Halvorn"));
}

TEST_F(UserFolderSeed, AnExistenceCheckThatFailsTouchesNothing) {
    // The local folder cannot be looked into (a link to itself): whether U exists cannot be told, so nothing
    // may be written there: the user's settings may well be in it.
    std::ofstream(root_ / "prog" / "Skins" / "UserDengColor_3.userd") << "x";
    std::filesystem::remove_all(root_ / "local");
    // A directory link to itself makes the existence check fail, so the result is Unknown and
    // nothing is created.
    std::filesystem::create_directory_symlink(root_ / "local", root_ / "local");
    EXPECT_EQ(SeedUserFolder(user_, program_), SeedResult::Unknown);
}

TEST_F(UserFolderSeed, AFileAlreadyThereIsNeverReplaced) {
    const auto file = root_ / "local" / "kept.userd";
    std::ofstream(file) << "the user's colours";
    const std::vector<uint8_t> other{1, 2, 3};
    // WriteNewFile refuses a file that is already there and returns false, and the content stays.
    EXPECT_FALSE(WriteNewFile(file, other));
    EXPECT_EQ(Read(file), "the user's colours");
    EXPECT_TRUE(WriteNewFile(root_ / "local" / "new.userd", other));
    EXPECT_EQ(Read(root_ / "local" / "new.userd"), std::string("\x01\x02\x03"));
}

TEST_F(UserFolderSeed, MissingTemplateGivesEmptyCopies) {
    // With no template, three empty copies are still made and the result is still Seeded.
    EXPECT_EQ(SeedUserFolder(user_, program_), SeedResult::Seeded);
    for (int n = 0; n < 3; ++n) {
        const auto f = root_ / "local" / "Halvorn" / ("UserDengColor_" + std::to_string(n) + ".userd");
        ASSERT_TRUE(std::filesystem::exists(f));
        EXPECT_EQ(std::filesystem::file_size(f), 0u);
    }
}

TEST(InstanceProtocol, FindsTheFirstOtherProcessByName) {
    const std::vector<ProcessEntry> list = {
        {0, L"Kelvane.exe"},  // the idle process is never a match
        {10, L"explorer.exe"},
        {20, L"kelvane.EXE"},  // ourselves
        {30, L"KELVANE.exe"},
        {40, L"Kelvane.exe"},
    };
    // Names match without regard to case, but the whole name must match. Pid 0 and the caller's
    // own pid are skipped, and the first other match wins. With caller 99, pid 20 counts.
    EXPECT_EQ(FindInstanceInList(list, L"Kelvane.exe", 20), 30u);
    EXPECT_EQ(FindInstanceInList(list, L"Kelvane.exe", 99), 20u);
    EXPECT_EQ(FindInstanceInList(list, L"Tirvane.exe", 20), 0u);
    EXPECT_EQ(FindInstanceInList(list, L"Kelvane", 20), 0u);
    EXPECT_EQ(FindInstanceInList({}, L"Kelvane.exe", 1), 0u);
    // The running instance may come first in the list (it does under Wine).
    EXPECT_EQ(FindInstanceInList({{32, L"Kelvane.exe"}, {292, L"Kelvane.exe"}}, L"Kelvane.exe", 292), 32u);
}

TEST(InstanceProtocol, OnlyACopyInTheCallersOwnSessionIsTheRunningInstance) {
    // Another user's copy is listed first: it is not ours to open, and finding it would end this start.
    const std::vector<ProcessEntry> list = {
        {12, L"Kelvane.exe", 2},
        {14, L"Kelvane.exe", kUnknownSession},
        {16, L"Kelvane.exe", 1},
    };
    // The fourth argument is the caller's session, and only an equal session matches, so the
    // unknown-session entry is passed over too.
    EXPECT_EQ(FindInstanceInList(list, L"Kelvane.exe", 99, 1), 16u);
    EXPECT_EQ(FindInstanceInList(list, L"Kelvane.exe", 99, 3), 0u);
    EXPECT_EQ(FindInstanceInList({{12, L"Kelvane.exe", 2}}, L"Kelvane.exe", 99, 1), 0u);
}

TEST(InstanceProtocol, OnlyTheTaggedWindowOfTheProcessIsChosen) {
    const std::vector<TopWindow> windows = {
        {7, 0x4D41494E},  // another process's tagged window
        {5, 0},           // the instance's untagged window (an About box, say)
        {5, 0x4D41494E},  // the main window
        {5, 0x4D41494E},
    };
    // found means the process has any top window, and target is the index of its first window
    // carrying the main tag.
    const NotifyChoice c = ChooseInstanceWindow(windows, 5);
    EXPECT_TRUE(c.found);
    EXPECT_EQ(c.target, 2);
    const NotifyChoice untagged = ChooseInstanceWindow({{5, 0}, {5, 0x4E49414D}}, 5);
    EXPECT_TRUE(untagged.found);
    EXPECT_EQ(untagged.target, -1);
    const NotifyChoice none = ChooseInstanceWindow(windows, 9);
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.target, -1);
}

TEST(InstanceProtocol, EventNames) {
    // The number is written in decimal with at least two digits.
    EXPECT_EQ(InstanceEventName(1), L"Kelvane_Event_Main_01");
    EXPECT_EQ(InstanceEventName(99), L"Kelvane_Event_Main_99");
    EXPECT_EQ(InstanceEventName(210), L"Kelvane_Event_Main_210");
}

}  // namespace
}  // namespace kv
