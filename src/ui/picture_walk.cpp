#include "ui/picture_walk.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <tuple>

namespace kv {
namespace {

// Positions doubled, so that middles stay whole numbers.
int MidX(const WalkItem& i) { return i.left + i.right; }
int MidY(const WalkItem& i) { return i.top + i.bottom; }

int Overlap(int a0, int a1, int b0, int b1) { return std::min(a1, b1) - std::max(a0, b0); }

}  // namespace

int NextInWalk(const std::vector<WalkItem>& items, int from, WalkStep step) {
    const auto at = std::find_if(items.begin(), items.end(), [from](const WalkItem& i) { return i.id == from; });
    if (at == items.end()) return 0;
    const WalkItem& f = *at;

    if (step == WalkStep::kRowStart || step == WalkStep::kRowEnd) {
        // The row through the item's middle; for a tall key (the keypad's + and Enter) the row of its top.
        const int middle = 2 * f.top + std::min(f.bottom - f.top, f.right - f.left);
        const WalkItem* best = &f;
        for (const WalkItem& i : items) {
            if (2 * i.top > middle || 2 * i.bottom <= middle) continue;
            if (step == WalkStep::kRowStart ? i.left < best->left : i.right > best->right) best = &i;
        }
        return best->id;
    }

    const bool horizontal = step == WalkStep::kLeft || step == WalkStep::kRight;
    const bool forward = step == WalkStep::kRight || step == WalkStep::kDown;
    // Along: the axis of the step; across: the other one. Ranked by (distance, offset across, place across):
    // the last breaks ties the same way whatever order the items come in (the upper or the left one).
    using Rank = std::tuple<long, long, int>;
    const Rank kNone{std::numeric_limits<long>::max(), 0, 0};
    Rank bestInLine = kNone, bestAny = kNone;
    const WalkItem* inLine = nullptr;
    const WalkItem* any = nullptr;
    for (const WalkItem& i : items) {
        if (i.id == f.id) continue;
        const int alongDelta = horizontal ? MidX(i) - MidX(f) : MidY(i) - MidY(f);
        if (forward ? alongDelta <= 0 : alongDelta >= 0) continue;
        const long acrossDelta = std::abs(horizontal ? MidY(i) - MidY(f) : MidX(i) - MidX(f));
        const int acrossPlace = horizontal ? i.top : i.left;
        const int shared = horizontal ? Overlap(f.top, f.bottom, i.top, i.bottom)
                                      : Overlap(f.left, f.right, i.left, i.right);
        if (shared > 0) {
            // The gap between the facing edges (negative where pictures overlap).
            const long gap = horizontal ? (forward ? i.left - f.right : f.left - i.right)
                                        : (forward ? i.top - f.bottom : f.top - i.bottom);
            const Rank rank{gap, acrossDelta, acrossPlace};
            if (rank < bestInLine) {
                bestInLine = rank;
                inLine = &i;
            }
        } else {
            // Beside the item, not beyond it: a tall key's neighbour is not below it.
            const int farEdge2 = horizontal ? 2 * (forward ? f.right : f.left) : 2 * (forward ? f.bottom : f.top);
            const int middle2 = horizontal ? MidX(i) : MidY(i);
            if (forward ? middle2 <= farEdge2 : middle2 >= farEdge2) continue;
            const Rank rank{std::abs(alongDelta) + 2L * acrossDelta, acrossDelta, acrossPlace};
            if (rank < bestAny) {
                bestAny = rank;
                any = &i;
            }
        }
    }
    if (inLine != nullptr) return inLine->id;
    if (any != nullptr) return any->id;
    return f.id;
}

}  // namespace kv
