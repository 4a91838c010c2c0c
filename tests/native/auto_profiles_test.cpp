// Automatic profiles: which rule a program meets, when a program in front decides, and the rules file.
#include <algorithm>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "profiles/auto_profile_rules.h"
#include "profiles/auto_profile_store.h"
#include "profiles/auto_profile_switcher.h"
#include "profiles/profile_file.h"
#include "profiles/profile_names.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Every case reuses the same settings and changes only defaultProfile, so each row must give its
// own default. The expected program is the matching rule's file name in the rule's own spelling
// ("game.EXE" reports "Game.exe", and the full-path rule reports "Shooter.exe"), or the path's own
// file name when no rule matches.
TEST(AutoProfileRules, ChooseProfileTable) {
    AutoProfileSettings s;
    s.enabled = true;
    // Shooter.exe has two rules. The full-path rule gives 2 only for that folder, in any case and
    // with either separator. The bare-name rule gives 0 for the same name in any other folder.
    s.rules = {{u"Game.exe", 1},
               {u"C:\\Games\\Exact\\Shooter.exe", 2},
               {u"shooter.exe", 0},
               {u"Игра.exe", 2},
               {u"ÉLAN.EXE", 1}};
    // Rows that stay expect kAutoStay itself as the profile with reason Kept, while Default rows
    // expect the default's number.
    struct Case {
        const char16_t* path;
        int defaultProfile;
        int profile;
        AutoReason reason;
        const char16_t* program;
    } cases[] = {
        {u"C:\\Program Files\\Game\\game.EXE", kAutoStay, 1, AutoReason::Rule, u"Game.exe"},  // any case
        {u"D:\\other\\GAME.exe", kAutoStay, 1, AutoReason::Rule, u"Game.exe"},                // any folder
        {u"c:\\games\\exact\\SHOOTER.exe", kAutoStay, 2, AutoReason::Rule, u"Shooter.exe"},   // full path wins
        {u"C:/Games/Exact/Shooter.exe", kAutoStay, 2, AutoReason::Rule, u"Shooter.exe"},      // either separator
        {u"C:\\Elsewhere\\Shooter.exe", kAutoStay, 0, AutoReason::Rule, u"shooter.exe"},      // name rule then
        {u"C:\\x\\игра.EXE", kAutoStay, 2, AutoReason::Rule, u"Игра.exe"},                    // Cyrillic case
        {u"C:\\x\\élan.exe", kAutoStay, 1, AutoReason::Rule, u"ÉLAN.EXE"},                    // Latin-1 case
        {u"C:\\x\\game.exe.bak", kAutoStay, kAutoStay, AutoReason::Kept, u"game.exe.bak"},    // whole name only
        {u"C:\\x\\notepad.exe", kAutoStay, kAutoStay, AutoReason::Kept, u"notepad.exe"},      // stay
        {u"C:\\x\\notepad.exe", 2, 2, AutoReason::Default, u"notepad.exe"},                    // default profile
        {u"C:\\x\\game.exe", 2, 1, AutoReason::Rule, u"Game.exe"},                             // rule before default
    };
    for (const Case& c : cases) {
        // The default is written before each call because the settings object outlives the rows.
        s.defaultProfile = c.defaultProfile;
        const AutoChoice got = ChooseProfile(s, c.path);
        const std::u16string path(c.path);
        // The trace narrows each UTF-16 unit to one char, so Cyrillic and Latin-1 paths show
        // garbled; it only labels a failing row.
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        EXPECT_EQ(got.profile, c.profile);
        EXPECT_EQ(got.reason, c.reason);
        EXPECT_EQ(got.program, c.program);
    }
}

// One step of the switcher: a window to the front (kind/path), or a look at `at` ms with what the window waits for.
struct Step {
    // Milliseconds on the switcher's clock, passed unchanged to Foreground and Decide; every table
    // lists them in rising order.
    uint64_t at;
    // Front, Own and Shell feed Foreground with a program, our own window or the desktop. Look
    // asks Decide, and Hand records a manual profile change.
    enum { Front, Own, Shell, Look, Hand } what;
    const char16_t* path = nullptr;    // Front
    AutoWait wait = AutoWait::None;    // Look
    int expect = -1;                   // Look: the profile to switch to, -1 for none; Hand: the profile chosen
};

// Replays the steps on one fresh switcher. `keyboard` models the profile the keyboard is on: a
// Hand step sets it to `expect`, and every choice Decide returns sets it to that profile. It is
// passed to each Decide, so a choice equal to it can be left unsent.
void RunSteps(const char* name, AutoProfileSettings settings, std::initializer_list<Step> steps) {
    SCOPED_TRACE(name);
    AutoProfileSwitcher sw;
    sw.SetSettings(settings);
    int keyboard = 0;
    int index = 0;
    for (const Step& st : steps) {
        SCOPED_TRACE(index++);
        switch (st.what) {
            case Step::Front: sw.Foreground(st.at, FrontKind::Program, st.path); break;
            case Step::Own: sw.Foreground(st.at, FrontKind::Own, u""); break;
            case Step::Shell: sw.Foreground(st.at, FrontKind::Shell, u""); break;
            case Step::Hand:
                keyboard = st.expect;
                sw.SwitchedByHand();
                break;
            case Step::Look: {
                // DueAt and Waiting are read before Decide, which may change them, so the check
                // after a switch sees the state that led to it.
                const auto due = sw.DueAt();
                const bool wasWaiting = sw.Waiting() != AutoWait::None;
                const auto got = sw.Decide(st.at, st.wait, keyboard);
                EXPECT_EQ(got ? got->profile : -1, st.expect);
                if (got) {
                    // the window's timer would have brought it here (or the end of what it waited for)
                    EXPECT_TRUE(wasWaiting || (due && *due <= st.at));
                    keyboard = got->profile;
                    // The switch is reported back as applied, as the program does after writing
                    // the profile.
                    sw.Switched(*got);
                }
                break;
            }
        }
    }
}

// A program must stay in front 300 ms before its rule applies: front at 0 is due at 300, so the
// Look at 299 gets nothing and the one at 300 gets profile 1. Each new front program restarts the
// count.
TEST(AutoProfileSwitcher, DwellTable) {
    AutoProfileSettings s;
    s.enabled = true;
    s.rules = {{u"a.exe", 1}, {u"b.exe", 2}};
    using S = Step;
    const AutoWait none = AutoWait::None;
    RunSteps("stays 300 ms: switches once", s,
        {{0, S::Front, u"C:\\a.exe"}, {299, S::Look, nullptr, none, -1}, {300, S::Look, nullptr, none, 1},
         {900, S::Look, nullptr, none, -1}});
    // Only x.exe, in front from 250, could be due, at 550, and it has no rule with default stay,
    // so even the Look at 560 switches nothing.
    RunSteps("quick Alt+Tab passes switch nothing", s,
        {{0, S::Front, u"C:\\a.exe"}, {120, S::Front, u"C:\\b.exe"}, {250, S::Front, u"C:\\x.exe"},
         {260, S::Look, nullptr, none, -1}, {549, S::Look, nullptr, none, -1}, {560, S::Look, nullptr, none, -1}});
    // b.exe came in front at 100, so it is due at 400, not 300.
    RunSteps("the last of quick passes decides", s,
        {{0, S::Front, u"C:\\a.exe"}, {100, S::Front, u"C:\\b.exe"}, {399, S::Look, nullptr, none, -1},
         {400, S::Look, nullptr, none, 2}});
    // a.exe had only 100 ms before our window came in front, so no later Look decides for it.
    RunSteps("own windows and the desktop never decide", s,
        {{0, S::Front, u"C:\\a.exe"}, {100, S::Own}, {500, S::Look, nullptr, none, -1}, {600, S::Shell},
         {1000, S::Look, nullptr, none, -1}});
    // b.exe was already decided, so its return at 500 after our window starts no new switch.
    RunSteps("back from our window to the decided program: nothing new", s,
        {{0, S::Front, u"C:\\b.exe"}, {300, S::Look, nullptr, none, 2}, {400, S::Own}, {500, S::Front, u"C:\\b.exe"},
         {900, S::Look, nullptr, none, -1}});
    // While Decide is told the switch must wait, it returns nothing. The first Look with no wait
    // switches, here 1200 ms after the program was due.
    RunSteps("waits while edits wait, then switches", s,
        {{0, S::Front, u"C:\\a.exe"}, {300, S::Look, nullptr, AutoWait::WaitingEdits, -1},
         {900, S::Look, nullptr, AutoWait::KeyDialog, -1}, {1500, S::Look, nullptr, none, 1}});
    RunSteps("a program that left while the switch waited does not switch", s,
        {{0, S::Front, u"C:\\a.exe"}, {300, S::Look, nullptr, AutoWait::KeyDialog, -1}, {400, S::Own},
         {800, S::Look, nullptr, none, -1}});
    // The hand switch to 0 at 500 holds when a.exe comes back at 600. b.exe at 1100 decides as
    // usual, and a.exe in front again at 1500 is due again at 1800.
    RunSteps("a hand switch holds while the program stays, and past our own window", s,
        {{0, S::Front, u"C:\\a.exe"}, {300, S::Look, nullptr, none, 1}, {400, S::Own}, {500, S::Hand, nullptr, none, 0},
         {600, S::Front, u"C:\\a.exe"}, {1000, S::Look, nullptr, none, -1}, {1100, S::Front, u"C:\\b.exe"},
         {1400, S::Look, nullptr, none, 2}, {1500, S::Front, u"C:\\a.exe"}, {1800, S::Look, nullptr, none, 1}});
    // The hand step puts the keyboard on 1 before a.exe arrives, so a.exe's rule for 1 sends
    // nothing.
    RunSteps("the profile already in use is not written again", s,
        {{0, S::Hand, nullptr, none, 1}, {10, S::Front, u"C:\\a.exe"}, {400, S::Look, nullptr, none, -1}});
    RunSteps("no rule and stay: nothing; nothing waits for it either", s,
        {{0, S::Front, u"C:\\x.exe"}, {300, S::Look, nullptr, AutoWait::WaitingEdits, -1}});
    AutoProfileSettings withDefault = s;
    withDefault.defaultProfile = 2;
    // x.exe has no rule, so the default 2 applies after 300 ms; a.exe then switches to its rule's
    // 1 at 700.
    RunSteps("no rule and a default profile", withDefault,
        {{0, S::Front, u"C:\\x.exe"}, {300, S::Look, nullptr, none, 2}, {400, S::Front, u"C:\\a.exe"},
         {700, S::Look, nullptr, none, 1}});
    AutoProfileSettings off = s;
    off.enabled = false;
    RunSteps("off: nothing is ever due", off, {{0, S::Front, u"C:\\a.exe"}, {1000, S::Look, nullptr, none, -1}});
}

// A KeyDialog wait is reported by Waiting, with WaitingFor naming the program as the path spells
// it ("Game.exe"). Why after the switch names it as the rule spells it ("game.exe").
TEST(AutoProfileSwitcher, SaysWhyAndWhatItWaitsFor) {
    AutoProfileSettings s;
    s.enabled = true;
    s.rules = {{u"game.exe", 1}};
    AutoProfileSwitcher sw;
    sw.SetSettings(s);
    sw.Foreground(0, FrontKind::Program, u"C:\\Games\\Game.exe");
    EXPECT_FALSE(sw.Decide(300, AutoWait::KeyDialog, 0));
    EXPECT_EQ(sw.Waiting(), AutoWait::KeyDialog);
    EXPECT_EQ(sw.WaitingFor(), u"Game.exe");
    EXPECT_FALSE(sw.DueAt());  // nothing to time while it waits: the window looks again when the reason goes
    const auto sw1 = sw.Decide(310, AutoWait::None, 0);
    ASSERT_TRUE(sw1);
    sw.Switched(*sw1);
    EXPECT_EQ(sw.Waiting(), AutoWait::None);
    // Each %s takes the program name. The text used follows the reason, and a wait other than None
    // adds its own text as a second line after "\n".
    const WhyTexts texts{u"by hand", u"for %s", u"default (%s)", u"kept (%s)", u"%s waits: key dialog", u"%s waits: edits"};
    EXPECT_EQ(DescribeActiveProfile(u"Shooter", sw.Why(), AutoWait::None, u"", texts), u"Shooter: for game.exe");
    EXPECT_EQ(DescribeActiveProfile(u"Profile 1", AutoChoice{kAutoStay, AutoReason::Hand, {}}, AutoWait::WaitingEdits,
                                    u"Game.exe", texts),
              u"Profile 1: by hand\nGame.exe waits: edits");
}

// Each test works in its own temp folder named after the test, emptied first so an earlier run's
// file cannot make Load see anything but Missing.
class AutoProfileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kv_auto_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "AutoProfiles.ini";
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Writes UTF-16 little-endian with the FF FE byte-order mark, low byte first: u"A" becomes FF
    // FE 41 00.
    void WriteUtf16(const std::u16string& text) {
        std::vector<uint8_t> b{0xFF, 0xFE};
        for (char16_t c : text) {
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(static_cast<uint8_t>(c >> 8));
        }
        ASSERT_TRUE(WriteFileReplacing(file_, b));
    }
    // A failed read is ignored and yields an empty vector.
    std::vector<uint8_t> Bytes() {
        std::vector<uint8_t> b;
        (void)ReadWholeFile(file_, b);
        return b;
    }
    fs::path dir_, file_;
    IniFileStore ini_;
};

// Rules match programs in any case and script. ИГРА.EXE replaces the Игра.exe rule in place,
// keeping its first spelling and position. The lower-case path removes the 遊戲 rule, which leaves
// two rules in order.
TEST_F(AutoProfileStoreTest, RoundTripWithAnyScriptAndCase) {
    AutoProfileStore store(ini_, file_);
    EXPECT_EQ(store.Load(), AutoStoreState::Missing);
    EXPECT_FALSE(store.Settings().enabled);
    ASSERT_TRUE(store.SetRule(u"Игра.exe", 1));
    ASSERT_TRUE(store.SetRule(u"C:\\Games\\遊戲.exe", 2));
    ASSERT_TRUE(store.SetRule(u"ИГРА.EXE", 0));  // the same program: changed, not added
    ASSERT_TRUE(store.SetEnabled(true));
    ASSERT_TRUE(store.SetDefault(2));
    ASSERT_TRUE(store.RemoveRule(u"c:\\games\\遊戲.EXE"));
    ASSERT_TRUE(store.SetRule(u"b.exe", 2));

    AutoProfileStore again(ini_, file_);
    ASSERT_EQ(again.Load(), AutoStoreState::Loaded);
    EXPECT_TRUE(again.Settings().enabled);
    EXPECT_EQ(again.Settings().defaultProfile, 2);
    ASSERT_EQ(again.Settings().rules.size(), 2u);
    EXPECT_EQ(again.Settings().rules[0].program, u"Игра.exe");
    EXPECT_EQ(again.Settings().rules[0].profile, 0);
    EXPECT_EQ(again.Settings().rules[1].program, u"b.exe");
    EXPECT_EQ(again.Settings().rules[1].profile, 2);
    // Profiles count 0-2 in memory and 1-3 in the file, so profile 2 is stored as "3".
    EXPECT_EQ(ini_.Read(file_, u"Rules", u"b.exe", u""), u"3");  // 1-3 in the file
    EXPECT_EQ(ini_.Read(file_, u"Settings", u"Default", u""), u"3");
}

// A file that fails any check loads as Damaged, switched off with no rules. Enabled and Default
// changes then live in memory only and leave its bytes as they were, until a rule change rewrites
// the whole file with those values.
TEST_F(AutoProfileStoreTest, DamagedFileIsOffAndKeptUntilARuleChanges) {
    const std::u16string damaged[] = {
        u"[Settings]\r\nEnabled=1\r\nDefault=0\r\n[Rules]\r\ngame.exe=4\r\n",   // profile out of range
        u"[Settings]\r\nEnabled=yes\r\nDefault=0\r\n",                          // not 0/1
        u"[Settings]\r\nEnabled=1\r\nDefault=9\r\n",                            // default out of range
        u"[Settings]\r\nEnabled=1\r\n[Rules]\r\ngame.exe\r\n",                   // no value
        u"\x0001\x0002 binary \xFFFD junk",                                       // no settings at all
    };
    for (const std::u16string& text : damaged) {
        // Labels the row with at most its first 30 UTF-16 units, each narrowed to one char.
        SCOPED_TRACE(std::string(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(text.size(), 30))));
        WriteUtf16(text);
        // Taken right after the write, so the later comparison shows whether Load or the in-memory
        // setters touched the file.
        const std::vector<uint8_t> before = Bytes();
        AutoProfileStore store(ini_, file_);
        EXPECT_EQ(store.Load(), AutoStoreState::Damaged);
        EXPECT_FALSE(store.Settings().enabled);
        EXPECT_TRUE(store.Settings().rules.empty());
        EXPECT_TRUE(store.SetEnabled(true));  // kept in memory only
        EXPECT_TRUE(store.SetDefault(1));
        EXPECT_EQ(Bytes(), before);
        ASSERT_TRUE(store.SetRule(u"game.exe", 1));  // the user's rule change writes the file anew
        AutoProfileStore again(ini_, file_);
        ASSERT_EQ(again.Load(), AutoStoreState::Loaded);
        EXPECT_TRUE(again.Settings().enabled);
        EXPECT_EQ(again.Settings().defaultProfile, 1);
        ASSERT_EQ(again.Settings().rules.size(), 1u);
        EXPECT_EQ(again.Settings().rules[0].program, u"game.exe");
    }
}

// Profile indexes count from 0 while the fallback text counts from 1. A written name is trimmed of
// surrounding spaces, and an unwritten or blank name gives the fallback. Naming index 1 leaves
// index 0 on its fallback.
TEST_F(AutoProfileStoreTest, ProfileNamesFallBackToTheLanguageText) {
    EXPECT_EQ(ProfileName(ini_, dir_, 1, u"Profile 2"), u"Profile 2");
    ASSERT_TRUE(WriteProfileName(ini_, dir_, 1, u"  Shooter "));
    EXPECT_EQ(ProfileName(ini_, dir_, 1, u"Profile 2"), u"Shooter");
    EXPECT_EQ(ProfileName(ini_, dir_, 0, u"Profile 1"), u"Profile 1");
    ASSERT_TRUE(WriteProfileName(ini_, dir_, 1, u"  "));
    EXPECT_EQ(ProfileName(ini_, dir_, 1, u"Profile 2"), u"Profile 2");
}

}  // namespace
}  // namespace kv
