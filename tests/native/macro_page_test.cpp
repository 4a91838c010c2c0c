// The macro page's editing rules: names of new macros, limits of delays and repeat counts, the order of
// pauses when actions are added, rows typed in by hand, moves, duplicates, deletion with its confirmation
// rule, undo and redo, and the memory measure.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/assignment_table.h"
#include "macros/macro_page.h"
#include "data/profile_data.h"

using namespace kv;

namespace {

constexpr KeyCode kA = 0x01E, kB = 0x030;

// counter and pauses are declared before page so they exist when page is built. The page reads
// counter through a reference, as q.counter = 2 after Fill shows. Each pause it asks for, in
// milliseconds, is appended to pauses.
struct Page {
    int counter = 0;
    std::vector<unsigned> pauses;
    MacroPage page{counter, [this](unsigned ms) { pauses.push_back(ms); }};
};

// Builds a macro that is not new, with presses of A whose delays are 0, 10, 20 and so on, so each
// delay identifies its row.
MacroRecord Named(const char16_t* name, uint16_t id, int actions = 0) {
    MacroRecord m = NewMacro(name, id);
    m.isNew = 0;
    for (int i = 0; i < actions; ++i) m.actions[static_cast<size_t>(i)] = MacroAction{10u * static_cast<uint32_t>(i), kA, 0};
    m.actionCount = static_cast<uint16_t>(actions);
    return m;
}

// Lists the current macro's delays in row order.
std::vector<uint32_t> Delays(const MacroPage& page) {
    std::vector<uint32_t> d;
    for (int i = 0; i < page.ActionCount(); ++i) d.push_back(page.Action(i)->delay);
    return d;
}

}  // namespace

// Delays are rounded down to 10 ms (1234 gives 1230, 9 gives 0). Leading spaces are skipped, text
// after the digits is ignored and "+" is accepted. Negative or overflowing input gives 40000 with
// overLimit set, but "-0" gives 0 without it. Empty or non-numeric text gives 0.
TEST(MacroPageLimits, DelayInput) {
    struct Case {
        const wchar_t* text;
        uint32_t delay;
        bool over;
    } cases[] = {
        {L"1234", 1230, false}, {L"40000", 40000, false}, {L"40001", 40000, true}, {L"50000", 40000, true},
        {L"-1", 40000, true},   {L"0", 0, false},          {L"", 0, false},         {L"  90", 90, false},
        {L"9", 0, false},       {L"12ms", 10, false},      {L"99999999999999999999", 40000, true},
        {L"-0", 0, false},      {L"+70", 70, false},       {L"abc", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "input \"" << std::string(c.text, c.text + wcslen(c.text)) << "\"");
        const DelayInput in = ParseDelayInput(c.text);
        EXPECT_EQ(in.delay, c.delay);
        EXPECT_EQ(in.overLimit, c.over);
    }
}

// Repeat counts are clamped to 1..255. Text that is not a number gives 1, and an overflow gives
// 255. SetRepeat stores and returns the clamped value.
TEST(MacroPageLimits, RepeatCount) {
    struct Case {
        const wchar_t* text;
        int repeat;
    } cases[] = {{L"0", 1}, {L"300", 255}, {L"-4", 1}, {L"", 1}, {L"1", 1}, {L"255", 255},
                 {L"256", 255}, {L"17", 17}, {L"x", 1}, {L"99999999999", 255}};
    for (const Case& c : cases) {
        EXPECT_EQ(ParseRepeatCount(c.text), c.repeat) << std::string(c.text, c.text + wcslen(c.text));
    }
    Page p;
    p.page.Fill({Named(u"a", 1)});
    p.page.Select(0);
    EXPECT_EQ(p.page.SetRepeat(L"300"), 255);
    EXPECT_EQ(p.page.CurrentMacro()->repeat, 255);
}

// The fields are listed in the order of the comment below. Without a macro only add and list are
// enabled; while recording only record is.
TEST(MacroPageControls, WhileRecordingOnlyTheRecordButtonTakesInput) {
    struct Case {
        bool recording, haveMacro;
        MacroPageControls enabled;  // add, delete, list, record, action edits, repeat
    } cases[] = {
        {false, false, {true, false, true, false, false, false}},
        {false, true, {true, true, true, true, true, true}},
        {true, true, {false, false, false, true, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EnabledControls(c.recording, c.haveMacro), c.enabled) << c.recording << c.haveMacro;
}

// The counter starts again once the list is empty, and no pause is asked for when no name clashes.
// In the second list, "Macro3" clashes with "macro3", so the page pauses 16 ms once and takes 4.
TEST(MacroPageNames, CounterStartsAgainOnAnEmptyListAndSkipsTakenNames) {
    Page p;
    p.page.Fill({});
    ASSERT_EQ(p.page.AddMacro(u"Macro"), 0);
    ASSERT_EQ(p.page.AddMacro(u"Macro"), 1);
    EXPECT_EQ(p.page.Items()[0].Name(), u"Macro1");
    EXPECT_EQ(p.page.Items()[1].Name(), u"Macro2");
    EXPECT_EQ(p.page.Items()[1].id, 2);
    EXPECT_EQ(p.page.Items()[1].isNew, 1);
    EXPECT_EQ(p.page.Items()[1].repeat, 1);
    EXPECT_EQ(p.page.Current(), 1);
    p.page.DeleteMacro();
    p.page.DeleteMacro();
    EXPECT_EQ(p.page.Current(), -1);
    ASSERT_EQ(p.page.AddMacro(u"Macro"), 0);
    EXPECT_EQ(p.page.Items()[0].Name(), u"Macro1");
    EXPECT_TRUE(p.pauses.empty());

    // "macro3" is listed (any case) while the counter stands at 2: the next name skips to 4 after a pause.
    Page q;
    q.page.Fill({Named(u"Jump", 1), Named(u"macro3", 2)});
    q.counter = 2;
    ASSERT_EQ(q.page.AddMacro(u"Macro"), 2);
    EXPECT_EQ(q.page.Items()[2].Name(), u"Macro4");
    EXPECT_EQ(q.pauses, std::vector<unsigned>{16});
    EXPECT_EQ(q.page.Items()[2].id, 3);  // the lowest free identifier
}

// "Macro1" counts as taken because the existing "Macro10" begins with it.
TEST(MacroPageNames, ANameBeginningWithTheCandidateCountsAsTaken) {
    Page p;
    p.page.Fill({Named(u"Macro10", 1)});
    ASSERT_TRUE(p.page.AddMacro(u"Macro"));  // counter 1: "Macro1" begins "Macro10"
    EXPECT_EQ(p.page.Items()[1].Name(), u"Macro2");
}

// With 100 macros listed, AddMacro returns nullopt and the list stays at 100.
TEST(MacroPageNames, HundredMacrosAreTheLimit) {
    Page p;
    std::vector<MacroRecord> full;
    for (uint16_t i = 1; i <= 100; ++i) full.push_back(Named(u"m", i));
    p.page.Fill(full);
    EXPECT_FALSE(p.page.AddMacro(u"Macro").has_value());
    EXPECT_EQ(p.page.Items().size(), 100u);
}

// On an empty list, a nonempty name creates macro 1, marked new, and returns true. An empty name
// creates nothing. Later renames change the current macro and return false. A 400-character name
// is cut to kMacroNameMaxChars while repeat and id stay.
TEST(MacroPageNames, TypingRenamesOrCreatesTheFirstMacro) {
    Page p;
    p.page.Fill({});
    EXPECT_FALSE(p.page.Rename(u""));
    EXPECT_TRUE(p.page.Items().empty());
    EXPECT_TRUE(p.page.Rename(u"Jump"));
    ASSERT_EQ(p.page.Items().size(), 1u);
    EXPECT_EQ(p.page.Current(), 0);
    EXPECT_EQ(p.page.Items()[0].id, 1);
    EXPECT_EQ(p.page.Items()[0].isNew, 1);
    EXPECT_FALSE(p.page.Rename(u"Jump twice"));
    EXPECT_EQ(p.page.Items()[0].Name(), u"Jump twice");
    // A name never spills beyond its 249 characters.
    const std::u16string longName(400, u'x');
    p.page.Rename(longName);
    EXPECT_EQ(p.page.Items()[0].Name().size(), kMacroNameMaxChars);
    EXPECT_EQ(p.page.Items()[0].repeat, 1);
    EXPECT_EQ(p.page.Items()[0].id, 1);
}

// AddAction returns the new row. The row it follows takes the delay handed in, and the new row
// inherits that row's old delay. Traced: the first add has no row above, so its 100 is dropped and
// the row gets 0. Then 200 goes to row 0 and 300 to row 1, giving {200, 300, 0}.
TEST(MacroPageActions, EachRowHoldsThePauseAfterIt) {
    Page p;
    p.page.Fill({Named(u"m", 1)});
    p.page.Select(0);
    // Added at the end: the row above takes the pause handed in, the new row the one it had.
    EXPECT_EQ(p.page.AddAction(-1, 100, kA, 0, false, true), 0);
    EXPECT_EQ(p.page.AddAction(0, 200, kA, 1, false, true), 1);
    EXPECT_EQ(p.page.AddAction(1, 300, kB, 7, false, true), 2);  // direction above 1 becomes a press
    EXPECT_EQ(Delays(p.page), (std::vector<uint32_t>{200, 300, 0}));
    EXPECT_EQ(p.page.Action(2)->direction, 0);
    // In the middle: after row 0, taking over row 0's pause.
    EXPECT_EQ(p.page.AddAction(0, 50, kB, 1, false, true), 1);
    EXPECT_EQ(Delays(p.page), (std::vector<uint32_t>{50, 200, 300, 0}));
    // A recorded action without recorded delays gets 50 ms.
    EXPECT_EQ(p.page.AddAction(3, 1234, kA, 0, true, false), 4);
    EXPECT_EQ(p.page.Action(3)->delay, 50u);
}

// Handed-in delays are cut to 40000, even 0xFFFFFFFF. A recorded action without recorded delays
// stores 50 whatever the delay. The new row always inherits row 0's old delay, 0.
TEST(MacroPageActions, PausesLongerThanTheKeyboardPlaysAreCutToTheLongestACellTakes) {
    struct Case {
        uint32_t delay;
        bool recorded, recordDelays;
        uint32_t stored;  // the pause of the row the new action follows
    } cases[] = {
        {41000, true, true, 40000},       {40000, true, true, 40000},  {39999, true, true, 39999},
        {0xFFFFFFFFu, true, true, 40000}, {41000, true, false, 50},    {41000, false, true, 40000},
        {2, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delay << (c.recorded ? " recorded" : " added")
                                        << (c.recordDelays ? " with delays" : ""));
        Page p;
        p.page.Fill({Named(u"m", 1, 1)});
        p.page.Select(0);
        ASSERT_EQ(p.page.AddAction(0, c.delay, kB, 0, c.recorded, c.recordDelays), 1);
        EXPECT_EQ(Delays(p.page), (std::vector<uint32_t>{c.stored, 0}));
    }
}

// At 2000 actions, or with no current macro, AddAction returns -1 and changes nothing.
TEST(MacroPageActions, TheTwoThousandFirstActionIsDropped) {
    Page p;
    p.page.Fill({Named(u"m", 1, 2000)});
    p.page.Select(0);
    EXPECT_EQ(p.page.AddAction(-1, 10, kA, 0, false, true), -1);
    EXPECT_EQ(p.page.ActionCount(), 2000);
    Page none;
    none.page.Fill({});
    EXPECT_EQ(none.page.AddAction(-1, 10, kA, 0, false, true), -1);
}

// MoveAction returns the row's new index, or -1 when the move would leave the row where it is (Top
// from 0, Down from the last row). A moved row keeps its delay.
TEST(MacroPageActions, MovesKeepTheRowsBytes) {
    struct Case {
        int row;
        MoveTarget target;
        int to;
        std::vector<uint32_t> order;  // the delays identify the rows: 0, 10, 20, 30
    } cases[] = {
        {2, MoveTarget::Top, 0, {20, 0, 10, 30}},   {2, MoveTarget::Up, 1, {0, 20, 10, 30}},
        {1, MoveTarget::Down, 2, {0, 20, 10, 30}},  {1, MoveTarget::Bottom, 3, {0, 20, 30, 10}},
        {0, MoveTarget::Top, -1, {0, 10, 20, 30}},  {3, MoveTarget::Down, -1, {0, 10, 20, 30}},
    };
    for (const Case& c : cases) {
        Page p;
        p.page.Fill({Named(u"m", 1, 4)});
        p.page.Select(0);
        EXPECT_EQ(p.page.MoveAction(c.row, c.target), c.to);
        EXPECT_EQ(Delays(p.page), c.order);
    }
}

// SetActionKey takes a list position; kNoListPosition is refused. Setting direction 2 is refused
// and the row keeps 1. Deleting row 0 shifts the others up, and an index past the end is refused.
// ClearActions returns false on an already empty list.
TEST(MacroPageActions, CellEditsDeleteAndClear) {
    Page p;
    p.page.Fill({Named(u"m", 1, 3)});
    p.page.Select(0);
    EXPECT_TRUE(p.page.SetActionDelay(1, 1230));
    EXPECT_TRUE(p.page.SetActionKey(1, ListPositionOf(kB)));
    EXPECT_EQ(p.page.Action(1)->key, kB);
    EXPECT_FALSE(p.page.SetActionKey(1, kNoListPosition));
    EXPECT_TRUE(p.page.SetActionDirection(1, 1));
    EXPECT_FALSE(p.page.SetActionDirection(1, 2));
    EXPECT_EQ(*p.page.Action(1), (MacroAction{1230, kB, 1}));
    EXPECT_TRUE(p.page.DeleteAction(0));
    EXPECT_EQ(p.page.ActionCount(), 2);
    EXPECT_EQ(p.page.Action(0)->delay, 1230u);
    EXPECT_FALSE(p.page.DeleteAction(5));
    EXPECT_TRUE(p.page.ClearActions());
    EXPECT_FALSE(p.page.ClearActions());
    EXPECT_EQ(p.page.CurrentMacro()->actions[0], MacroAction{});  // no stale bytes behind the count
}

// Undo returns the index of the macro it restored and makes that macro current. Each edit is one
// step, undone in reverse order.
TEST(MacroPageUndo, TakesBackEditsInOrderAndOnlyForMacrosStillListed) {
    Page p;
    p.page.Fill({Named(u"a", 1, 3), Named(u"b", 2, 1)});
    p.page.Select(0);
    EXPECT_FALSE(p.page.CanUndo());
    p.page.DeleteAction(0);
    p.page.MoveAction(0, MoveTarget::Bottom);
    EXPECT_EQ(Delays(p.page), (std::vector<uint32_t>{20, 10}));
    p.page.Select(1);
    EXPECT_EQ(p.page.Undo(), 0);  // the macro the edit belongs to becomes current
    EXPECT_EQ(Delays(p.page), (std::vector<uint32_t>{10, 20}));
    EXPECT_EQ(p.page.Undo(), 0);
    EXPECT_EQ(Delays(p.page), (std::vector<uint32_t>{0, 10, 20}));
    EXPECT_FALSE(p.page.CanUndo());
    // A recording is one edit: marked once, then recorded actions add no further marks.
    p.page.MarkUndo();
    p.page.AddAction(-1, 5, kA, 0, true, true);
    p.page.AddAction(3, 5, kA, 1, true, true);
    EXPECT_EQ(p.page.Undo(), 0);
    EXPECT_EQ(p.page.ActionCount(), 3);
    // A deleted macro's identifier is handed out again: its saved lists go with it.
    p.page.Select(1);
    p.page.ClearActions();
    // Deleting "b" drops its saved undo steps, so the new macro that gets id 2 cannot undo them
    // and Undo returns -1.
    p.page.DeleteMacro();
    p.page.AddMacro(u"Macro");
    EXPECT_EQ(p.page.Items()[1].id, 2);
    EXPECT_EQ(p.page.Undo(), -1);
    EXPECT_EQ(p.page.Items()[1].actionCount, 0);
}

// Confirmation is asked only when the current macro is not new and a slot in any section holds its
// id.
TEST(MacroPageDelete, AsksOnlyForAnAppliedMacroBoundToAKey) {
    ProfileContent content;
    KeySlot bound;
    bound.type = ASSIGN_MACRO;
    bound.value = 2;
    WriteSlot(content.Table(), 3, 0x1E, bound);  // any section counts
    Page p;
    p.page.Fill({Named(u"a", 1), Named(u"b", 2)});
    p.page.Select(0);
    EXPECT_FALSE(p.page.DeleteNeedsConfirmation(content.Table()));
    p.page.Select(1);
    EXPECT_TRUE(p.page.DeleteNeedsConfirmation(content.Table()));
    // After deleting the macro at index 1, the one before it becomes current.
    p.page.DeleteMacro();
    EXPECT_EQ(p.page.Current(), 0);
    p.page.AddMacro(u"Macro");  // new, and given the identifier 2 again: nothing is bound to it yet
    EXPECT_FALSE(p.page.DeleteNeedsConfirmation(content.Table()));
    // MarkApplied makes the new macro count as applied, so its binding to id 2 now needs
    // confirmation. It also leaves the page unmodified.
    p.page.MarkApplied();
    EXPECT_TRUE(p.page.DeleteNeedsConfirmation(content.Table()));
    EXPECT_FALSE(p.page.Modified());
}

// Capacity 0 gives Unknown. From 28 up everything fits, 22 to 27 fits only without names, and
// below 22 is too large.
TEST(MacroPageMemory, MeasuresAsTheWriteDoes) {
    std::vector<MacroRecord> macros = {Named(u"abc", 1, 0)};
    // One macro without actions: header 16, offset 2, entry 4, name 6.
    struct Case {
        std::size_t capacity;
        MacroMemoryUse::Fit fit;
    } cases[] = {{0, MacroMemoryUse::Fit::Unknown},
                 {28, MacroMemoryUse::Fit::Fits},
                 {27, MacroMemoryUse::Fit::NamesLeftOut},
                 {22, MacroMemoryUse::Fit::NamesLeftOut},
                 {21, MacroMemoryUse::Fit::TooLarge}};
    for (const Case& c : cases) {
        const MacroMemoryUse use = MeasureMacroMemory(macros, c.capacity);
        EXPECT_EQ(use.withNames, 28u);
        EXPECT_EQ(use.withoutNames, 22u);
        EXPECT_EQ(use.fit, c.fit) << c.capacity;
    }
}

namespace {

struct Row {
    KeyCode key;
    uint16_t direction;
    uint32_t delay;
    bool operator==(const Row&) const = default;
};

std::vector<Row> Rows(const MacroPage& page) {
    std::vector<Row> rows;
    for (int i = 0; i < page.ActionCount(); ++i)
        rows.push_back({page.Action(i)->key, page.Action(i)->direction, page.Action(i)->delay});
    return rows;
}

// An A press followed by its release, with delays 10 and 20.
MacroRecord TwoRows() {
    MacroRecord m = Named(u"a", 1);
    m.actions[0] = MacroAction{10, kA, kDirectionPress};
    m.actions[1] = MacroAction{20, kA, kDirectionRelease};
    m.actionCount = 2;
    return m;
}

}  // namespace

// A key or mouse button is inserted as a press row and a release row, each with kHandPause, after
// the selected row. With no selection, or one past the end, the pair goes at the end. Unlike
// AddAction, the row above keeps its own delay. A delay is inserted as one keyless row, rounded
// down to 10 ms and capped at kMaxActionDelay. Mouse index 1 is the right button; index 3 inserts
// nothing.
TEST(MacroPageInsert, RowsTypedInByHandGoAfterTheSelectedRow) {
    enum class What { Key, Mouse, Delay };
    constexpr KeyCode kRightButton = 0x172, kNone = 0;
    const Row a0{kA, 0, 10}, a1{kA, 1, 20};
    const Row b0{kB, 0, kHandPause}, b1{kB, 1, kHandPause};
    const uint16_t listB = ListPositionOf(kB);
    struct Case {
        const char* name;
        What what;
        int selected;
        int arg;
        int row;  // -1: nothing inserted
        std::vector<Row> rows;
    } cases[] = {
        {"key, nothing selected: at the end", What::Key, -1, listB, 2, {a0, a1, b0, b1}},
        {"key after the first row", What::Key, 0, listB, 1, {a0, b0, b1, a1}},
        {"key, selection past the end", What::Key, 7, listB, 2, {a0, a1, b0, b1}},
        {"no key at that list position", What::Key, 0, kNoListPosition, -1, {a0, a1}},
        {"right button", What::Mouse, 0, 1, 1, {a0, {kRightButton, 0, kHandPause}, {kRightButton, 1, kHandPause}, a1}},
        {"the wheel is no button", What::Mouse, 0, 3, -1, {a0, a1}},
        {"delay rounded down to 10 ms", What::Delay, 0, 1234, 1, {a0, {kNone, 0, 1230}, a1}},
        {"delay cut to the longest", What::Delay, 1, 99999, 2, {a0, a1, {kNone, 0, kMaxActionDelay}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page p;
        p.page.Fill({TwoRows()});
        p.page.Select(0);
        const int row = c.what == What::Key     ? p.page.InsertKey(c.selected, static_cast<uint16_t>(c.arg))
                        : c.what == What::Mouse ? p.page.InsertMouseButton(c.selected, c.arg)
                                                : p.page.InsertDelay(c.selected, static_cast<uint32_t>(c.arg));
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(Rows(p.page), c.rows);
        EXPECT_EQ(p.page.Modified(), c.row >= 0);
        // Each insert is one step back, the pair included.
        EXPECT_EQ(p.page.CanUndo(), c.row >= 0);
        if (c.row >= 0) {
            EXPECT_EQ(p.page.Undo(), 0);
            EXPECT_EQ(Rows(p.page), (std::vector<Row>{a0, a1}));
        }
    }
}

// With one free row, a key or button pair is refused, but a single delay row still fits and brings
// the count to kMacroMaxActions.
TEST(MacroPageInsert, APairNeedsRoomForBothRowsAndNothingWithoutAMacro) {
    Page p;
    MacroRecord m = Named(u"full", 1, static_cast<int>(kMacroMaxActions) - 1);
    p.page.Fill({m});
    EXPECT_EQ(p.page.InsertDelay(-1, 100), -1);  // no current macro
    p.page.Select(0);
    EXPECT_EQ(p.page.InsertKey(-1, ListPositionOf(kB)), -1);
    EXPECT_EQ(p.page.InsertMouseButton(-1, 0), -1);
    EXPECT_EQ(p.page.ActionCount(), static_cast<int>(kMacroMaxActions) - 1);
    EXPECT_EQ(p.page.InsertDelay(-1, 100), static_cast<int>(kMacroMaxActions) - 1);
    EXPECT_EQ(p.page.ActionCount(), static_cast<int>(kMacroMaxActions));
}

// The copy is appended at the end and made current. It is named from the counter plus one, gets
// the lowest free id and is marked new, while repeat and actions are copied. "macro1 old" begins
// with "macro1", so that name is skipped after one pause. With ids 1 and 2 taken, the copy gets 3.
TEST(MacroPageDuplicate, ACopyNamedAsANewMacroWithItsOwnIdentifier) {
    struct Case {
        const char* name;
        std::vector<MacroRecord> macros;
        int current;
        int counterBefore;
        std::optional<int> index;
        std::u16string copyName;
        uint16_t copyId;
        std::size_t pauses;  // names skipped
    } cases[] = {
        {"first copy", {TwoRows(), Named(u"b", 3)}, 0, 0, 2, u"Macro1", 2, 0},
        {"counter goes on from the last new macro", {TwoRows()}, 0, 4, 1, u"Macro5", 2, 0},
        {"taken names are skipped", {TwoRows(), Named(u"macro1 old", 2)}, 0, 0, 2, u"Macro2", 3, 1},
        {"no current macro", {TwoRows()}, -1, 0, std::nullopt, u"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page p;
        p.counter = c.counterBefore;
        p.page.Fill(c.macros);
        p.page.Select(c.current);
        const std::optional<int> index = p.page.DuplicateMacro(u"Macro");
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(p.pauses.size(), c.pauses);
        if (!index) {
            EXPECT_EQ(p.page.Items().size(), c.macros.size());
            continue;
        }
        const MacroRecord& copy = p.page.Items()[static_cast<size_t>(*index)];
        const MacroRecord& original = p.page.Items()[static_cast<size_t>(c.current)];
        EXPECT_EQ(p.page.Current(), *index);
        EXPECT_EQ(copy.Name(), c.copyName);
        EXPECT_EQ(copy.id, c.copyId);
        EXPECT_EQ(copy.isNew, 1);
        EXPECT_EQ(copy.repeat, original.repeat);
        EXPECT_EQ(copy.actionCount, original.actionCount);
        EXPECT_EQ(copy.actions, original.actions);
        EXPECT_TRUE(p.page.Modified());
    }
    // A full list of kMaxMacros macros refuses the duplicate.
    Page full;
    std::vector<MacroRecord> hundred;
    for (uint16_t id = 1; id <= kMaxMacros; ++id) hundred.push_back(Named(u"m", id));
    full.page.Fill(hundred);
    full.page.Select(0);
    EXPECT_EQ(full.page.DuplicateMacro(u"Macro"), std::nullopt);
}

// Undo or Redo with nothing saved returns -1. A redo makes its macro current again, even while
// another macro is shown. A new edit clears the redo steps. Deleting a macro that has no saved
// steps leaves the other macro's steps in place.
TEST(MacroPageRedo, TakesBackUndoesUntilANewEdit) {
    const Row a0{kA, 0, 10};
    const uint16_t listB = ListPositionOf(kB);
    enum class Step { InsertB, Delete0, Undo, Redo, ShowOther, DeleteOther };
    struct Case {
        Step step;
        int result;  // what Undo/Redo return (the macro made current); ignored for edits
        std::size_t rows;  // of macro "a" afterwards
        bool canUndo, canRedo;
    } steps[] = {
        {Step::InsertB, 0, 4, true, false},
        {Step::Delete0, 0, 3, true, false},
        {Step::Undo, 0, 4, true, true},
        {Step::Undo, 0, 2, false, true},
        {Step::Undo, -1, 2, false, true},
        {Step::Redo, 0, 4, true, true},
        {Step::ShowOther, 0, 4, true, true},
        {Step::Redo, 0, 3, true, false},  // macro "a" is shown again for it
        {Step::Redo, -1, 3, true, false},
        {Step::Undo, 0, 4, true, true},
        {Step::Delete0, 0, 3, true, false},  // a new edit: the undone insert cannot come back
        {Step::Undo, 0, 4, true, true},
        {Step::ShowOther, 0, 4, true, true},
        {Step::DeleteOther, 0, 4, true, true},  // the other macro's list had no saved steps
    };
    Page p;
    p.page.Fill({TwoRows(), Named(u"b", 2, 2)});
    p.page.Select(0);
    int n = 0;
    for (const Case& s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << n++);
        switch (s.step) {
            case Step::InsertB: ASSERT_GE(p.page.InsertKey(-1, listB), 0); break;
            case Step::Delete0: ASSERT_TRUE(p.page.DeleteAction(0)); break;
            case Step::Undo: EXPECT_EQ(p.page.Undo(), s.result); break;
            case Step::Redo: EXPECT_EQ(p.page.Redo(), s.result); break;
            case Step::ShowOther: p.page.Select(1); break;
            case Step::DeleteOther: p.page.DeleteMacro(); break;
        }
        EXPECT_EQ(p.page.Items()[0].actionCount, s.rows);
        EXPECT_EQ(p.page.CanUndo(), s.canUndo);
        EXPECT_EQ(p.page.CanRedo(), s.canRedo);
    }
    EXPECT_EQ(Rows(p.page).front(), a0);
}

// Clearing "b" and undoing it leaves one redo step. Deleting "b" discards that step, so the new
// macro that reuses id 2 gets nothing back from Redo.
TEST(MacroPageRedo, ADeletedMacrosUndoneStepsGoWithIt) {
    Page p;
    p.page.Fill({Named(u"a", 1, 2), Named(u"b", 2, 2)});
    p.page.Select(1);
    p.page.ClearActions();
    EXPECT_EQ(p.page.Undo(), 1);
    EXPECT_TRUE(p.page.CanRedo());
    p.page.DeleteMacro();
    p.page.AddMacro(u"Macro");  // identifier 2 again
    EXPECT_EQ(p.page.Redo(), -1);
    EXPECT_EQ(p.page.Items()[1].actionCount, 0);
}
