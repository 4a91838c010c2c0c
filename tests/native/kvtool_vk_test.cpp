// kvtool's lighting commands and its full backups against the virtual keyboard, run as a user runs kvtool:
// each command a process of its own on the keyboard's state file; the keyboard's memory is then read
// through its control channel, and the profile settings files from the user folder kvtool was given.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "lighting/led_numbers.h"
#include "lighting/lighting_backup_io.h"
#include "lighting/lighting_record.h"
#include "profiles/profile_names.h"
#include "profiles/profile_settings.h"
#include "vk_harness.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

struct Memory {
    std::vector<uint8_t> keytables, macros, lighting, colors;
    bool operator==(const Memory&) const = default;
};

class KvtoolOnVirtualKeyboard : public vktest::VirtualKeyboardTest {
protected:
    void SetUp() override {
        VirtualKeyboardTest::SetUp();
        Stop();  // kvtool runs its own instance of the library on the same state file
        user_ = dir_ / "user";
        setenv("KELVANE_USER_FOLDER", user_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("KELVANE_USER_FOLDER");
        VirtualKeyboardTest::TearDown();
    }

    // Runs kvtool with the arguments (a shell word list); its exit code, standard output and error.
    int Run(const std::string& args, std::string* out = nullptr, std::string* err = nullptr) {
        const fs::path tool = vktest::ExecutableFolder() / "kvtool";
        const fs::path errFile = dir_ / "stderr.txt";
        const std::string command = "cd '" + dir_.string() + "' && '" + tool.string() + "' " + args + " 2>'" + errFile.string() + "'";
        FILE* pipe = popen(command.c_str(), "r");
        std::string text;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
        const int status = pclose(pipe);
        if (out != nullptr) *out = text;
        if (err != nullptr) *err = ReadText(errFile);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Ok(const std::string& args) {
        std::string out, err;
        ASSERT_EQ(Run(args, &out, &err), 0) << args << ": " << out << err;
    }
    static std::string ReadText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteText(const std::string& name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }

    Memory ReadMemory() {
        Start();
        Memory m;
        const auto vk = Vk();
        EXPECT_TRUE(vk.Dump("keytables", m.keytables));
        EXPECT_TRUE(vk.Dump("macros", m.macros));
        EXPECT_TRUE(vk.Dump("lighting", m.lighting));
        EXPECT_TRUE(vk.Dump("colors", m.colors));
        Stop();
        return m;
    }
    std::vector<std::string> SettingsFiles() {
        std::vector<std::string> files;
        for (int p = 0; p < 3; ++p) files.push_back(ReadText(ProfileSettingsPath(user_, p)));
        return files;
    }
    // The user folder as the program seeds it, with names of the user's own.
    void SeedUserFolder() {
        fs::create_directories(user_);
        const fs::path factory = fs::path(KV_SOURCE_DIR) / "resources" / "dist" / "Skins" / "UserDengColor_3.userd";
        for (int p = 0; p < 3; ++p) fs::copy_file(factory, ProfileSettingsPath(user_, p), fs::copy_options::overwrite_existing);
        ASSERT_TRUE(WriteProfileName(store_, user_, 0, u"Bureau"));
        ASSERT_TRUE(WriteProfileName(store_, user_, 1, u"Jeux"));
        ProfileSettings(store_, user_).WriteSetName(2, 4, u"Nuit 夜");
    }

    fs::path user_;
    IniFileStore store_;
};

// --help lists every command, each lighting command on a line of its own, each with an example under it.
TEST_F(KvtoolOnVirtualKeyboard, HelpListsEveryCommandWithAnExample) {
    std::string out;
    ASSERT_EQ(Run("--help", &out), 0);
    std::istringstream lines(out);
    std::string line, last;
    std::vector<std::string> commands;
    while (std::getline(lines, line)) {
        if (line.rfind("      e.g. kvtool", 0) == 0) {
            EXPECT_FALSE(last.empty()) << "an example without its command: " << line;
            last.clear();
        } else if (line.rfind("  ", 0) == 0) {
            EXPECT_TRUE(last.empty()) << "no example under: " << last;
            last = line;
            std::istringstream words(line);
            std::string name, what;
            words >> name >> what;
            commands.push_back(name == "lighting" ? name + " " + what : name);
        }
    }
    EXPECT_TRUE(last.empty()) << "no example under: " << last;
    for (const char* c : {"info", "profile", "keytable", "validate", "dump", "build", "backup", "restore", "lighting show",
                          "lighting effect", "lighting brightness", "lighting speed", "lighting direction", "lighting color",
                          "lighting multicolour", "lighting color2", "lighting multicolour2", "lighting color3",
                          "lighting multicolour3", "lighting rate", "lighting defaults", "lighting keys", "--help", "--version"})
        EXPECT_NE(std::find(commands.begin(), commands.end(), c), commands.end()) << c;
}

// Each new lighting command lands in its field of the profile's record, and show reads them back.
TEST_F(KvtoolOnVirtualKeyboard, LightingCommandsLandInTheirFields) {
    for (const char* args : {"lighting rate 1 3", "lighting multicolour 1 on", "lighting color2 2 1 2 3", "lighting multicolour2 2 on",
                             "lighting color3 0 9 8 7", "lighting multicolor3 0 on", "lighting multicolour 0 off"})
        Ok(args);
    const std::vector<uint8_t> lighting = ReadMemory().lighting;
    ASSERT_GE(lighting.size(), 3 * kLightingBytes);
    const auto at = [&](int profile, int field) { return lighting[static_cast<std::size_t>(profile) * kLightingBytes + static_cast<std::size_t>(field)]; };
    EXPECT_EQ(at(1, kFieldReportRate), 3);
    EXPECT_EQ(at(1, kFieldMulticolour), 1);
    EXPECT_EQ(at(0, kFieldMulticolour), 0);
    EXPECT_EQ((std::vector<int>{at(2, kFieldSecondColour), at(2, kFieldSecondColour + 1), at(2, kFieldSecondColour + 2)}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(at(2, kFieldSecondMulticolour), 1);
    EXPECT_EQ((std::vector<int>{at(0, kFieldThirdColour), at(0, kFieldThirdColour + 1), at(0, kFieldThirdColour + 2)}), (std::vector<int>{9, 8, 7}));
    EXPECT_EQ(at(0, kFieldThirdMulticolour), 1);

    std::string out;
    ASSERT_EQ(Run("lighting show 2", &out), 0);
    EXPECT_NE(out.find("color2       #010203 multicolor\n"), std::string::npos) << out;
    EXPECT_NE(out.find("report rate  "), std::string::npos) << out;
    // A colour turns its flag off again.
    Ok("lighting color2 2 4 5 6");
    EXPECT_EQ(ReadMemory().lighting[2 * kLightingBytes + kFieldSecondMulticolour], 0);
}

// The same map as CSV and as JSON gives the same page: the keys named, every other LED off.
TEST_F(KvtoolOnVirtualKeyboard, KeyMapsFromCsvAndJsonWriteTheWholePage) {
    WriteText("map.csv", "key,colour\nEsc,#FF0000\n64, 0, 0, 255\n,,#00ff00\n\"G3 bank 2\",1,2,3\n\n# the arrow\nup,#FFFFFF\n");
    WriteText("map.json", R"({"esc": "#FF0000", "64": "#0000FF", ",": "#00FF00", "G3": "#010203", "Up": "#FFFFFF"})");
    Ok("lighting keys 1 map.csv");
    Ok("lighting keys 2 map.json");
    const std::vector<uint8_t> colors = ReadMemory().colors;
    ASSERT_GE(colors.size(), 3 * kKeyColorPageSize);
    const auto page = [&](int p) {
        return std::vector<uint8_t>(colors.begin() + p * static_cast<long>(kKeyColorPageSize),
                                    colors.begin() + p * static_cast<long>(kKeyColorPageSize) + 3 * kLedCount);
    };
    EXPECT_EQ(page(1), page(2));
    std::map<int, uint32_t> expected = {{LedOfKeyCode(0x001), MakeColor(255, 0, 0)}, {64, MakeColor(0, 0, 255)},
                                        {LedOfKeyCode(0x033), MakeColor(0, 255, 0)}, {kGKeyLed, MakeColor(1, 2, 3)},
                                        {LedOfKeyCode(0x148), MakeColor(255, 255, 255)}};
    const std::vector<uint8_t> one = page(1);
    for (int led = 0; led < kLedCount; ++led) {
        const uint32_t want = expected.count(led) ? expected[led] : 0;
        EXPECT_EQ(ColourFromBytes(one.data() + led * 3), want) << "LED " << led;
    }
}

// Wrong arguments are refused before anything is sent: with the keyboard pulled out, a command that sent a
// report first would fail with "keyboard not present" (exit 1) instead of its usage line (exit 2).
TEST_F(KvtoolOnVirtualKeyboard, BadArgumentsAreRefusedBeforeAnyReport) {
    WriteText("unknown.csv", "\nEsc,#FF0000\nNokey,#000000\n");
    WriteText("badcolour.csv", "Esc,#FF00\n");
    WriteText("badrgb.csv", "Esc,255,0,256\n");
    WriteText("empty.csv", "key,colour\n");
    WriteText("old.json", "{\"format\": \"kelvane profile data\"}");
    setenv("KELVANE_VK_ATTACHED", "0", 1);
    for (const char* args : {"lighting rate 0 4", "lighting rate 3 0", "lighting rate 0", "lighting rate 0 x",
                             "lighting multicolour 0 yes", "lighting multicolour 0", "lighting multicolour2 1 1",
                             "lighting color2 0 1 2", "lighting color3 0 1 2 256", "lighting color4 0 1 2 3",
                             "lighting multicolour3 0 on off", "lighting keys 0 unknown.csv", "lighting keys 0 badcolour.csv",
                             "lighting keys 0 badrgb.csv", "lighting keys 0 empty.csv", "lighting keys 0 missing.csv",
                             "backup", "restore a.json b.json", "restore missing.json", "restore old.json"}) {
        std::string out, err;
        const int code = Run(args, &out, &err);
        EXPECT_TRUE(code == 2 || (code == 1 && std::string(args).rfind("restore", 0) == 0 && err.find("not present") == std::string::npos))
            << args << " exit " << code << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << args << ": " << err;
        if (std::string(args) == "lighting keys 0 unknown.csv") {
            EXPECT_EQ(err, "kvtool: unknown key \"Nokey\" in unknown.csv (line 3)\n");
        }
    }
    unsetenv("KELVANE_VK_ATTACHED");
}

// Backup, change everything, restore: the keyboard's memory and the settings files are as they were.
// An older JSON file (profile data alone) restores the key tables and macros and leaves the rest.
TEST_F(KvtoolOnVirtualKeyboard, AFullBackupRestoresEverythingAndAnOlderOneTheProfileData) {
    SeedUserFolder();
    const std::string rich = fs::path(KV_SOURCE_DIR) / "tests" / "data" / "profile_rich.json";
    Ok("build '" + rich + "' -o rich.kvp");
    Ok("restore rich.kvp");
    Ok("lighting color 0 10 20 30");
    Ok("lighting rate 2 1");
    // The keyboard shows what the settings files hold: a backup restored over itself.
    Ok("backup first.json");
    Ok("restore first.json");
    const Memory first = ReadMemory();
    const std::vector<std::string> firstSettings = SettingsFiles();
    std::string out;
    ASSERT_EQ(Run("backup everything.json", &out), 0) << out;
    EXPECT_NE(out.find("lighting, per-key colours, colour sets and names"), std::string::npos) << out;

    // An older export of other profile data: the key tables and macros change, nothing else.
    nlohmann::json other = nlohmann::json::parse(ReadText(rich));
    for (auto& p : other["profiles"]) p["keys"] = nlohmann::json::array();
    other["macros"] = nlohmann::json::array();
    WriteText("other.json", other.dump());
    ASSERT_EQ(Run("restore other.json", &out), 0) << out;
    EXPECT_EQ(out.find("lighting"), std::string::npos) << out;
    const Memory older = ReadMemory();
    EXPECT_NE(older.keytables, first.keytables);
    EXPECT_NE(older.macros, first.macros);
    EXPECT_EQ(older.lighting, first.lighting);
    EXPECT_EQ(older.colors, first.colors);
    EXPECT_EQ(SettingsFiles(), firstSettings);

    // Everything else changes too.
    for (const char* args : {"lighting effect 0 1", "lighting color 1 1 1 1", "lighting brightness 2 1", "lighting rate 0 3",
                             "lighting color3 1 7 7 7"})
        Ok(args);
    WriteText("map.csv", "Esc,#123456\n");
    for (int p = 0; p < 3; ++p) Ok("lighting keys " + std::to_string(p) + " map.csv");
    ProfileSettings settings(store_, user_);
    ASSERT_TRUE(WriteProfileName(store_, user_, 0, u"Travail"));
    ASSERT_TRUE(WriteProfileName(store_, user_, 1, u""));
    for (int p = 0; p < 3; ++p) {
        settings.WriteSelectedSet(p, 7);
        settings.WriteSetName(p, 0, u"Renamed");
        settings.WriteSetOptions(p, 3, SetOptions{1, MakeColor(1, 2, 3), MakeColor(4, 5, 6)});
        for (int led : {0, 21, 125}) settings.WriteKeyColor(p, 0, led, KeyColor{MakeColor(9, 9, 9), 0});
    }
    ASSERT_NE(SettingsFiles(), firstSettings);

    ASSERT_EQ(Run("restore everything.json", &out), 0) << out;
    EXPECT_NE(out.find("the lighting records and per-key colours of 3 profiles written"), std::string::npos) << out;
    const Memory restored = ReadMemory();
    EXPECT_EQ(restored.keytables, first.keytables);
    EXPECT_EQ(restored.macros, first.macros);
    EXPECT_EQ(restored.lighting, first.lighting);
    EXPECT_EQ(restored.colors, first.colors);
    EXPECT_EQ(SettingsFiles(), firstSettings);
    EXPECT_EQ(ProfileName(store_, user_, 0, u""), u"Bureau");
    EXPECT_EQ(ProfileName(store_, user_, 1, u""), u"Jeux");
    EXPECT_EQ(ProfileSettings(store_, user_).ReadSetName(2, 4), u"Nuit 夜");
}

}  // namespace
}  // namespace kv
