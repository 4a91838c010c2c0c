/*
 * The Windows view of the macro page: it creates and places the page's child controls in the host
 * dialog, fills them from a MacroPage, and turns commands, list-view notifications and recorder
 * callbacks into MacroPage calls. Fill copies the macros into page_ and the names combo,
 * SelectMacro makes one current and loads its rows, and each edit goes through page_ before
 * LoadRows or RedrawRow and Changed update the list, buttons, memory gauge and the host's modified
 * state. The action list pulls its texts and edits from this view through CellText, BeginCellEdit
 * and EndCellEdit. quiet_ is set around changes made by the program to the names combo and repeat
 * field, so OnCommand does not take their notices for typing.
 */
#include "macros/macro_page_view_win.h"

#include <algorithm>

#include "keys/action_catalogue.h"
#include "keys/key_name.h"
#include "skin/language_text_source.h"
#include "core/wide_text.h"
#include "skin/number_format.h"
#include "skin/placement_win.h"
#include "widgets/skin_menu_win.h"

namespace kv {
namespace {

// The layout file's section that holds the place of every control and button of this page.
constexpr wchar_t kSection[] = L"BUTTONINFO";
// Arrows of the direction column and of its two-entry choice list; the release arrow is indented
// two spaces.
constexpr wchar_t kPressText[] = L"\u2193";
constexpr wchar_t kReleaseText[] = L"  \u2191";
constexpr int kKeyPickerEntries = 106;  // list positions 0x00-0x69
// With 106 entries ChooseFromMenu starts new columns at entries 27, 54 and 81, giving columns of
// 27, 27, 27 and 25.
constexpr int kKeysPerMenuColumn = 27;  // the key menu in four columns that fit a 768-pixel screen
constexpr wchar_t kMenuMark[] = L" \u25BC";  // a mark the Chinese faces hold too
// The most characters the delay cell editor takes; ParseDelayInput still bounds the number read.
constexpr int kDelayCellChars = 12;
// The gauge's text colour when the macros do not fit even without names.
constexpr widgets::Colour kOverColour = widgets::Rgb(0xe0, 0x48, 0x3c);

// The dialog's texts, which it keeps for its language: the action list asks for a key's name on every
// paint of every row, and reading the language file for each is what made the list slow to paint.
class HostTexts final : public TextSource {
public:
    // Holds a reference only: the host must outlive every HostTexts made from it.
    explicit HostTexts(const MacroPageHost& host) : host_(host) {}
    // The host takes a null-terminated string, so the view is copied into a std::string first.
    std::wstring Text(std::string_view key) const override { return host_.Text(std::string(key).c_str()); }

private:
    const MacroPageHost& host_;
};

// G keys are named by number: the slot modulo the G-button count, counted from 1. Other keys go
// through KeyName into a zero-filled buffer, and the name is read up to its first null.
std::wstring NameOfKey(KeyCode code, const MacroPageHost& host) {
    if (IsGKeyCode(code)) return L"G" + std::to_wstring(GSlotOfCode(code) % kGButtonCount + 1);
    wchar_t buffer[kKeyNameCapacity] = {};
    KeyName(code, buffer, kKeyNameCapacity, HostTexts(host));
    return buffer;
}

// The buffer holds one more character for the terminator, which resize then drops.
std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace

// page_ draws on the process-wide name counter, so new macro names keep counting across openings
// of the dialog; the recorder reads its time from the host.
CMacroPageView::CMacroPageView(MacroPageHost& host)
    : host_(host), page_(MacroNameCounter()), recorder_([this] { return host_.Now(); }) {}

// The recorder was given this view to call back in StartRecording, so it is told to abandon any
// recording before the view goes.
CMacroPageView::~CMacroPageView() { recorder_.Abandon(); }

// Controls are made with placeholder rectangles and hidden; PlaceControl moves them to the
// layout's places below, and Show makes them visible when the page is shown.
void CMacroPageView::Create() {
    HWND dialog = host_.DialogWindow();
    const CIniFile& layout = host_.DialogLayout();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    auto button = [&](CPngButton& b, int id, DWORD style = 0) {
        (void)b.Create(dialog, id, L"", RECT{0, 0, 1, 1}, WS_CHILD | WS_TABSTOP | style);
    };
    (void)names_.Create(dialog, IDC_MACRO_LIST, true, RECT{0, 0, 10, 200});
    ShowWindow(names_.GetSafeHwnd(), SW_HIDE);
    names_.SetTextLimit(static_cast<int>(kMacroNameMaxChars));
    button(add_, IDC_MACRO_ADD);
    button(delete_, IDC_MACRO_DELETE);
    (void)actions_.Create(dialog, IDC_ACTION_LIST);
    ShowWindow(actions_.GetSafeHwnd(), SW_HIDE);
    // The action list asks this view for each cell's text and for every cell edit.
    actions_.SetSource(this);
    button(record_, IDC_RECORD);
    button(top_, IDC_ACTION_TOP);
    button(up_, IDC_ACTION_UP);
    button(down_, IDC_ACTION_DOWN);
    button(bottom_, IDC_ACTION_BOTTOM);
    button(deleteAction_, IDC_ACTION_DELETE);
    button(clearActions_, IDC_ACTION_CLEAR);
    button(duplicate_, IDC_MACRO_DUPLICATE);
    button(insert_, IDC_ACTION_INSERT);
    button(undo_, IDC_ACTION_UNDO);
    button(redo_, IDC_ACTION_REDO);
    (void)repeat_.Create(dialog, IDC_REPEAT);
    ShowWindow(repeat_.GetSafeHwnd(), SW_HIDE);
    // Four characters hold any count up to 255 and a little over; ParseRepeatCount brings e.g.
    // 9999 down to 255.
    SendMessageW(repeat_.GetSafeHwnd(), EM_SETLIMITTEXT, 4, 0);
    (void)delays_.Create(dialog, IDC_RECORD_DELAYS, widgets::CSkinCheck::Kind::Check);
    ShowWindow(delays_.GetSafeHwnd(), SW_HIDE);
    for (auto [label, id] : {std::pair{&delaysLabel_, IDC_RECORD_DELAYS_LABEL}, {&repeatLabel_, IDC_REPEAT_LABEL},
                             {&nameLabel_, IDC_MACRO_NAME_LABEL}, {&memory_, IDC_MACRO_MEMORY}}) {
        (void)label->Create(dialog, id);
        ShowWindow(label->GetSafeHwnd(), SW_HIDE);
    }
    (void)instance;
    delaysLabel_.SetBuddy(delays_.GetSafeHwnd());
    delaysLabel_.SetAlign(widgets::CSkinLabel::Align::LeftSingle);
    repeatLabel_.SetAlign(widgets::CSkinLabel::Align::LeftSingle);
    nameLabel_.SetAlign(widgets::CSkinLabel::Align::LeftSingle);
    repeatLabel_.SetColour(widgets::kSkinPalette.dimText);
    nameLabel_.SetColour(widgets::kSkinPalette.dimText);
    memory_.SetFont(widgets::kWidgetFontFace, 8);
    memory_.SetColour(widgets::kSkinPalette.dimText);

    skin::PlaceControl(names_.GetSafeHwnd(), layout, kSection, L"FUNC_MACRO_LIST");
    skin::PlaceControl(actions_.GetSafeHwnd(), layout, kSection, L"FUNC_MACRO_LIST2");
    skin::PlaceControl(repeat_.GetSafeHwnd(), layout, kSection, L"FUNC_MACRO_CYCLES");
    skin::PlaceControl(delays_.GetSafeHwnd(), layout, kSection, L"FUNC_MACRO_RECORD_DELAY");
    skin::PlaceControl(delaysLabel_.GetSafeHwnd(), layout, kSection, L"FUNC_MACRO_RECORD_DELAY2");
    skin::PlaceControl(repeatLabel_.GetSafeHwnd(), layout, kSection, L"FUNC_MACRO_CYCLES_PROMPT");
    skin::PlaceControl(nameLabel_.GetSafeHwnd(), layout, kSection, L"MARCO_NAME_SETTING");
    skin::PlaceControl(memory_.GetSafeHwnd(), layout, kSection, L"FUNC_MACRO_MEMORY");
    // Key, direction and delay columns, widths in pixels; their titles come from ApplyTexts in the
    // current language.
    actions_.SetColumns({{L"", 168}, {L"", 72}, {L"", 110}});

    const CaptionColours captions{widgets::kSkinPalette.text, widgets::Rgb(0xff, 0x82, 0x00),
                                  widgets::Rgb(0xff, 0x9b, 0x04), widgets::kSkinPalette.faintText,
                                  widgets::Rgb(0xff, 0xb3, 0x66)};
    // Only these buttons draw captions; add, delete and duplicate get tool tips instead in
    // ApplyTexts.
    for (CPngButton* b : {&record_, &top_, &up_, &down_, &bottom_, &deleteAction_, &clearActions_, &insert_, &undo_, &redo_})
        b->SetCaptionStyle(true, 9, widgets::kWidgetFontFace, captions, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The record button's caption starts 24 pixels in.
    record_.SetCaptionMargins(24, 0, 0, 0);  // clear of the red dot
}

// Places each button with its looks from the layout under the given key, then sets the enabled
// states again on the placed buttons.
void CMacroPageView::SetButtonLooks(const SkinLooks& looks) {
    const CIniFile& layout = host_.DialogLayout();
    const std::pair<CPngButton*, const wchar_t*> buttons[] = {
        {&add_, L"FUNC_MACRO_ADD"},           {&delete_, L"FUNC_MACRO_DELETE"},
        {&record_, L"FUNC_MACRO_RECORD"},     {&top_, L"FUNC_MACRO_UP_TOP"},
        {&up_, L"FUNC_MACRO_UP"},             {&down_, L"FUNC_MACRO_DOWN"},
        {&bottom_, L"FUNC_MACRO_DOWN_BOTTOM"}, {&deleteAction_, L"FUNC_MACRO_DELETE2"},
        {&clearActions_, L"FUNC_MACRO_CLEAR"},    {&duplicate_, L"FUNC_MACRO_DUPLICATE"},
        {&insert_, L"FUNC_MACRO_INSERT"},         {&undo_, L"FUNC_MACRO_UNDO"},
        {&redo_, L"FUNC_MACRO_REDO"},
    };
    for (auto [b, key] : buttons) skin::PlaceButton(*b, layout, kSection, key, looks);
    UpdateButtons();
}

void CMacroPageView::Show(bool show) {
    for (HWND h : {names_.GetSafeHwnd(), actions_.GetSafeHwnd(), repeat_.GetSafeHwnd(), delays_.GetSafeHwnd(),
                   delaysLabel_.GetSafeHwnd(), repeatLabel_.GetSafeHwnd(), nameLabel_.GetSafeHwnd(),
                   memory_.GetSafeHwnd(), add_.GetSafeHwnd(), delete_.GetSafeHwnd(), record_.GetSafeHwnd(),
                   top_.GetSafeHwnd(), up_.GetSafeHwnd(), down_.GetSafeHwnd(), bottom_.GetSafeHwnd(),
                   deleteAction_.GetSafeHwnd(), clearActions_.GetSafeHwnd(), duplicate_.GetSafeHwnd(),
                   insert_.GetSafeHwnd(), undo_.GetSafeHwnd(), redo_.GetSafeHwnd()})
        widgets::ShowIfChanged(h, show);
    // On hiding, a cell being edited is put into its macro and the name drop list is closed, so
    // neither stays open over another page.
    if (!show) {
        actions_.EndEdit(true);
        names_.ShowList(false);
    }
}

// Sets every caption in the current language. The record caption follows the recording state, and
// the insert button gets a down mark since it opens a menu.
void CMacroPageView::ApplyTexts() {
    widgets::SetTextIfChanged(record_.GetSafeHwnd(),
                              host_.Text(IsRecording() ? "MACRO_ACTION_STOP_RECORD" : "MACRO_ACTION_RECORD"));
    widgets::SetTextIfChanged(top_.GetSafeHwnd(), host_.Text("A_TOP"));
    widgets::SetTextIfChanged(up_.GetSafeHwnd(), host_.Text("A_UP"));
    widgets::SetTextIfChanged(down_.GetSafeHwnd(), host_.Text("A_DOWN"));
    widgets::SetTextIfChanged(bottom_.GetSafeHwnd(), host_.Text("A_BOTTOM"));
    widgets::SetTextIfChanged(clearActions_.GetSafeHwnd(), host_.Text("A_CLEAR"));
    widgets::SetTextIfChanged(deleteAction_.GetSafeHwnd(), host_.Text("A_DELETE"));
    widgets::SetTextIfChanged(insert_.GetSafeHwnd(), host_.Text("MACRO_INSERT") + kMenuMark);
    widgets::SetTextIfChanged(undo_.GetSafeHwnd(), host_.Text("MACRO_UNDO"));
    widgets::SetTextIfChanged(redo_.GetSafeHwnd(), host_.Text("MACRO_REDO"));
    widgets::SetTextIfChanged(repeatLabel_.GetSafeHwnd(), host_.Text("MACRO_CYCLES"));
    widgets::SetTextIfChanged(delaysLabel_.GetSafeHwnd(), host_.Text("RECORD_DELAY"));
    widgets::SetTextIfChanged(nameLabel_.GetSafeHwnd(), host_.Text("MACRO_NAME_SETTING"));
    const std::wstring addTip = host_.Text("COMPOSITE_PROMPT_ADD_MACRO");
    if (addTip != addTip_) {  // tool tips change only with the language
        addTip_ = addTip;
        add_.SetTooltip(addTip.c_str(), true);
        delete_.SetTooltip(host_.Text("COMPOSITE_PROMPT_DELETE_MACRO").c_str(), true);
        duplicate_.SetTooltip(host_.Text("COMPOSITE_PROMPT_DUPLICATE_MACRO").c_str(), true);
    }
    actions_.SetColumnTitle(0, host_.Text("MACRO_KEYS_TISHI"));
    actions_.SetColumnTitle(1, host_.Text("MACRO_ACTION_TISHI"));
    actions_.SetColumnTitle(2, host_.Text("MACRO_DELAY_MS"));
    InvalidateRect(actions_.GetSafeHwnd(), nullptr, FALSE);  // key names are language texts too
    // The memory text is a language text too.
    RefreshGauge();
}

// Text widgets take the new face; the buttons keep the face set in Create and are only redrawn.
void CMacroPageView::SetFace(const std::wstring& face) {
    for (widgets::CWidget* w : std::initializer_list<widgets::CWidget*>{&names_, &actions_, &repeat_, &delaysLabel_,
                                                                         &repeatLabel_, &nameLabel_, &memory_})
        w->SetFace(face);
    for (CPngButton* b : {&record_, &top_, &up_, &down_, &bottom_, &deleteAction_, &clearActions_, &insert_, &undo_, &redo_})
        b->Redraw();
}

// Recording stops before the list is replaced, so no recorded action lands in a macro being thrown
// away. The repeat field goes back to 1 and the list shows no rows, since Fill leaves no macro
// current.
void CMacroPageView::Fill(std::vector<MacroRecord> macros, bool recordDelays) {
    recorder_.Stop();
    page_.Fill(std::move(macros));
    recordDelays_ = recordDelays;
    delays_.SetChecked(recordDelays);
    // The combo's notices while it is refilled are not user choices.
    quiet_ = true;
    // The list keeps its names while the dialog is closed and is filled again only when they changed:
    // each entry added or read is a round through the list's window procedure, about 0.1 ms under Wine.
    const std::vector<MacroRecord>& items = page_.Items();
    std::vector<std::wstring> wanted;
    wanted.reserve(items.size());
    for (const MacroRecord& m : items) wanted.push_back(WideFromUtf16(m.Name()));
    if (wanted == listedNames_) {
        names_.Select(-1);
        names_.SetText(L"");
    } else {
        HWND list = names_.GetSafeHwnd();
        // Redraw stays off while the list is rebuilt, so it is painted once at the end.
        SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        names_.Clear();
        // Reserves room for the items and 32 bytes of text each: 100 macros reserve 3200 bytes.
        SendMessageW(list, CB_INITSTORAGE, items.size(), items.size() * 32);
        for (const std::wstring& name : wanted) names_.AddItem(name);
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        listedNames_ = std::move(wanted);
    }
    widgets::SetTextIfChanged(repeat_.GetSafeHwnd(), L"1");
    quiet_ = false;
    actions_.SetRowCount(0);
    UpdateButtons();
    RefreshGauge();
}

// Stops recording, drops any cell being edited, and empties the page; listedNames_ stays, so the
// next Fill can keep the combo's names when they are the same.
void CMacroPageView::Release() {
    recorder_.Stop();
    actions_.EndEdit(false);
    actions_.SetRowCount(0);
    page_.Fill({});
}

void CMacroPageView::SelectMacro(int index) {
    // A cell being edited belongs to the macro shown: its text goes there before another is.
    actions_.EndEdit(true);
    // Out of range selects nothing and changes nothing; -1 leaves no macro current.
    if (!page_.Select(index)) return;
    names_.Select(index);
    quiet_ = true;
    const MacroRecord* m = page_.CurrentMacro();
    // With no current macro the field shows 1.
    widgets::SetTextIfChanged(repeat_.GetSafeHwnd(), std::to_wstring(m ? m->repeat : 1));
    quiet_ = false;
    LoadRows(-1);
    UpdateButtons();
}

// Sets the row count from the current macro and selects selectRow (-1: none). The whole list is
// repainted, since rows can change while their count stays the same, as after a move.
void CMacroPageView::LoadRows(int selectRow) {
    actions_.SetRowCount(page_.ActionCount());
    actions_.SelectRow(selectRow, true);
    InvalidateRect(actions_.GetSafeHwnd(), nullptr, FALSE);
}

// Enables the controls that EnabledControls allows for the recording state and whether a macro is
// current.
void CMacroPageView::UpdateButtons() {
    const MacroPageControls enabled = EnabledControls(IsRecording(), page_.CurrentMacro() != nullptr);
    widgets::EnableIfChanged(add_.GetSafeHwnd(), enabled.addMacro);
    widgets::EnableIfChanged(delete_.GetSafeHwnd(), enabled.deleteMacro);
    widgets::EnableIfChanged(duplicate_.GetSafeHwnd(), enabled.deleteMacro);  // both need a macro, not recording
    widgets::EnableIfChanged(names_.GetSafeHwnd(), enabled.macroList);
    widgets::EnableIfChanged(record_.GetSafeHwnd(), enabled.record);
    for (CPngButton* b : {&deleteAction_, &clearActions_, &top_, &up_, &down_, &bottom_, &insert_})
        widgets::EnableIfChanged(b->GetSafeHwnd(), enabled.editActions);
    // Undo may bring back another macro's list: it needs no current macro, only no recording.
    widgets::EnableIfChanged(undo_.GetSafeHwnd(), !IsRecording() && page_.CanUndo());
    widgets::EnableIfChanged(redo_.GetSafeHwnd(), !IsRecording() && page_.CanRedo());
    widgets::EnableIfChanged(repeat_.GetSafeHwnd(), enabled.repeat);
}

// Every edit marks the host modified, measures memory again (sizes change with the actions) and
// updates the buttons.
void CMacroPageView::Changed() {
    host_.PageModified();
    RefreshGauge();
    UpdateButtons();  // undo and redo follow every edit
}

// Red when the macros are too large, accent colour when only leaving names out makes them fit, dim
// otherwise.
void CMacroPageView::RefreshGauge() {
    const MacroMemoryUse use = MeasureMacroMemory(page_.Items(), host_.MacroCapacity());
    memory_.SetColour(use.fit == MacroMemoryUse::Fit::TooLarge      ? kOverColour
                      : use.fit == MacroMemoryUse::Fit::NamesLeftOut ? widgets::kSkinPalette.accent
                                                                     : widgets::kSkinPalette.dimText);
    widgets::SetTextIfChanged(memory_.GetSafeHwnd(), MemoryText(use));
}

std::wstring CMacroPageView::MemoryText() const {
    return MemoryText(MeasureMacroMemory(page_.Items(), host_.MacroCapacity()));
}

// Fits shows bytes with names of the capacity; NamesLeftOut shows bytes without names; TooLarge
// shows the excess without names, e.g. 5000 bytes against 4096 of capacity shows 904.
std::wstring CMacroPageView::MemoryText(const MacroMemoryUse& use) const {
    const auto n = [](std::size_t v) { return static_cast<long long>(v); };
    switch (use.fit) {
        case MacroMemoryUse::Fit::Unknown:
            return FormatNumbers(host_.Text(kMemoryUnknownKey), {n(use.withNames)});
        case MacroMemoryUse::Fit::Fits:
            return FormatNumbers(host_.Text(kMemoryUseKey), {n(use.withNames), n(use.capacity)});
        case MacroMemoryUse::Fit::NamesLeftOut:
            return FormatNumbers(host_.Text(kMemoryNoNamesKey), {n(use.withoutNames), n(use.capacity)});
        case MacroMemoryUse::Fit::TooLarge:
            return FormatNumbers(host_.Text(kMemoryOverKey), {n(use.withoutNames - use.capacity)});
    }
    // Reached only by a value outside the four listed.
    return L"";
}

// Returns true for commands this page handles. The names combo, repeat field and record-delays box
// are handled for any notice code; the rest only for clicks.
bool CMacroPageView::OnCommand(int id, int code) {
    switch (id) {
        case IDC_MACRO_LIST:
            // Notices caused by the program's own changes to the combo are ignored.
            if (quiet_) return true;
            if (code == CBN_SELCHANGE) {
                const int index = names_.Selected();
                // Choosing the macro already current does nothing, so its rows and selection stay.
                if (index >= 0 && index != page_.Current()) SelectMacro(index);
            } else if (code == CBN_EDITCHANGE) {
                RenameFromField();
            }
            return true;
        case IDC_REPEAT:
            if (code == EN_CHANGE && !quiet_) RepeatChanged();
            // Leaving the field corrects its text, whatever quiet_ is.
            if (code == EN_KILLFOCUS) CorrectRepeatField();
            return true;
        case IDC_RECORD_DELAYS:
            if (code == BN_CLICKED) {
                // Saved at once; OnRecorded reads recordDelays_ for each recorded action.
                recordDelays_ = delays_.IsChecked();
                host_.SaveRecordDelays(recordDelays_);
            }
            return true;
        default:
            break;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
        case IDC_MACRO_ADD: AddMacro(); return true;
        case IDC_MACRO_DELETE: DeleteMacro(); return true;
        case IDC_RECORD:
            if (IsRecording())
                StopRecording();
            else
                StartRecording();
            return true;
        case IDC_ACTION_DELETE: DeleteAction(); return true;
        case IDC_ACTION_CLEAR: ClearActions(); return true;
        case IDC_ACTION_TOP: Move(MoveTarget::Top); return true;
        case IDC_ACTION_UP: Move(MoveTarget::Up); return true;
        case IDC_ACTION_DOWN: Move(MoveTarget::Down); return true;
        case IDC_ACTION_BOTTOM: Move(MoveTarget::Bottom); return true;
        case IDC_MACRO_DUPLICATE: DuplicateMacro(); return true;
        case IDC_ACTION_INSERT: ShowInsertMenu(); return true;
        case IDC_ACTION_UNDO: Undo(); return true;
        case IDC_ACTION_REDO: Redo(); return true;
        default: return false;
    }
}

bool CMacroPageView::OnNotify(const NMHDR& header) {
    if (header.hwndFrom != actions_.GetSafeHwnd()) return false;
    if (header.code == LVN_KEYDOWN) {
        const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
        // The Delete key deletes the selected row, as the delete button does; every other notice
        // of the action list counts as handled too.
        if (key.wVKey == VK_DELETE) DeleteAction();
    }
    return true;
}

// The cell being typed goes into its macro first. A full list shows the limit with kMaxMacros and
// adds nothing.
void CMacroPageView::AddMacro() {
    actions_.EndEdit(true);  // into the macro it was begun on
    const std::optional<int> added = page_.AddMacro(Utf16FromWide(host_.Text(kMacroNewPrefixKey)));
    if (!added) {
        host_.Ask(FormatNumbers(host_.Text(kMacroErrMaxKey), {static_cast<long long>(kMaxMacros)}),
                  MB_OK | MB_ICONWARNING);
        return;
    }
    // The new name is added to both the combo and listedNames_ to keep them in step, without the
    // combo's notice being taken as a choice.
    quiet_ = true;
    listedNames_.push_back(WideFromUtf16(page_.Items()[static_cast<size_t>(*added)].Name()));
    names_.AddItem(listedNames_.back());
    quiet_ = false;
    SelectMacro(*added);
    Changed();
}

void CMacroPageView::DeleteMacro() {
    actions_.EndEdit(true);  // into the macro it was begun on, before that one goes or another is shown
    const int index = page_.Current();
    if (index < 0) return;
    bool ask = false;
    {
        ProfileData& data = host_.Data();
        std::lock_guard<std::mutex> hold(data.lock);
        ask = page_.DeleteNeedsConfirmation(data.content.Table());
    }
    // Asks only when a key slot is bound to the macro; No is the default button.
    if (ask && host_.Ask(host_.Text(kDeleteBoundMacroKey), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
    page_.DeleteMacro();
    quiet_ = true;
    names_.DeleteItem(index);
    // listedNames_ keeps the combo's order, so the same index is removed from it.
    if (index < static_cast<int>(listedNames_.size())) listedNames_.erase(listedNames_.begin() + index);
    if (page_.Current() < 0) names_.SetText(L"");
    quiet_ = false;
    SelectMacro(page_.Current());
    // With no macro left the rows are cleared and the buttons updated.
    if (page_.Current() < 0) {
        actions_.SetRowCount(0);
        UpdateButtons();
    }
    Changed();
}

// Each change of the name field renames the current macro, or with an empty list creates a macro
// of the typed name.
void CMacroPageView::RenameFromField() {
    const std::wstring typed = names_.Text();
    const bool created = page_.Rename(Utf16FromWide(typed));
    if (created) {
        HWND edit = names_.EditWindow();
        // Adding and selecting the new item replaces the field's text, so the selection is saved
        // here and put back with the typed text below, letting typing go on where it was.
        DWORD start = 0, end = 0;
        if (edit) SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        quiet_ = true;
        // The created macro is the only one, at index 0.
        listedNames_.push_back(WideFromUtf16(page_.Items()[0].Name()));
        names_.AddItem(listedNames_.back());
        names_.Select(0);
        names_.SetText(typed);
        if (edit) SendMessageW(edit, EM_SETSEL, start, end);
        widgets::SetTextIfChanged(repeat_.GetSafeHwnd(), L"1");
        quiet_ = false;
        LoadRows(-1);
        UpdateButtons();
    } else if (page_.Current() >= 0) {
        const std::wstring name = WideFromUtf16(page_.CurrentMacro()->Name());
        names_.SetItemText(page_.Current(), name);
        if (page_.Current() < static_cast<int>(listedNames_.size()))
            listedNames_[static_cast<std::size_t>(page_.Current())] = name;
    }
    Changed();
}

// Only marks the host modified: the gauge and undo buttons are not updated here.
void CMacroPageView::RepeatChanged() {
    // The macro takes the bounded number at once; the field keeps what is typed until it is left, so
    // that emptying it to type another number does not put a 1 in front of the digits.
    (void)page_.SetRepeat(WindowText(repeat_.GetSafeHwnd()));
    host_.PageModified();
}

// On leaving the field the count is written to the macro if it differs and the field shows the
// bounded number: 0 shows 1, 300 shows 255, 007 shows 7, with the caret at the end.
void CMacroPageView::CorrectRepeatField() {
    HWND edit = repeat_.GetSafeHwnd();
    const std::wstring typed = WindowText(edit);
    // The text set without a change notice (by a program) counts too.
    if (const MacroRecord* m = page_.CurrentMacro(); m && m->repeat != ParseRepeatCount(typed)) RepeatChanged();
    const std::wstring corrected = std::to_wstring(ParseRepeatCount(typed));
    if (typed == corrected) return;
    quiet_ = true;
    widgets::SetTextIfChanged(edit, corrected);
    SendMessageW(edit, EM_SETSEL, corrected.size(), corrected.size());
    quiet_ = false;
}

// Deleting does nothing while recording or when page_ rejects the row.
void CMacroPageView::DeleteAction() {
    if (IsRecording()) return;
    const int row = actions_.SelectedRow();
    if (!page_.DeleteAction(row)) return;
    // The same index stays selected, or the last row when the deleted one was last: deleting index
    // 4 of 5 rows selects 3; an emptied list selects none.
    LoadRows(std::min(row, page_.ActionCount() - 1));
    Changed();
}

void CMacroPageView::ClearActions() {
    if (IsRecording() || page_.ActionCount() == 0) return;
    // Clearing asks first, with No as the default, and an empty list is not asked about.
    if (host_.Ask(host_.Text(kClearActionsKey), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
    page_.ClearActions();
    LoadRows(-1);
    Changed();
}

void CMacroPageView::Move(MoveTarget target) {
    if (IsRecording()) return;
    const int to = page_.MoveAction(actions_.SelectedRow(), target);
    if (to < 0) return;
    LoadRows(to);
    // Focus goes back to the list so the keyboard can keep moving the row.
    SetFocus(actions_.GetSafeHwnd());
    Changed();
}

// The cell being typed is dropped rather than saved, since the actions it belongs to are about to
// be replaced.
void CMacroPageView::Undo() {
    if (IsRecording() || !page_.CanUndo()) return;
    actions_.EndEdit(false);
    AfterUndoOrRedo(page_.Undo());
}

void CMacroPageView::Redo() {
    if (IsRecording() || !page_.CanRedo()) return;
    actions_.EndEdit(false);
    AfterUndoOrRedo(page_.Redo());
}

// -1 means nothing was restored, though the undo or redo list may have shrunk, so the buttons are
// updated. Otherwise the restored macro is shown, and its rows are loaded even when it was already
// selected.
void CMacroPageView::AfterUndoOrRedo(int index) {
    if (index < 0) {
        UpdateButtons();
        return;
    }
    if (index != names_.Selected()) SelectMacro(index);
    LoadRows(-1);
    Changed();
}

void CMacroPageView::DuplicateMacro() {
    if (IsRecording()) return;
    actions_.EndEdit(true);  // the copy takes the cell being typed
    const std::optional<int> added = page_.DuplicateMacro(Utf16FromWide(host_.Text(kMacroNewPrefixKey)));
    // Without a current macro nullopt does not mean a full list, so the limit message is shown
    // only when one is current.
    if (!added) {
        if (page_.CurrentMacro())
            host_.Ask(FormatNumbers(host_.Text(kMacroErrMaxKey), {static_cast<long long>(kMaxMacros)}),
                      MB_OK | MB_ICONWARNING);
        return;
    }
    quiet_ = true;
    listedNames_.push_back(WideFromUtf16(page_.Items()[static_cast<size_t>(*added)].Name()));
    names_.AddItem(listedNames_.back());
    quiet_ = false;
    SelectMacro(*added);
    Changed();
}

// Shows a popup menu below the insert button and returns the chosen entry's index, or -1. Command
// ids are index plus 1 because TPM_RETURNCMD returns 0 when the menu is dismissed; perColumn above
// 0 starts a new column every perColumn entries.
int CMacroPageView::ChooseFromMenu(const std::vector<std::wstring>& entries, int perColumn) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool newColumn = perColumn > 0 && i > 0 && i % static_cast<std::size_t>(perColumn) == 0;
        AppendMenuW(menu, MF_STRING | (newColumn ? MF_MENUBARBREAK : 0), i + 1, entries[i].c_str());
    }
    RECT under{};
    GetWindowRect(insert_.GetSafeHwnd(), &under);
    const int chosen = static_cast<int>(widgets::TrackSkinMenu(
        menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, under.left, under.bottom, host_.DialogWindow()));
    DestroyMenu(menu);
    return chosen - 1;
}

// A first menu chooses key (0), mouse button (1) or delay row (2). The key menu lists the 106
// names by list position, the value InsertKey takes; the mouse menu lists the mouse list's first
// three names.
void CMacroPageView::ShowInsertMenu() {
    if (IsRecording() || !page_.CurrentMacro()) return;
    actions_.EndEdit(true);
    const int what = ChooseFromMenu(
        {host_.Text("MACRO_INSERT_KEY"), host_.Text("MACRO_INSERT_MOUSE"), host_.Text("MACRO_DELAY_ROW")}, 0);
    if (what == 0) {
        std::vector<std::wstring> keys;
        keys.reserve(kKeyPickerEntries);
        for (int c = 0; c < kKeyPickerEntries; ++c) keys.push_back(ListName(static_cast<uint16_t>(c), HostTexts(host_)));
        const int key = ChooseFromMenu(keys, kKeysPerMenuColumn);
        if (key >= 0) Insert(InsertChoice::Key, key);
    } else if (what == 1) {
        std::vector<std::wstring> buttons;
        for (int b = 0; b < kInsertableMouseButtons; ++b) buttons.push_back(host_.Text(MouseNameKey(b)));
        const int button = ChooseFromMenu(buttons, 0);
        if (button >= 0) Insert(InsertChoice::MouseButton, button);
    } else if (what == 2) {
        Insert(InsertChoice::Delay, 0);
    }
}

// Rows go after the selected row. A key or mouse button comes as a press and release with row the
// press, so row+1 selects the release and the next insert follows the pair.
void CMacroPageView::Insert(InsertChoice choice, int arg) {
    if (IsRecording()) return;
    actions_.EndEdit(true);
    const int selected = actions_.SelectedRow();
    int row = -1;
    switch (choice) {
        case InsertChoice::Key: row = page_.InsertKey(selected, static_cast<uint16_t>(arg)); break;
        case InsertChoice::MouseButton: row = page_.InsertMouseButton(selected, arg); break;
        case InsertChoice::Delay: row = page_.InsertDelay(selected, kHandDelayPause); break;
    }
    if (row < 0) return;
    LoadRows(choice == InsertChoice::Delay ? row : row + 1);  // the pair's release: the next insert follows it
    Changed();
    // A delay row opens its delay cell at once, starting at kHandDelayPause, for a value to be
    // typed.
    if (choice == InsertChoice::Delay) (void)actions_.BeginEdit(row, 2);
}

// Undo is marked once before the recorder starts, so one undo takes back the whole recording;
// recording needs a current macro.
void CMacroPageView::StartRecording() {
    if (IsRecording() || !page_.CurrentMacro()) return;
    actions_.EndEdit(true);
    page_.MarkUndo();
    recorder_.Start(*this);
    record_.SetChecked(true, false);
    widgets::SetTextIfChanged(record_.GetSafeHwnd(), host_.Text("MACRO_ACTION_STOP_RECORD"));
    UpdateButtons();
}

// Stop is called in any case; the button and captions change only when a recording was running.
void CMacroPageView::StopRecording() {
    const bool was = IsRecording();
    recorder_.Stop();
    if (!was) return;
    record_.SetChecked(false, false);
    widgets::SetTextIfChanged(record_.GetSafeHwnd(), host_.Text("MACRO_ACTION_RECORD"));
    UpdateButtons();
}

// Each recorded action goes after the selected row and is then selected, so the next one follows
// it; its delay is 50 ms unless delays are recorded.
void CMacroPageView::OnRecorded(const RecordedAction& action) {
    const int row = page_.AddAction(actions_.SelectedRow(), action.delay, action.key, action.direction, true,
                                    recordDelays_);
    if (row < 0) return;  // the 2001st action is dropped
    LoadRows(row);
    Changed();
}

std::wstring CMacroPageView::CellText(int row, int column) const {
    const MacroAction* a = page_.Action(row);
    if (!a) return L"";
    // A row without a key shows the delay-row label, no direction, and its delay in column 2
    // through the switch below.
    if (a->key == kNoKey) {  // a pause of its own, typed in by hand
        if (column == 0) return host_.Text("MACRO_DELAY_ROW");
        if (column == 1) return L"";
    }
    switch (column) {
        case 0: return NameOfKey(a->key, host_);
        case 1: return a->direction == kDirectionRelease ? kReleaseText : kPressText;
        default: return std::to_wstring(a->delay);
    }
}

// Key and direction columns are drawn dim, the delay column is not.
bool CMacroPageView::CellDim(int, int column) const { return column < 2; }

// Opens an editor for a cell: a choice of key names for column 0, of press or release for column
// 1, or text for column 2; other columns show a message. A missing row gets the default editor.
widgets::CellEditor CMacroPageView::BeginCellEdit(int row, int column) {
    widgets::CellEditor editor;
    const MacroAction* a = page_.Action(row);
    if (!a) return editor;
    switch (column) {
        case 0: {
            editor.kind = widgets::CellEditKind::Choice;
            editor.choices.reserve(kKeyPickerEntries);
            for (int c = 0; c < kKeyPickerEntries; ++c) editor.choices.push_back(ListName(static_cast<uint16_t>(c)));
            const uint16_t position = ListPositionOf(a->key);
            // A key outside the picker's positions shows no entry chosen.
            editor.selected = position < kKeyPickerEntries ? position : -1;
            break;
        }
        case 1:
            editor.kind = widgets::CellEditKind::Choice;
            editor.choices = {kPressText, kReleaseText};
            // The index chosen goes to SetActionDirection as it is.
            editor.selected = a->direction == kDirectionRelease ? 1 : 0;
            break;
        case 2:
            // Editing a pause while recording would race the recorder's pauses.
            StopRecording();
            editor.kind = widgets::CellEditKind::Text;
            editor.text = std::to_wstring(a->delay);
            editor.maxChars = kDelayCellChars;
            break;
        default:
            host_.Ask(host_.Text(kCellNotEditableKey), MB_OK | MB_ICONINFORMATION);
            break;
    }
    return editor;
}

// Puts an edited cell into the current macro. Column 0 with no entry chosen changes nothing. For
// column 2, "12345" becomes 12340 and "50000" becomes 40000 after the limit message.
void CMacroPageView::EndCellEdit(int row, int column, const std::wstring& text, int choice) {
    bool changed = false;
    switch (column) {
        case 0: changed = choice >= 0 && page_.SetActionKey(row, static_cast<uint16_t>(choice)); break;
        case 1: changed = page_.SetActionDirection(row, static_cast<uint16_t>(choice)); break;
        case 2: {
            const DelayInput in = ParseDelayInput(text);
            if (in.overLimit)
                host_.Ask(FormatNumbers(host_.Text(kDelayMaxKey), {static_cast<long long>(kMaxActionDelay)}),
                          MB_OK | MB_ICONWARNING);
            changed = page_.SetActionDelay(row, in.delay);
            break;
        }
        default: break;
    }
    // Only a change page_ reports redraws the row and marks the page changed.
    if (!changed) return;
    actions_.RedrawRow(row);
    Changed();
}

}  // namespace kv
