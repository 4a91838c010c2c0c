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
    struct Candidate {
        const WalkItem* item;
        long gap;          // between the facing edges along the step (negative where pictures overlap)
        bool inLine;       // shares some of the item's height (a horizontal step) or width (a vertical one)
        long acrossDelta;  // how far the middles lie apart across the step
        int acrossPlace;   // the upper or left one first when all else is equal
    };
    std::vector<Candidate> candidates;
    for (const WalkItem& i : items) {
        if (i.id == f.id) continue;
        const int alongDelta = horizontal ? MidX(i) - MidX(f) : MidY(i) - MidY(f);
        if (forward ? alongDelta <= 0 : alongDelta >= 0) continue;
        const int shared = horizontal ? Overlap(f.top, f.bottom, i.top, i.bottom)
                                      : Overlap(f.left, f.right, i.left, i.right);
        const long gap = horizontal ? (forward ? i.left - f.right : f.left - i.right)
                                    : (forward ? i.top - f.bottom : f.top - i.bottom);
        // Off the line, only what lies wholly beyond: a tall key beside the item is not below it.
        if (shared <= 0 && gap < 0) continue;
        const long across = std::abs(horizontal ? MidY(i) - MidY(f) : MidX(i) - MidX(f));
        candidates.push_back({&i, gap, shared > 0, across, horizontal ? i.top : i.left});
    }
    if (candidates.empty()) return f.id;
    using Rank = std::tuple<long, long, long, int>;
    auto best = [&](auto rankOf) {
        const Candidate* chosen = nullptr;
        Rank chosenRank{};
        for (const Candidate& c : candidates) {
            const Rank r = rankOf(c);
            if (chosen == nullptr || r < chosenRank) {
                chosen = &c;
                chosenRank = r;
            }
        }
        return chosen->item->id;
    };
    if (horizontal) {
        // Along the row first, however far (the keypad lies beyond a gap); off the row, the nearest.
        return best([](const Candidate& c) {
            return c.inLine ? Rank{0, c.gap, c.acrossDelta, c.acrossPlace}
                            : Rank{1, std::abs(c.gap) + 2 * c.acrossDelta, c.acrossDelta, c.acrossPlace};
        });
    }
    // Up and down: the next row first (a step never jumps a row), then in it the key straight above or
    // below, then the nearest across.
    long nearest = candidates.front().gap;
    for (const Candidate& c : candidates) nearest = std::min(nearest, c.gap);
    const long rowDepth = nearest + (f.bottom - f.top) / 2;
    return best([rowDepth](const Candidate& c) {
        return Rank{c.gap <= rowDepth ? 0 : 1, c.inLine ? 0 : 1, c.acrossDelta, c.acrossPlace};
    });
}

}  // namespace kv
