// Where windows open and how large they are drawn: centred over their owner, inside the work area, and the
// main window scaled down as a whole where the screen is smaller than the window at the display's density.
#include <gtest/gtest.h>

#include "skin/window_fit.h"

using kv::skin::CentreOver;
using kv::skin::ClampInto;
using kv::skin::FitDensity;
using kv::skin::ScreenRect;

namespace {

constexpr ScreenRect kScreen{0, 0, 1600, 1000};
constexpr ScreenRect kScreenWithTaskbar{0, 0, 1600, 960};
// Its work area is 1920 x 1080, with its corner at 1600,-200, so results must be measured from the
// area's corner and not from 0,0.
constexpr ScreenRect kRightMonitor{1600, -200, 3520, 880};  // a second monitor, higher than the first

// Edges may touch, so a rectangle exactly the size of the area counts as inside.
bool Inside(const ScreenRect& r, const ScreenRect& area) {
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

}  // namespace

// A window is shifted only as far as needed, for example right edge 1800 against 1600 moves it 200
// left. One wider and taller than the area goes to the area's top left and keeps its size, so it
// still spills past the right and bottom. An empty area leaves the window where it was.
TEST(WindowFit, ClampIntoMovesTheLeastAndKeepsTheTopLeftOfAnOversizedWindow) {
    struct Case {
        ScreenRect window, area, expected;
        const char* what;
    };
    const Case cases[] = {
        {{100, 100, 500, 400}, kScreen, {100, 100, 500, 400}, "already inside: unmoved"},
        {{1400, 100, 1800, 400}, kScreen, {1200, 100, 1600, 400}, "past the right edge"},
        {{100, 800, 500, 1490}, kScreenWithTaskbar, {100, 270, 500, 960}, "key dialog below the taskbar at 150 %"},
        {{-50, -30, 350, 270}, kScreen, {0, 0, 400, 300}, "above and left of the screen"},
        {{200, 100, 1880, 1102}, kScreen, {0, 0, 1680, 1002}, "larger than the area: its corner at the area's"},
        {{3400, 700, 3800, 1000}, kRightMonitor, {3120, 580, 3520, 880}, "a monitor that does not start at 0,0"},
        {{10, 10, 110, 110}, ScreenRect{}, {10, 10, 110, 110}, "no work area known: unmoved"},
    };
    for (const Case& c : cases) EXPECT_EQ(ClampInto(c.window, c.area), c.expected) << c.what;
}

// Centring works on the owner's middle, for example owner 240..1360 gives (1120 - 540) / 2 + 240 =
// 530. With the owner at -400..720 the centred left of -110 is pulled in to 0, and the bottom of
// 1124 is pulled up so the top is 620.
TEST(WindowFit, ADialogOpensCentredOverItsOwnerAndInsideTheWorkArea) {
    struct Case {
        ScreenRect owner;
        int width, height;
        ScreenRect area, expected;
        const char* what;
    };
    const Case cases[] = {
        {{240, 166, 1360, 834}, 540, 380, kScreen, {530, 310, 1070, 690}, "profile manager over the main window"},
        {{241, 166, 1360, 834}, 540, 380, kScreen, {530, 310, 1070, 690}, "odd difference: rounded down"},
        {{0, 0, 1120, 668}, 810, 570, kScreen, {155, 49, 965, 619}, "150 %: owner in the corner, dialog fits"},
        {{-400, 600, 720, 1268}, 540, 380, kScreen, {0, 620, 540, 1000}, "owner half off screen: the dialog is not"},
        {{}, 480, 250, kScreenWithTaskbar, {560, 355, 1040, 605}, "no owner (minimised): centred in the area"},
        {{1700, 0, 2820, 668}, 540, 380, kRightMonitor, {1990, 144, 2530, 524}, "owner on the second monitor"},
        {{240, 166, 1360, 834}, 1800, 1100, kScreen, {0, 0, 1800, 1100}, "larger than the screen: top left"},
    };
    for (const Case& c : cases) {
        const ScreenRect placed = CentreOver(c.owner, c.width, c.height, c.area);
        EXPECT_EQ(placed, c.expected) << c.what;
        // Placement moves the dialog but never resizes it, even when it is larger than the screen.
        EXPECT_EQ(placed.Width(), c.width) << c.what;
        // Containment is checked only when the dialog can fit at all.
        if (c.width <= c.area.Width() && c.height <= c.area.Height()) {
            EXPECT_TRUE(Inside(placed, c.area)) << c.what;
        }
    }
}

// At 150 % the width would be 1120 * 144 / 96 = 1680, which is too wide. 137 is the largest
// density whose truncated width, 1598, is no more than 1600. For a height of 1040, 668 * 149 / 96
// = 1036, while 150 would give 1043.
TEST(WindowFit, TheMainWindowIsDrawnAtTheHighestDensityThatFitsTheWorkArea) {
    // The main window's skin is 1120 x 668.
    struct Case {
        int monitorDpi;
        ScreenRect area;
        int expected;
        const char* what;
    };
    const Case cases[] = {
        {96, kScreen, 96, "100 %: fits as drawn"},
        {120, kScreen, 120, "125 %: 1400 x 835 fits"},
        {144, kScreen, 137, "150 %: 1680 wide would not fit 1600; 1120 * 137 / 96 = 1598"},
        {192, kScreen, 137, "200 %: the same fit, the width decides"},
        {144, {0, 0, 1920, 1040}, 144, "150 % on a full-HD screen with its taskbar: fits"},
        {192, {0, 0, 1920, 1040}, 149, "200 % on a full-HD screen: the height decides"},
        {144, {0, 0, 400, 300}, 48, "a tiny screen: never below half size"},
        {144, ScreenRect{}, 144, "no work area known: the monitor's density"},
    };
    for (const Case& c : cases) {
        const int dpi = FitDensity(1120, 668, c.monitorDpi, c.area);
        EXPECT_EQ(dpi, c.expected) << c.what;
        // The truncated sizes must fit the area. This is skipped when no area is known, and at the
        // floor of 48, where the window may still be larger than the area.
        if (c.area.Width() > 0 && dpi > 48) {
            EXPECT_LE(1120 * dpi / 96, c.area.Width()) << c.what;
            EXPECT_LE(668 * dpi / 96, c.area.Height()) << c.what;
        }
    }
}
