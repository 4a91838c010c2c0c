// A full backup's lighting part in its JSON form: what goes out comes back equal, an older export without it
// reads as profile data alone, and a damaged part is refused with the element named.
#include <gtest/gtest.h>

#include <fstream>

#include "lighting/full_backup.h"
#include "lighting/lighting_backup.h"
#include "profiles/profile_json.h"

namespace kv {
namespace {

// Each field is filled from its profile, set and slot numbers, so a value read back into the wrong
// place breaks the equality test. Only profile 1 gets a name, with non-ASCII text, and selectedSet
// is 0, 4 and 8 across the three profiles.
LightingBackup Sample() {
    LightingBackup b{};
    for (std::size_t p = 0; p < b.size(); ++p) {
        b[p].name = p == 1 ? u"Jeux 世界" : u"";
        for (std::size_t i = 0; i < b[p].lighting.size(); ++i) b[p].lighting[i] = static_cast<uint8_t>(p * 42 + i);
        // For profile 0, key 1 this is MakeColor(1, 254, 0), which the test below expects written
        // as "#01FE00".
        for (std::size_t k = 0; k < b[p].page.size(); ++k) b[p].page[k] = MakeColor(k, 255 - k, p * 80);
        b[p].selectedSet = static_cast<int>(p * 4);
        for (std::size_t s = 0; s < b[p].sets.size(); ++s) {
            ColourSetBackup& set = b[p].sets[s];
            // Sets are named "Set A" onward, so set 9 is "Set J".
            set.name = u"Set " + std::u16string(1, static_cast<char16_t>(u'A' + s));
            set.options = SetOptions{static_cast<int>(s % 2), MakeColor(s, 2, 3), MakeColor(4, s, 6)};
            // The second field is 1 only where (k + s) is a multiple of 3, so both values occur in
            // every set.
            for (std::size_t k = 0; k < set.keys.size(); ++k) set.keys[k] = KeyColor{MakeColor(k, s, p), static_cast<int>((k + s) % 3 == 0)};
        }
    }
    return b;
}

// The ordered JSON is dumped to text and parsed again as plain json, so the reader sees just what
// a saved file would hold.
nlohmann::json Written(const LightingBackup& b) {
    nlohmann::ordered_json j = ProfileToJson(ProfileContent{});
    AddLightingBackup(j, b);
    return nlohmann::json::parse(j.dump());
}

TEST(LightingBackupJson, WhatGoesOutComesBackEqual) {
    const LightingBackup sample = Sample();
    std::optional<LightingBackup> back;
    std::string error;
    // On success the reader returns true and fills back. On failure, error holds the reason.
    ASSERT_TRUE(ReadLightingBackup(Written(sample), back, error)) << error;
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == sample);
    // The readable parts read as a user expects them.
    const nlohmann::json j = Written(sample);
    EXPECT_EQ(j["onBoardProfiles"][1]["name"], "Jeux 世界");
    EXPECT_EQ(j["onBoardProfiles"][0]["keyColours"][1], "#01FE00");
    EXPECT_EQ(j["onBoardProfiles"][2]["colourSets"][9]["name"], "Set J");
}

TEST(LightingBackupJson, AnOlderExportHasNoLightingPart) {
    // back starts filled, so its emptiness afterwards proves the reader clears it when the part is
    // absent.
    std::optional<LightingBackup> back = Sample();
    std::string error;
    // A JSON with profile data only is accepted (true), not refused.
    ASSERT_TRUE(ReadLightingBackup(nlohmann::json::parse(ProfileJsonText(ProfileContent{})), back, error));
    EXPECT_FALSE(back.has_value());
}

TEST(LightingBackupJson, ADamagedPartIsRefusedNamingTheElement) {
    struct Case {
        const char* what;
        void (*damage)(nlohmann::json&);
        const char* where;
    };
    // Each case breaks one rule of the written form, and where is the path that must begin the
    // error. The lighting record is 84 hex characters, colours are "#" plus six hex digits,
    // selectedSet stays below 10, tool is 0 or 1, and LED 126 is too high for followsBase.
    const Case cases[] = {
        {"two profiles", [](nlohmann::json& j) { j["onBoardProfiles"].erase(2); }, "onBoardProfiles:"},
        {"profiles out of order", [](nlohmann::json& j) { j["onBoardProfiles"][1]["profile"] = 2; }, "onBoardProfiles[1]:"},
        {"short record", [](nlohmann::json& j) { j["onBoardProfiles"][0]["lighting"] = "0102"; }, "onBoardProfiles[0].lighting:"},
        {"record not hex", [](nlohmann::json& j) { j["onBoardProfiles"][0]["lighting"] = std::string(84, 'z'); }, "onBoardProfiles[0].lighting:"},
        {"colour word", [](nlohmann::json& j) { j["onBoardProfiles"][2]["keyColours"][7] = "red"; }, "onBoardProfiles[2].keyColours[7]:"},
        {"page too short", [](nlohmann::json& j) { j["onBoardProfiles"][2]["keyColours"].erase(0); }, "onBoardProfiles[2].keyColours:"},
        {"set 10", [](nlohmann::json& j) { j["onBoardProfiles"][0]["selectedSet"] = 10; }, "onBoardProfiles[0].selectedSet:"},
        {"nine sets", [](nlohmann::json& j) { j["onBoardProfiles"][0]["colourSets"].erase(0); }, "onBoardProfiles[0].colourSets:"},
        {"tool 2", [](nlohmann::json& j) { j["onBoardProfiles"][1]["colourSets"][3]["tool"] = 2; }, "onBoardProfiles[1].colourSets[3].tool:"},
        {"set key colour", [](nlohmann::json& j) { j["onBoardProfiles"][1]["colourSets"][3]["keys"][5] = "#12345"; },
         "onBoardProfiles[1].colourSets[3].keys[5]:"},
        {"follows LED 126", [](nlohmann::json& j) { j["onBoardProfiles"][1]["colourSets"][0]["followsBase"].push_back(126); },
         "onBoardProfiles[1].colourSets[0].followsBase:"},
        {"name a number", [](nlohmann::json& j) { j["onBoardProfiles"][0]["name"] = 5; }, "onBoardProfiles[0].name:"},
        {"missing sets", [](nlohmann::json& j) { j["onBoardProfiles"][0].erase("colourSets"); }, "onBoardProfiles[0].colourSets:"},
    };
    for (const Case& c : cases) {
        nlohmann::json j = Written(Sample());
        c.damage(j);
        std::optional<LightingBackup> back;
        std::string error;
        EXPECT_FALSE(ReadLightingBackup(j, back, error)) << c.what;
        // rfind with start 0 matches only at position 0, so this is a starts-with check on the
        // error text.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.what << ": " << error;
    }
}

// A file with a damaged lighting part is refused whole, as a format error, before anything is taken from it.
TEST(LightingBackupJson, AFileWithADamagedPartIsAFormatError) {
    // A fixed name in the temp directory, removed at the end.
    const auto path = std::filesystem::temp_directory_path() / "kv_full_backup_damaged.json";
    nlohmann::json j = Written(Sample());
    // -1 is outside the set range, so the whole file must be refused.
    j["onBoardProfiles"][0]["selectedSet"] = -1;
    std::ofstream(path) << j.dump();
    FullBackup out;
    // The result carries an invalid code, asks for the format-error message, and its reason names
    // the field that failed.
    const ValidateResult r = ReadFullBackup(path, out);
    EXPECT_EQ(r.code, kValidateInvalid);
    EXPECT_TRUE(r.showFormatError);
    EXPECT_NE(r.reason.find("selectedSet"), std::string::npos) << r.reason;
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace kv
