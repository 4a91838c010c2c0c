// Walking the keyboard picture with the arrow keys, Home and End: on a small board of rows, and on the
// skin's own layout of the keys.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "ui/picture_walk.h"

namespace kv {
namespace {

// A board of three rows, 40 units a key: F1 F2 F3 (F3 half a key to the right) over 1 2 3 4 over a wide
// Shift, Z, X, a tall key T at the right spanning the lower two rows and a lone key L further right.
// Z's and X's neighbour T is beside them, not below. A small switch S (50) sits above the function row,
// straight over T.
//   F1 = 1, F2 = 2, F3 = 3; digits 11..14; Shift 21, Z 22, X 23; T 30; L 40
std::vector<WalkItem> SmallBoard() {
    return {
        {1, 0, 0, 38, 38},      {2, 40, 0, 78, 38},     {3, 100, 0, 138, 38},
        {11, 0, 50, 38, 88},    {12, 40, 50, 78, 88},   {13, 80, 50, 118, 88},  {14, 120, 50, 158, 88},
        {21, 0, 90, 58, 128},   {22, 60, 90, 98, 128},  {23, 100, 90, 138, 128},
        {30, 160, 50, 198, 128},
        {40, 300, 200, 338, 238},
        {50, 170, -30, 188, -10},  // a small switch above the function row, over T
    };
}

TEST(PictureWalk, StepsOnASmallBoard) {
    const struct {
        int from;
        WalkStep step;
        int to;
    } cases[] = {
        {11, WalkStep::kRight, 12},     // the next key of the row
        {12, WalkStep::kLeft, 11},
        {11, WalkStep::kLeft, 11},      // the row's left edge: stays
        {14, WalkStep::kRight, 30},     // the tall key shares the row
        {23, WalkStep::kRight, 30},     // ... and the next one
        {30, WalkStep::kLeft, 14},      // from the tall key: the upper row first (ties go up)
        {2, WalkStep::kDown, 12},       // straight below
        {3, WalkStep::kDown, 13},       // F3 over 3 and 4: the left of two as near
        {12, WalkStep::kDown, 22},      // under 2 lie Shift and Z: Z's middle is nearer
        {21, WalkStep::kUp, 11},        // Shift's middle is nearer 1 than 2
        {1, WalkStep::kUp, 50},         // the row above, though not straight above
        {50, WalkStep::kUp, 50},        // top edge
        {50, WalkStep::kDown, 3},       // the next row first: T lies straight below, but a row further
        {50, WalkStep::kRight, 40},     // nothing else in its row: the nearest that lies to the right
        {14, WalkStep::kUp, 3},         // nothing straight above 4 but F3
        {30, WalkStep::kDown, 40},      // nothing straight below: the nearest that lies below
        {40, WalkStep::kRight, 40},     // right edge of the board
        {13, WalkStep::kRowStart, 11},  // Home
        {13, WalkStep::kRowEnd, 30},    // End: the tall key ends the row
        {22, WalkStep::kRowStart, 21},
        {40, WalkStep::kRowEnd, 40},    // alone in its row
        {30, WalkStep::kRowStart, 11},  // a tall key's row is the one it starts in
        {99, WalkStep::kRight, 0},      // not on the board
    };
    const std::vector<WalkItem> board = SmallBoard();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << c.from << " step " << static_cast<int>(c.step));
        EXPECT_EQ(NextInWalk(board, c.from, c.step), c.to);
    }
}

// The skin's layout: "KEY_%03X=x,y,w,h" in its BUTTONINFO section, the id being the key index.
std::map<std::string, WalkItem> SkinKeys() {
    std::ifstream file(std::string(KV_SOURCE_DIR) + "/resources/dist/Skins/Main.ini");
    std::map<std::string, WalkItem> keys;
    std::string line;
    int id = 1;
    while (std::getline(file, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos || (line.rfind("KEY_", 0) != 0 && line.rfind("FUNC_G", 0) != 0)) continue;
        std::istringstream values(line.substr(eq + 1));
        int x = 0, y = 0, w = 0, h = 0;
        char comma = 0;
        if (values >> x >> comma >> y >> comma >> w >> comma >> h) keys[line.substr(0, eq)] = {id++, x, y, x + w, y + h};
    }
    return keys;
}

TEST(PictureWalk, TheSkinsKeysLieAsOnTheKeyboard) {
    const std::map<std::string, WalkItem> keys = SkinKeys();
    ASSERT_GT(keys.size(), 100u);
    std::vector<WalkItem> items;
    std::map<int, std::string> names;
    for (const auto& [name, item] : keys) {
        items.push_back(item);
        names[item.id] = name;
    }
    const struct {
        const char* from;
        WalkStep step;
        const char* to;
    } cases[] = {
        {"KEY_01E", WalkStep::kRight, "KEY_01F"},   // A -> S
        {"KEY_01F", WalkStep::kLeft, "KEY_01E"},    // S -> A
        {"KEY_01E", WalkStep::kLeft, "KEY_03A"},    // A -> Caps Lock
        {"KEY_03F", WalkStep::kDown, "KEY_007"},    // F5 -> 6, the left of the two keys under it
        {"KEY_007", WalkStep::kUp, "KEY_03F"},      // 6 -> F5
        {"KEY_03B", WalkStep::kLeft, "KEY_001"},    // F1 -> Esc
        {"KEY_03A", WalkStep::kDown, "KEY_02A"},    // Caps Lock -> left Shift
        {"KEY_02A", WalkStep::kDown, "KEY_01D"},    // left Shift -> left Ctrl
        {"KEY_01E", WalkStep::kRowEnd, "KEY_04E"},  // End on the home row: the pad's tall + ends it
        {"KEY_01E", WalkStep::kRowStart, "FUNC_G3"},  // Home: the G-key column starts the row
        {"KEY_03A", WalkStep::kLeft, "FUNC_G3"},    // Caps Lock -> G3
        {"FUNC_G3", WalkStep::kUp, "FUNC_G2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " step " << static_cast<int>(c.step));
        const int to = NextInWalk(items, keys.at(c.from).id, c.step);
        EXPECT_EQ(names[to], c.to);
    }
}

}  // namespace
}  // namespace kv
