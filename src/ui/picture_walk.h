// Which button of the keyboard picture the arrow keys, Home and End lead to: the picture is walked by the
// buttons' places, as the keys lie on the physical keyboard (Right from A is S, Down from F5 is the key
// under it). Pure geometry on the buttons' rectangles; the window feeds it what it placed.
#pragma once

#include <vector>

namespace kv {

struct WalkItem {
    int id = 0;
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

enum class WalkStep { kLeft, kRight, kUp, kDown, kRowStart, kRowEnd };

// The id of the item the step leads to from the item `from`; `from` itself at an edge (nothing lies that
// way), 0 when `from` is not among the items.
//  - Left/Right: the nearest item on that side that shares some of the item's height (its row), however
//    far; with none, the nearest that lies wholly on that side.
//  - Up/Down: the next row that way (never jumping one: the rows are the items nearest by their facing
//    edges), in it the item that shares some of the item's width, the one whose middle is closest to the
//    item's middle when several do (a key with nothing straight below it still leads to the next row).
//  - RowStart/RowEnd (Home/End): the leftmost or rightmost item whose height spans the item's middle (a
//    key taller than wide: the middle of its top square, the row it starts in).
[[nodiscard]] int NextInWalk(const std::vector<WalkItem>& items, int from, WalkStep step);

}  // namespace kv
