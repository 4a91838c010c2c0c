/*
 * Implements the kvtool lighting subcommands. RunLighting checks every argument before the
 * keyboard is touched: numbers, direction words, RGB triples, on/off words, or a whole per-key map
 * file. It then reads the lighting through a LightingSession, loads the chosen profile, and
 * applies one change, either through a session setter or, for keys, by sending a ColourPage. Map
 * files are a JSON object or CSV lines. LedOfName turns their key names into LEDs from LED
 * numbers, Fn, G-keys, arrow words, or catalogue labels converted from wide strings to UTF-8.
 */
#include "kvtool_lighting_commands.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "device/keyboard.h"
#include "device/result_text.h"
#include "keys/key_catalogue.h"
#include "lighting/key_colour_map.h"
#include "lighting/lighting_backup.h"
#include "lighting/led_numbers.h"
#include "lighting/lighting_session.h"
#include "skin/language.h"

namespace kv::tool {
namespace {

void PrintLightingUsage(std::FILE* to) {
    std::fputs("usage: kvtool lighting WHAT P ... (P = profile 0, 1 or 2)\n", to);
    for (const UsageRow& row : LightingUsageRows()) PrintUsageRow(to, row);
}

// A message on err and exit 2, the same code used for a wrong command line.
int Usage(const ToolIo& io, const std::string& why) {
    std::fprintf(io.err, "kvtool: %s\n", why.c_str());
    return kExitUsage;
}

int Failed(const ToolIo& io, int result) { return ReportFailure(io, DescribeResult(result), result); }

// A whole decimal number within [low, high], or nothing.
std::optional<int> Number(const std::string& text, int low, int high) {
    // Texts longer than six digits are rejected before any digit is added, so v stays at most
    // 999999 and cannot overflow an int. Signs, spaces and empty text are refused: "007" gives 7,
    // while "256" with a high of 255 gives nothing.
    if (text.empty() || text.size() > 6) return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high) return std::nullopt;
    return v;
}

std::string Lower(std::string s) {
    // The cast matters because std::tolower is undefined for negative values, which bytes above
    // 0x7F would be as plain char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Utf8(const std::wstring& w) {
    std::string s;
    for (wchar_t wc : w) {
        // Each wide character becomes one to three UTF-8 bytes: U+00E9 becomes C3 A9, and U+20AC
        // becomes E2 82 AC.
        const auto c = static_cast<uint32_t>(wc);
        if (c < 0x80) {
            s.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            s.push_back(static_cast<char>(0xC0 | c >> 6));
            s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            s.push_back(static_cast<char>(0xE0 | c >> 12));
            s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return s;
}

// The LED of a key as the map file names it: an LED number, the key's English label as kvtool dump
// prints it (any case; the arrows also as Up, Down, Left, Right), "Fn", or a G-key ("G3", "G3 bank 2").
int LedOfName(const std::string& name) {
    // A number is tried first, so "64" means LED 64, never a label. A number in range that is not
    // a stored LED gives kNoLed rather than falling through to the label checks.
    if (const auto n = Number(name, 0, kLedCount - 1)) return IsStoredLed(*n) ? *n : kNoLed;
    const std::string lower = Lower(name);
    if (lower == "fn") return kFnLed;
    // Matches "g3" and "g3 bank 2". rfind starting at 2 finds " bank " only right after the digit,
    // and "g10" fails because it is three characters with no " bank " at position 2. Every G-key
    // maps to the one kGKeyLed.
    if (lower.size() >= 2 && lower[0] == 'g' && lower[1] >= '1' && lower[1] <= '9' &&
        (lower.size() == 2 || lower.rfind(" bank ", 2) == 2))
        return kGKeyLed;
    static const std::map<std::string, KeyCode> kArrows = {{"up", 0x148}, {"down", 0x150}, {"left", 0x14B}, {"right", 0x14D}};
    if (const auto a = kArrows.find(lower); a != kArrows.end()) return LedOfKeyCode(a->second);
    // As a last resort, each picture key's catalogue label is compared case-insensitively in
    // UTF-8, so it can match the file's bytes; the first match wins.
    for (int i = 0; i < kPictureKeyCount; ++i) {
        const KeyCode code = PictureKeyCode(i);
        if (Lower(Utf8(CatalogueEntry(KeyIndexOf(code)).label)) == lower) return LedOfKeyCode(code);
    }
    return kNoLed;
}

std::string Trim(std::string s) {
    // Carriage returns count as blanks, so CSV files with CRLF line endings read the same way.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.back())) s.pop_back();
    std::size_t at = 0;
    while (at < s.size() && blank(s[at])) ++at;
    return s.substr(at);
}

bool AddMapEntry(const std::string& name, std::optional<uint32_t> colour, const std::string& path,
                 std::map<int, uint32_t>& colours, std::string& why) {
    const int led = LedOfName(name);
    // The comma expression sets why and returns false in a single statement.
    if (led == kNoLed) return why = "unknown key \"" + name + "\" in " + path, false;
    if (!colour) return why = "the colour of \"" + name + "\" is not \"#RRGGBB\"", false;
    // A later entry for the same LED replaces the earlier one.
    colours[led] = *colour;
    return true;
}

// One CSV line "KEY,#RRGGBB" or "KEY,R,G,B" (the key may be quoted; the colour is taken from the right, so
// that the comma key needs no quotes).
bool ReadCsvLine(const std::string& line, const std::string& path, std::map<int, uint32_t>& colours, std::string& why) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    // Splits at every comma, even inside quotes. The join lambda puts the leading fields back
    // together, which is how a key name that is itself a comma survives.
    for (std::size_t at; (at = line.find(',', from)) != std::string::npos; from = at + 1) fields.push_back(line.substr(from, at - from));
    fields.push_back(line.substr(from));
    const auto join = [&](std::size_t n) {
        std::string key;
        for (std::size_t i = 0; i < n; ++i) key += (i ? "," : "") + fields[i];
        key = Trim(key);
        if (key.size() >= 2 && key.front() == '"' && key.back() == '"') key = key.substr(1, key.size() - 2);
        return key;
    };
    if (fields.size() >= 2) {
        // The "#RRGGBB" form in the last field is tried first. ",,#FF0000" splits into "", "" and
        // "#FF0000", and joining the first two gives the comma key.
        if (const auto c = ParseHexColour(Trim(fields.back())))
            return AddMapEntry(join(fields.size() - 1), c, path, colours, why);
    }
    // Next the R,G,B form in the last three fields: "64,255,0,0" gives key "64" with colour
    // (255,0,0).
    if (fields.size() >= 4) {
        std::optional<int> rgb[3];
        for (std::size_t i = 0; i < 3; ++i) rgb[i] = Number(Trim(fields[fields.size() - 3 + i]), 0, 255);
        if (rgb[0] && rgb[1] && rgb[2])
            return AddMapEntry(join(fields.size() - 3), MakeColor(static_cast<unsigned>(*rgb[0]), static_cast<unsigned>(*rgb[1]),
                                                                  static_cast<unsigned>(*rgb[2])), path, colours, why);
    }
    // Neither form matched, so AddMapEntry reports either an unknown key or the colour message. A
    // line with one field is taken whole as the key.
    return AddMapEntry(join(fields.size() > 1 ? fields.size() - 1 : 1), std::nullopt, path, colours, why);
}

// Reads the map file, a JSON object or CSV lines (told by its first character): every key it names and its
// colour; keys it does not name are off.
bool ReadMapFile(const std::string& path, std::map<int, uint32_t>& colours, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return why = "cannot read " + path, false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Drops a UTF-8 byte order mark, so the test of the first character and the CSV heading both
    // see the real text.
    const std::string whole = text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
    const std::string body = Trim(whole);
    // A leading '[' also takes the JSON path, where only an object is accepted, so an array gets
    // the JSON error message.
    if (body.starts_with("{") || body.starts_with("[")) {
        // Parsing without exceptions: malformed text yields a discarded value instead of a throw.
        nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
        if (j.is_discarded() || !j.is_object())
            return why = path + " is not a JSON object of key names and \"#RRGGBB\" colours", false;
        for (const auto& [name, value] : j.items())
            if (!AddMapEntry(name, value.is_string() ? ParseHexColour(value.get<std::string>()) : std::nullopt, path, colours, why))
                return false;
        // An empty object is accepted here with colours left empty, unlike the CSV path, which
        // requires at least one key.
        return true;
    }
    std::size_t number = 0, from = 0;
    bool first = true;
    // Lines come from the untrimmed text, so the line numbers count from the file's first line.
    // The <= lets a last line with no final newline be read, and the empty tail after a final
    // newline is skipped as blank.
    while (from <= whole.size()) {
        std::size_t end = whole.find('\n', from);
        if (end == std::string::npos) end = whole.size();
        const std::string line = Trim(whole.substr(from, end - from));
        from = end + 1;
        ++number;
        // Blank and '#' lines still advance number, but they leave first set, so the heading may
        // follow comment lines.
        if (line.empty() || line.starts_with("#")) continue;
        // A heading line "key,colour" (or "key,color") may come first.
        const bool heading = first && (Lower(line) == "key,colour" || Lower(line) == "key,color");
        first = false;
        if (heading) continue;
        if (!ReadCsvLine(line, path, colours, why)) return why += " (line " + std::to_string(number) + ")", false;
    }
    if (colours.empty()) return why = path + " names no key", false;
    return true;
}

std::optional<bool> OnOff(const std::string& word) {
    if (word == "on") return true;
    if (word == "off") return false;
    return std::nullopt;
}

std::string EffectName(int effect) {
    const std::string name = Utf8(LookupModeText(effect, 0));
    // A "#Error" text is treated as no name, so only the effect number prints.
    return name == "#Error" ? std::string() : name;
}

void PrintRecord(const ToolIo& io, int profile, const LightingSession& s) {
    const LightingRecord& r = s.Working();
    std::fprintf(io.out, "profile      %d\n", profile);
    const std::string name = EffectName(r.effect);
    // Marks an effect that the keyboard's offered list does not contain.
    std::fprintf(io.out, "effect       %u%s%s%s\n", r.effect, name.empty() ? "" : " ", name.c_str(),
                 s.Effects().PositionOf(r.effect) < 0 ? " (not offered)" : "");
    std::fprintf(io.out, "brightness   %u\n", r.brightness);
    std::fprintf(io.out, "speed        %u\n", r.speed);
    const char* word = DirectionWord(r.effect, r.direction);
    // When DirectionWord gives empty text, the separating space is left out too.
    std::fprintf(io.out, "direction    %u%s%s\n", r.direction, *word ? " " : "", word);
    // Colours keep red in the low byte: 0x0080FF prints as #FF8000.
    std::fprintf(io.out, "color        #%02X%02X%02X%s\n", r.colour & 0xFF, r.colour >> 8 & 0xFF, r.colour >> 16 & 0xFF,
                 r.multicolour ? " multicolor" : "");
    std::fprintf(io.out, "color2       #%02X%02X%02X%s\n", r.secondColour & 0xFF, r.secondColour >> 8 & 0xFF,
                 r.secondColour >> 16 & 0xFF, r.secondMulticolour ? " multicolor" : "");
    std::fprintf(io.out, "color3       #%02X%02X%02X%s\n", r.thirdColour & 0xFF, r.thirdColour >> 8 & 0xFF,
                 r.thirdColour >> 16 & 0xFF, r.thirdMulticolour ? " multicolor" : "");
    std::fprintf(io.out, "report rate  %u\n", r.reportRate);
}

}  // namespace

const std::vector<UsageRow>& LightingUsageRows() {
    // Every row repeats the name "lighting", so each prints as a command line of its own in the
    // usage text.
    static const std::vector<UsageRow> rows = {
        {"lighting", "show P", "profile P's lighting: effect, brightness, speed, direction, the three colours, report rate",
         "kvtool lighting show 0"},
        {"lighting", "effect P N", "select effect N (one the keyboard offers)", "kvtool lighting effect 0 5"},
        {"lighting", "brightness P B", "brightness 0-5", "kvtool lighting brightness 0 3"},
        {"lighting", "speed P S", "speed 0-5 as the keyboard stores it (the panel's slider shows 5 - S)", "kvtool lighting speed 0 2"},
        {"lighting", "direction P WORD", "left|right (effects 1-3), up|down (12), out|in (18)", "kvtool lighting direction 0 left"},
        {"lighting", "color P R G B", "the colour, each 0-255 (multicolour off)", "kvtool lighting color 0 255 128 0"},
        {"lighting", "multicolour P on|off", "multicolour on or off (the colour is kept)", "kvtool lighting multicolour 0 on"},
        {"lighting", "color2 P R G B", "the second colour (its multicolour flag off)", "kvtool lighting color2 0 0 0 255"},
        {"lighting", "multicolour2 P on|off", "the second colour's multicolour flag", "kvtool lighting multicolour2 0 off"},
        {"lighting", "color3 P R G B", "the third colour (its multicolour flag off)", "kvtool lighting color3 0 0 255 0"},
        {"lighting", "multicolour3 P on|off", "the third colour's multicolour flag", "kvtool lighting multicolour3 0 on"},
        {"lighting", "rate P INDEX", "report rate index 0-3 (the panel's four buttons)", "kvtool lighting rate 0 1"},
        {"lighting", "defaults P", "the default record (effect 1, brightness 5, speed 3, white)", "kvtool lighting defaults 0"},
        {"lighting", "keys P FILE", "per-key colours from a JSON object {\"Esc\": \"#FF0000\", \"64\": ...} or CSV lines "
                                    "\"Esc,#FF0000\" / \"64,255,0,0\" (key names as kvtool dump prints them, or LED numbers); "
                                    "keys not named are off; the whole map in one bracket",
         "kvtool lighting keys 0 colours.csv"},
    };
    return rows;
}

int RunLighting(const std::vector<std::string>& args, const ToolIo& io, Keyboard& keyboard) {
    if (args.size() < 2) {
        PrintLightingUsage(io.err);
        return kExitUsage;
    }
    // Also accepts the spellings multicolor, multicolor2 and multicolor3: "multicolor" is 10
    // characters, so substr(10) keeps "", "2" or "3".
    const std::string what = args[0] == "multicolor" || args[0] == "multicolor2" || args[0] == "multicolor3"
                                 ? "multicolour" + args[0].substr(10)
                                 : args[0];
    const auto profile = Number(args[1], 0, 2);
    if (!profile) return Usage(io, "profile \"" + args[1] + "\" is not 0, 1 or 2");
    // True when exactly n arguments follow WHAT and P.
    const auto count = [&](std::size_t n) { return args.size() == n + 2; };

    // Every argument is checked before anything reaches the keyboard.
    std::optional<int> value;
    uint8_t direction = 0;
    uint32_t colour = 0;
    std::optional<bool> on;
    std::map<int, uint32_t> map;
    if (what == "show" || what == "defaults") {
        if (!count(0)) return Usage(io, "lighting " + what + " takes only the profile");
    } else if (what == "effect") {
        // Only the range 1-255 is checked here; whether the keyboard offers the effect needs the
        // session, so that check comes after the read.
        if (!count(1) || !(value = Number(args[2], 1, 255))) return Usage(io, "lighting effect takes an effect number");
    } else if (what == "brightness" || what == "speed") {
        if (!count(1) || !(value = Number(args[2], 0, 5))) return Usage(io, what + " is a number 0-5");
    } else if (what == "direction") {
        if (!count(1) || !ParseDirectionWord(args[2].c_str(), direction))
            return Usage(io, "direction is left, right, up, down, out or in");
    } else if (what == "color" || what == "color2" || what == "color3") {
        std::optional<int> c[3];
        // The count(3) test inside the loop keeps the indexing within args when too few values
        // were given.
        for (int i = 0; i < 3 && count(3); ++i) c[i] = Number(args[2 + static_cast<std::size_t>(i)], 0, 255);
        if (!count(3) || !c[0] || !c[1] || !c[2]) return Usage(io, what + " takes red, green and blue, each 0-255");
        colour = MakeColor(static_cast<unsigned>(*c[0]), static_cast<unsigned>(*c[1]), static_cast<unsigned>(*c[2]));
    } else if (what == "multicolour" || what == "multicolour2" || what == "multicolour3") {
        if (!count(1) || !(on = OnOff(args[2]))) return Usage(io, what + " is on or off");
    } else if (what == "rate") {
        if (!count(1) || !(value = Number(args[2], 0, kMaxReportRate))) return Usage(io, "rate is a report rate index 0-3");
    } else if (what == "keys") {
        if (!count(1)) return Usage(io, "lighting keys takes the profile and a JSON or CSV file");
        std::string why;
        // The whole map file is read and checked here, and its errors count as usage errors with
        // exit 2.
        if (!ReadMapFile(args[2], map, why)) return Usage(io, why);
    } else {
        std::fprintf(io.err, "kvtool: unknown lighting command \"%s\"\n", args[0].c_str());
        return kExitUsage;
    }

    LightingSession session(keyboard);
    const int read = session.Read();
    // A Read result of -1 is reported as kResultNoDevice; any other failure is passed through as
    // it is.
    if (read != kResultSuccess) return Failed(io, read == -1 ? kResultNoDevice : read);
    // Comes after Read, which fetched the lighting, and before PrintRecord and the setters, which
    // work on the loaded profile.
    session.Load(*profile);

    int result = kResultSuccess;
    if (what == "show") {
        PrintRecord(io, *profile, session);
        return kExitOk;
    } else if (what == "effect") {
        // This check needs the keyboard's list of offered effects, so it can only run after the
        // read.
        if (session.Effects().PositionOf(*value) < 0)
            return Usage(io, "the keyboard does not offer effect " + args[2]);
        result = session.SelectEffect(*value);
    } else if (what == "brightness") {
        result = session.SetBrightness(*value);
    } else if (what == "speed") {
        // The command line takes the stored speed, but the session takes the panel's slider
        // position: stored 2 becomes kMaxSpeed - 2, which is 3 when kMaxSpeed is 5, as in the
        // usage text's 5 - S.
        result = session.SetSpeedPosition(kMaxSpeed - *value);
    } else if (what == "direction") {
        result = session.SetDirection(direction);
    } else if (what == "color") {
        result = session.SetColour(colour);
    } else if (what == "color2" || what == "color3") {
        // The last character gives 2 for color2 and 3 for color3.
        result = session.SetExtraColour(what.back() - '0', colour);
    } else if (what == "multicolour") {
        result = session.SetMulticolour(*on);
    } else if (what == "multicolour2" || what == "multicolour3") {
        result = session.SetExtraMulticolour(what.back() - '0', *on);
    } else if (what == "rate") {
        result = session.SetReportRate(*value);
    } else if (what == "defaults") {
        result = session.RestoreDefaults();
    } else if (what == "keys") {
        // Checked only after the read, because the offered effects come from the keyboard.
        if (!session.Effects().OffersPerKey()) return Usage(io, "the keyboard offers no per-key colours (effect 20)");
        ColourPage page{};
        // The page starts zeroed, so every LED the map does not name is sent as off.
        for (const auto& [led, c] : map) page[static_cast<std::size_t>(led)] = c;
        // The whole page goes to the profile in one call.
        result = SendColourPage(keyboard, page, *profile);
    }
    // Any setter failure is reported through Failed with exit 1.
    return result == kResultSuccess ? kExitOk : Failed(io, result);
}

}  // namespace kv::tool
