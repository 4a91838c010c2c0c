/*
 * Holds the macro page's editable list and its selection, plus the parsing and sizing helpers the
 * page uses. Fill loads a list and resets selection, modified state and history. The Add,
 * Duplicate, Rename and Delete calls change the list, and the action calls edit the selected
 * macro's fixed action array. Each action edit first calls MarkUndo, which saves the macro's live
 * actions keyed by its identifier, then calls Touch. Undo and Redo move snapshots between the two
 * stacks by identifier, so the selection may change between an edit and its undo. New names are
 * numbered from a counter shared through MacroNameCounter.
 */
#include "macros/macro_page.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "keys/action_catalogue.h"
#include "macros/macro_list_apply.h"

namespace kv {
namespace {

// Blanks are the ASCII space, tab, carriage return and line feed only.
bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// Leading blanks, an optional sign, then digits; the value saturates at `cap`. Anything after the digits
// is ignored, as the platform's own conversion does.
struct ParsedNumber {
    bool negative = false;
    unsigned long long value = 0;
    // Set once any digit is read, which tells text such as "abc" apart from "0".
    bool digits = false;
};
ParsedNumber ParseDecimal(std::wstring_view text, unsigned long long cap) {
    ParsedNumber p;
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    // Only one sign is taken: "--5" stops at the second sign and yields 0 with negative set.
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) p.negative = text[i++] == L'-';
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        p.digits = true;
        // Saturating each step keeps value from overflowing: with cap 1 << 40, a longer digit
        // string stays at the cap, and both callers treat the cap as too large.
        p.value = std::min(cap, p.value * 10 + static_cast<unsigned>(text[i] - L'0'));
    }
    return p;
}

// Only ASCII capitals are folded; other letters compare exactly.
char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool BeginsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (FoldAscii(text[i]) != FoldAscii(prefix[i])) return false;
    return true;
}

std::u16string NumberedName(std::u16string_view prefix, int n) {
    std::u16string name(prefix);
    // to_string gives only ASCII digits and a possible minus sign, so widening each char is exact.
    for (char c : std::to_string(n)) name += static_cast<char16_t>(c);
    return name;
}

}  // namespace

DelayInput ParseDelayInput(std::wstring_view text) {
    const ParsedNumber p = ParseDecimal(text, 1ull << 40);
    DelayInput in;
    // An unsigned reading of negative input wraps to a huge number: it is over the limit too.
    if ((p.negative && p.value != 0) || p.value > kMaxActionDelay) {
        // A lone "-0" counts as 0 and is accepted. Any other negative or too-large value is
        // flagged and replaced by the limit.
        in.overLimit = true;
        in.delay = kMaxActionDelay;
    } else {
        in.delay = static_cast<uint32_t>(p.value);
    }
    // Rounds down to a multiple of kDelayStep after the clamp, so the limit itself is rounded as
    // well.
    in.delay -= in.delay % kDelayStep;
    return in;
}

int ParseRepeatCount(std::wstring_view text) {
    const ParsedNumber p = ParseDecimal(text, 1ull << 40);
    // A minus sign always gives the minimum, even for "-0". Text without digits reads 0 and is
    // handled like any value below kMinRepeat.
    if (p.negative || p.value < static_cast<unsigned>(kMinRepeat)) return kMinRepeat;
    if (p.value > static_cast<unsigned>(kMaxRepeat)) return kMaxRepeat;
    return static_cast<int>(p.value);
}

MacroPageControls EnabledControls(bool recording, bool haveMacro) {
    MacroPageControls c;
    // While recording, only the record control can be enabled, and only with a macro selected.
    c.addMacro = !recording;
    c.macroList = !recording;
    c.deleteMacro = !recording && haveMacro;
    c.record = haveMacro;
    c.editActions = !recording && haveMacro;
    c.repeat = !recording && haveMacro;
    return c;
}

MacroMemoryUse MeasureMacroMemory(const std::vector<MacroRecord>& macros, std::size_t capacity) {
    const MacroAreaLengths lengths = MeasureMacroArea(macros);
    MacroMemoryUse use;
    use.withNames = lengths.withNames;
    use.withoutNames = lengths.withoutNames;
    use.capacity = capacity;
    // A capacity of 0 means unknown. Otherwise the fit is judged with names first, then without
    // them.
    if (capacity == 0)
        use.fit = MacroMemoryUse::Fit::Unknown;
    else if (capacity >= lengths.withNames)
        use.fit = MacroMemoryUse::Fit::Fits;
    else if (capacity >= lengths.withoutNames)
        use.fit = MacroMemoryUse::Fit::NamesLeftOut;
    else
        use.fit = MacroMemoryUse::Fit::TooLarge;
    return use;
}

int& MacroNameCounter() {
    // One counter for the program's lifetime, handed to each MacroPage by reference so numbering
    // carries across pages.
    static int counter = 0;
    return counter;
}

MacroPage::MacroPage(int& nameCounter, std::function<void(unsigned ms)> pause)
    : nameCounter_(nameCounter), pause_(std::move(pause)) {
    // Without a supplied pause the page really sleeps; a caller can pass one that does not block.
    if (!pause_) pause_ = [](unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

void MacroPage::Fill(std::vector<MacroRecord> macros) {
    items_ = std::move(macros);
    // The list is cut to kMaxMacros, every macro loses its new flag, and action counts are capped
    // so later indexing stays inside actions.
    if (items_.size() > kMaxMacros) items_.resize(kMaxMacros);
    for (MacroRecord& m : items_) {
        m.isNew = 0;
        m.actionCount = static_cast<uint16_t>(std::min<std::size_t>(m.actionCount, kMacroMaxActions));
    }
    // No macro is selected after a fill, and history from the previous list is dropped.
    current_ = -1;
    modified_ = false;
    undo_.clear();
    redo_.clear();
}

const MacroRecord* MacroPage::CurrentMacro() const {
    return current_ >= 0 && current_ < static_cast<int>(items_.size()) ? &items_[static_cast<size_t>(current_)]
                                                                        : nullptr;
}

// Drops const from CurrentMacro's pointer, which is valid because items_ is not const in this
// non-const member.
MacroRecord* MacroPage::Cur() { return const_cast<MacroRecord*>(CurrentMacro()); }

int MacroPage::IndexOfId(uint32_t id) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].id == id) return static_cast<int>(i);
    return -1;
}

bool MacroPage::Select(int index) {
    // -1 is a valid choice meaning no selection.
    if (index < -1 || index >= static_cast<int>(items_.size())) return false;
    current_ = index;
    return true;
}

std::u16string MacroPage::NextNewName(std::u16string_view prefix) {
    // An empty list restarts numbering from 1.
    if (items_.empty()) nameCounter_ = 0;
    ++nameCounter_;
    std::u16string name = NumberedName(prefix, nameCounter_);
    for (;;) {
        // A candidate is taken when any existing name begins with it, ignoring ASCII case. With
        // prefix "Macro" and a macro named "macro10", "Macro1" is skipped and "Macro2" is tried
        // after a pause.
        const bool taken = std::any_of(items_.begin(), items_.end(), [&](const MacroRecord& m) {
            return BeginsWithIgnoringCase(m.Name(), name);
        });
        if (!taken) break;
        // The pause runs once per skipped name.
        pause_(kNameSkipPauseMs);
        ++nameCounter_;
        name = NumberedName(prefix, nameCounter_);
    }
    return name;
}

std::optional<int> MacroPage::AddMacro(std::u16string_view prefix) {
    // Returns nullopt when the list is full. Otherwise the new macro gets the lowest free
    // identifier and is selected, and its index is returned.
    if (items_.size() >= kMaxMacros) return std::nullopt;
    items_.push_back(NewMacro(NextNewName(prefix), LowestFreeMacroId(items_)));
    current_ = static_cast<int>(items_.size()) - 1;
    Touch();
    return current_;
}

std::optional<int> MacroPage::DuplicateMacro(std::u16string_view prefix) {
    if (!CurrentMacro() || items_.size() >= kMaxMacros) return std::nullopt;
    MacroRecord copy = items_[static_cast<size_t>(current_)];
    const MacroRecord fresh = NewMacro(NextNewName(prefix), LowestFreeMacroId(items_));
    // The copy keeps the actions and every other field, but takes the fresh name, identifier and
    // new flag.
    copy.name = fresh.name;
    copy.id = fresh.id;
    copy.isNew = fresh.isNew;
    items_.push_back(copy);
    current_ = static_cast<int>(items_.size()) - 1;
    Touch();
    return current_;
}

bool MacroPage::Rename(std::u16string_view text) {
    // With a macro selected the rename happens and false is returned. True comes back only when an
    // empty list with no selection gets its first macro from non-empty text.
    if (MacroRecord* m = Cur()) {
        m->SetName(text);
        Touch();
        return false;
    }
    if (!items_.empty() || text.empty()) return false;
    items_.push_back(NewMacro(text, LowestFreeMacroId(items_)));
    current_ = 0;
    Touch();
    return true;
}

bool MacroPage::DeleteNeedsConfirmation(ConstAssignmentTable table) const {
    const MacroRecord* m = CurrentMacro();
    // A macro flagged new never needs confirmation. For any other macro, confirmation is needed
    // when a slot in any section has type ASSIGN_MACRO with its identifier.
    if (!m || m->isNew != 0) return false;
    for (std::size_t section = 0; section < kSectionCount; ++section)
        for (std::size_t k = 0; k < kSlotsPerSection; ++k) {
            const KeySlot slot = ReadSlot(table, section, k);
            if (slot.type == ASSIGN_MACRO && slot.value == m->id) return true;
        }
    return false;
}

void MacroPage::DeleteMacro() {
    if (!CurrentMacro()) return;
    const uint16_t id = items_[static_cast<size_t>(current_)].id;
    // Its identifier may be handed out again: its saved action lists must not reach another macro.
    for (std::vector<UndoEntry>* saved : {&undo_, &redo_})
        saved->erase(std::remove_if(saved->begin(), saved->end(), [id](const UndoEntry& e) { return e.id == id; }),
                     saved->end());
    // Selection moves to the previous row. Deleting row 2 selects row 1, deleting row 0 of several
    // selects the new row 0, and deleting the only macro leaves none.
    items_.erase(items_.begin() + current_);
    current_ = items_.empty() ? -1 : std::max(0, current_ - 1);
    Touch();
}

int MacroPage::ActionCount() const {
    const MacroRecord* m = CurrentMacro();
    return m ? m->actionCount : 0;
}

const MacroAction* MacroPage::Action(int row) const {
    const MacroRecord* m = CurrentMacro();
    if (!m || row < 0 || row >= m->actionCount) return nullptr;
    return &m->actions[static_cast<size_t>(row)];
}

int MacroPage::AddAction(int selectedRow, uint32_t delay, KeyCode key, uint16_t direction, bool recorded,
                         bool recordDelays) {
    MacroRecord* m = Cur();
    if (!m || m->actionCount >= kMacroMaxActions) return -1;
    if (!recorded) MarkUndo();  // a recording saved the list once when it started
    // Any direction above 1 is treated as a press.
    if (direction > 1) direction = kDirectionPress;
    if (recorded && !recordDelays) delay = kUnrecordedDelay;
    // The keyboard keeps 12 bits of 10 ms: a longer pause would play wrapped round (41 s as 40 ms).
    delay = std::min(delay, kMaxActionDelay);
    const int count = m->actionCount;
    // The new row goes after the selected one, or at the end when no valid row is selected.
    const int position = (selectedRow >= 0 && selectedRow < count) ? selectedRow + 1 : count;
    MacroAction added{0, key, direction};
    // Take rows A (100) and B (200) with row 0 selected and a new pause of 50: A becomes 50, the
    // new row takes 100 and B follows unchanged. In an empty list the new row's pause is 0 and
    // delay goes unused.
    if (position > 0) {
        // Every row holds the pause after it: the row above takes the new pause, the new row the old one.
        MacroAction& above = m->actions[static_cast<size_t>(position - 1)];
        added.delay = above.delay;
        above.delay = delay;
    }
    // There is room for the shift because count is below kMacroMaxActions.
    std::copy_backward(m->actions.begin() + position, m->actions.begin() + count, m->actions.begin() + count + 1);
    m->actions[static_cast<size_t>(position)] = added;
    ++m->actionCount;
    Touch();
    return position;
}

int MacroPage::InsertRows(int selectedRow, const MacroAction* rows, int count) {
    MacroRecord* m = Cur();
    // The whole insert is refused when it would overflow the array, so nothing is partly inserted.
    if (!m || m->actionCount + count > static_cast<int>(kMacroMaxActions)) return -1;
    MarkUndo();
    const int total = m->actionCount;
    const int position = (selectedRow >= 0 && selectedRow < total) ? selectedRow + 1 : total;
    auto first = m->actions.begin();
    // Rows from position onward move down by count before the new rows are copied in.
    std::copy_backward(first + position, first + total, first + total + count);
    std::copy(rows, rows + count, first + position);
    m->actionCount = static_cast<uint16_t>(total + count);
    Touch();
    return position;
}

int MacroPage::InsertKey(int selectedRow, uint16_t listPosition) {
    const KeyCode key = KeyCodeAtListPosition(listPosition);
    if (key == kNoKey) return -1;
    // A key is inserted as a press then a release, each with kHandPause.
    const MacroAction pair[] = {{kHandPause, key, kDirectionPress}, {kHandPause, key, kDirectionRelease}};
    return InsertRows(selectedRow, pair, 2);
}

int MacroPage::InsertMouseButton(int selectedRow, int mouseEntry) {
    // mouseEntry must index one of the kInsertableMouseButtons entries.
    if (mouseEntry < 0 || mouseEntry >= kInsertableMouseButtons) return -1;
    const KeyCode button = MouseKeyCode(mouseEntry);
    const MacroAction pair[] = {{kHandPause, button, kDirectionPress}, {kHandPause, button, kDirectionRelease}};
    return InsertRows(selectedRow, pair, 2);
}

int MacroPage::InsertDelay(int selectedRow, uint32_t delay) {
    const uint32_t bounded = std::min(delay, kMaxActionDelay);
    // A pause is a row with kNoKey; its delay is clamped, then rounded down to a multiple of
    // kDelayStep.
    const MacroAction pause{bounded - bounded % kDelayStep, kNoKey, kDirectionPress};
    return InsertRows(selectedRow, &pause, 1);
}

bool MacroPage::DeleteAction(int row) {
    MacroRecord* m = Cur();
    if (!m || row < 0 || row >= m->actionCount) return false;
    MarkUndo();
    // Later rows shift up one, and the freed last row is reset so the slot past actionCount is
    // empty.
    std::copy(m->actions.begin() + row + 1, m->actions.begin() + m->actionCount, m->actions.begin() + row);
    --m->actionCount;
    m->actions[m->actionCount] = MacroAction{};
    Touch();
    return true;
}

bool MacroPage::ClearActions() {
    MacroRecord* m = Cur();
    if (!m || m->actionCount == 0) return false;
    MarkUndo();
    std::fill(m->actions.begin(), m->actions.begin() + m->actionCount, MacroAction{});
    m->actionCount = 0;
    Touch();
    return true;
}

int MacroPage::MoveAction(int row, MoveTarget target) {
    MacroRecord* m = Cur();
    if (!m || row < 0 || row >= m->actionCount) return -1;
    const int last = m->actionCount - 1;
    int to = row;
    switch (target) {
        case MoveTarget::Top: to = 0; break;
        case MoveTarget::Up: to = std::max(0, row - 1); break;
        case MoveTarget::Down: to = std::min(last, row + 1); break;
        case MoveTarget::Bottom: to = last; break;
    }
    // Moving to the same place, such as Up on row 0, records no undo and returns -1.
    if (to == row) return -1;
    MarkUndo();
    auto first = m->actions.begin();
    // rotate moves the row and shifts the rows between it and the target by one: moving row 3 to
    // Top gives order 3, 0, 1, 2. Each delay travels with its row.
    if (to < row)
        std::rotate(first + to, first + row, first + row + 1);
    else
        std::rotate(first + row, first + row + 1, first + to + 1);
    Touch();
    return to;
}

bool MacroPage::SetActionDelay(int row, uint32_t delay) {
    MacroRecord* m = Cur();
    if (!m || row < 0 || row >= m->actionCount) return false;
    MarkUndo();
    // The delay is only clamped here, not rounded to kDelayStep.
    m->actions[static_cast<size_t>(row)].delay = std::min(delay, kMaxActionDelay);
    Touch();
    return true;
}

bool MacroPage::SetActionKey(int row, uint16_t listPosition) {
    MacroRecord* m = Cur();
    const KeyCode key = KeyCodeAtListPosition(listPosition);
    // The key is looked up before the row check, and an unknown list position refuses the edit.
    if (!m || row < 0 || row >= m->actionCount || key == kNoKey) return false;
    MarkUndo();
    m->actions[static_cast<size_t>(row)].key = key;
    Touch();
    return true;
}

bool MacroPage::SetActionDirection(int row, uint16_t direction) {
    MacroRecord* m = Cur();
    // Directions other than 0 and 1 are refused, unlike AddAction, which turns them into a press.
    if (!m || row < 0 || row >= m->actionCount || direction > 1) return false;
    MarkUndo();
    m->actions[static_cast<size_t>(row)].direction = direction;
    Touch();
    return true;
}

int MacroPage::SetRepeat(std::wstring_view text) {
    const int repeat = ParseRepeatCount(text);
    if (MacroRecord* m = Cur()) {
        // Touch runs only for a real change, though the value is assigned either way. Without a
        // macro, the parsed count is still returned.
        if (m->repeat != repeat) Touch();
        m->repeat = static_cast<uint8_t>(repeat);
    }
    return repeat;
}

void MacroPage::MarkApplied() {
    // Clears every new flag, so a later delete of any of these macros checks the key slots.
    for (MacroRecord& m : items_) m.isNew = 0;
    modified_ = false;
}

MacroPage::UndoEntry MacroPage::Snapshot(const MacroRecord& m) const {
    // Only the live actions are saved, keyed by identifier rather than position.
    return {m.id, std::vector<MacroAction>(m.actions.begin(), m.actions.begin() + m.actionCount)};
}

void MacroPage::MarkUndo() {
    const MacroRecord* m = CurrentMacro();
    if (!m) return;
    // At kUndoDepth the oldest entry is dropped first.
    if (undo_.size() >= kUndoDepth) undo_.erase(undo_.begin());
    undo_.push_back(Snapshot(*m));
    redo_.clear();  // a new edit branches off: what was undone cannot come back on top of it
}

int MacroPage::Undo() { return Restore(undo_, redo_); }

int MacroPage::Redo() { return Restore(redo_, undo_); }

int MacroPage::Restore(std::vector<UndoEntry>& from, std::vector<UndoEntry>& to) {
    while (!from.empty()) {
        UndoEntry entry = std::move(from.back());
        from.pop_back();
        const int index = IndexOfId(entry.id);
        // Entries for macros no longer in the list are discarded, and the next one is tried.
        if (index < 0) continue;
        MacroRecord& m = items_[static_cast<size_t>(index)];
        if (to.size() >= kUndoDepth) to.erase(to.begin());
        to.push_back(Snapshot(m));
        // The whole array is cleared before copying, so rows past the restored count are empty.
        std::fill(m.actions.begin(), m.actions.end(), MacroAction{});
        std::copy(entry.actions.begin(), entry.actions.end(), m.actions.begin());
        m.actionCount = static_cast<uint16_t>(entry.actions.size());
        // The restored macro becomes the selection and its index is returned; -1 comes back when
        // the stack runs out.
        current_ = index;
        Touch();
        return index;
    }
    return -1;
}

}  // namespace kv
