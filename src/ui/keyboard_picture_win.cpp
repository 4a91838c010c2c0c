// Runs on the main window's thread. The working data is read under its own lock, one slot at a time; the
// tooltip texts are made after the lock is given back (describing a macro takes the lock itself).
#include "ui/keyboard_picture_win.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include <commctrl.h>
#include <oleacc.h>

#include "keys/assignment_describe.h"
#include "keys/key_name.h"
#include "skin/accessible_facts_win.h"
#include "ui/picture_walk.h"
#include "data/assignment_table.h"
#include "data/profile_data.h"
#include "skin/language_text_source.h"
#include "skin/placement_win.h"

namespace kv {
namespace {

// Layout key of a key index in three upper-case hex digits: index 0x1A gives KEY_01A, the form
// LayOut looks up under BUTTONINFO.
std::wstring LayoutKeyOfIndex(int keyIndex) {
    wchar_t key[16];
    swprintf(key, 16, L"KEY_%03X", static_cast<unsigned>(keyIndex));
    return key;
}

}  // namespace

// Must run before LayOut, ForEach users and EnableKeyboardUse, which dereference the buttons. The
// G-key buttons already exist in the dialog template and are subclassed; the key and Fn buttons
// are created with a 1x1 placeholder rectangle that LayOut replaces.
void KeyboardPicture::Create(HWND window, const Pictures& pictures) {
    window_ = window;
    pictures_ = pictures;
    for (int g = 0; g < kGButtonCount; ++g) {
        gKeys_[g] = std::make_unique<CPngButton>();
        (void)gKeys_[g]->SubclassDlgItem(ControlOfGButton(g), window);
    }
    const RECT none{0, 0, 1, 1};
    for (int p = 0; p < kPictureKeyCount; ++p) {
        keys_[p] = std::make_unique<CPngButton>();
        (void)keys_[p]->Create(window, ControlOfPictureKey(p), L"", none);
    }
    fn_ = std::make_unique<CPngButton>();
    (void)fn_->Create(window, kFnButtonControl, L"", none);
}

SkinLooks KeyboardPicture::StandardLooks() const {
    return {pictures_.normal, pictures_.hover, pictures_.pressed, pictures_.normal, pictures_.disabled};
}

// Differs from StandardLooks only in its first and last pictures, both hover, so the key whose
// dialog is open stands out whether or not it is checked.
SkinLooks KeyboardPicture::SelectedLooks() const {
    return {pictures_.hover, pictures_.hover, pictures_.pressed, pictures_.normal, pictures_.hover};
}

// G-keys are looked up one-based (FUNC_G1..FUNC_G9); keys by their key index, so index 0x001 reads
// KEY_001.
void KeyboardPicture::LayOut(const CIniFile& layout) {
    const SkinLooks looks = StandardLooks();
    for (int g = 0; g < kGButtonCount; ++g) {
        wchar_t key[16];
        swprintf(key, 16, L"FUNC_G%d", g + 1);
        kv::skin::PlaceButton(*gKeys_[g], layout, L"BUTTONINFO", key, looks);
    }
    for (int p = 0; p < kPictureKeyCount; ++p) {
        const std::wstring key = LayoutKeyOfIndex(KeyIndexOf(PictureKeyCode(p)));
        kv::skin::PlaceButton(*keys_[p], layout, L"BUTTONINFO", key.c_str(), looks);
    }
    kv::skin::PlaceButton(*fn_, layout, L"BUTTONINFO", L"KEY_FN", looks);
}

// Static: decided from the control id alone, so it answers even before Create.
bool KeyboardPicture::IsPictureControl(UINT controlId) {
    return controlId == static_cast<UINT>(kFnButtonControl) ||
           PictureKeyOfControl(static_cast<int>(controlId)).kind != PictureControl::kNone;
}

CPngButton* KeyboardPicture::Button(UINT controlId) {
    if (controlId == static_cast<UINT>(kFnButtonControl)) return fn_.get();
    const PictureControl c = PictureKeyOfControl(static_cast<int>(controlId));
    if (c.kind == PictureControl::kKey) return keys_[static_cast<std::size_t>(c.position)].get();
    if (c.kind == PictureControl::kGButton) return gKeys_[static_cast<std::size_t>(c.position)].get();
    return nullptr;
}

// Buttons not yet created are skipped; the order is G-keys, keys, then Fn.
void KeyboardPicture::ForEach(const std::function<void(UINT id, CPngButton&)>& f) {
    for (int g = 0; g < kGButtonCount; ++g)
        if (gKeys_[g]) f(static_cast<UINT>(ControlOfGButton(g)), *gKeys_[g]);
    for (int p = 0; p < kPictureKeyCount; ++p)
        if (keys_[p]) f(static_cast<UINT>(ControlOfPictureKey(p)), *keys_[p]);
    if (fn_) f(static_cast<UINT>(kFnButtonControl), *fn_);
}

// Buttons added through AddToWalk are reported under their own control id, and skipped once their
// window is gone.
void KeyboardPicture::ForEachInWalk(const std::function<void(UINT id, CPngButton&)>& f) {
    ForEach(f);
    for (CPngButton* b : others_)
        if (b->GetSafeHwnd() != nullptr) f(static_cast<UINT>(GetDlgCtrlID(b->GetSafeHwnd())), *b);
}

void KeyboardPicture::AddToWalk(CPngButton& button) { others_.push_back(&button); }

// selected_ feeds the accessible "selected" state, so the screen reader is told the state changed.
void KeyboardPicture::SetSelectedLook(UINT controlId) {
    if (CPngButton* b = Button(controlId)) {
        b->SetImages(SelectedLooks(), false);
        selected_ = controlId;
        kv::skin::AccessibleStateChanged(b->GetSafeHwnd());
    }
}

// selected_ is cleared only when it names this button, so restoring another key leaves the
// selected one recorded.
void KeyboardPicture::RestoreLook(UINT controlId) {
    if (CPngButton* b = Button(controlId)) {
        b->SetImages(StandardLooks(), true);
        if (selected_ == controlId) selected_ = 0;
        kv::skin::AccessibleStateChanged(b->GetSafeHwnd());
    }
}

// profile_ and bank_ are updated even when the table turns out short, so AssignmentOf follows the
// new bank. Marks are gathered under the lock and applied after release; bank 1, G3 reads slot
// kGKeyFirstIndex + 1*9 + 2.
void KeyboardPicture::RefreshGKeyMarks(int profile, int bank) {
    if (profile < 0 || profile > 2) return;
    profile_ = profile;
    bank_ = bank;
    std::array<bool, kGButtonCount> marks{};
    {
        const ProfileData& data = TheProfileData();
        std::lock_guard<std::mutex> lock(data.lock);
        // A short table means no profile data yet: the buttons keep their previous marks.
        if (data.content.table.size() < kAssignmentTableSize) return;
        for (int g = 0; g < kGButtonCount; ++g) {
            const KeySlot slot = ReadSlot(data.content.Table(), static_cast<std::size_t>(profile),
                                          kGKeyFirstIndex + static_cast<std::size_t>(bank * kGButtonCount + g));
            marks[static_cast<std::size_t>(g)] = slot.type != 0;
        }
    }
    for (int g = 0; g < kGButtonCount; ++g) gKeys_[g]->SetChecked(marks[static_cast<std::size_t>(g)], true);
}

// Unlike RefreshGKeyMarks, the checked look comes from DescribeAssignment's assignedLook rather
// than the bare slot type, and every key and G-key also gets its tooltip text.
void KeyboardPicture::RefreshMarks(int profile, int bank) {
    if (profile < 0 || profile > 2) return;
    profile_ = profile;
    bank_ = bank;
    struct Entry {
        CPngButton* button;
        int gButton;
        KeyCode key;
        std::size_t keyIndex;
        KeySlot slot;
    };
    // Buttons and slot positions are collected before locking so that the lock covers only the
    // slot reads.
    std::vector<Entry> entries;
    entries.reserve(kGButtonCount + kPictureKeyCount);
    for (int g = 0; g < kGButtonCount; ++g)
        entries.push_back({gKeys_[g].get(), g, GKeyCode(bank, g),
                           kGKeyFirstIndex + static_cast<std::size_t>(bank * kGButtonCount + g), {}});
    for (int p = 0; p < kPictureKeyCount; ++p) {
        const KeyCode code = PictureKeyCode(p);
        entries.push_back({keys_[p].get(), -1, code, static_cast<std::size_t>(KeyIndexOf(code)), {}});
    }
    ProfileData& data = TheProfileData();
    {
        std::lock_guard<std::mutex> lock(data.lock);
        if (data.content.table.size() < kAssignmentTableSize) return;
        // A key index outside the section keeps an empty KeySlot, which is still described.
        for (Entry& e : entries)
            if (e.keyIndex < kSlotsPerSection)
                e.slot = ReadSlot(data.content.Table(), static_cast<std::size_t>(profile), e.keyIndex);
    }
    // Descriptions are made only after the lock is released, because describing a macro takes that
    // lock itself.
    const CurrentLanguageTexts texts;
    for (const Entry& e : entries) {
        const AssignmentPrompt prompt = DescribeAssignment(e.gButton, e.key, e.slot, data, texts);
        e.button->SetChecked(prompt.assignedLook, true);
        e.button->SetTooltipOnDemand(prompt.text.c_str());
    }
}

// Buttons for which colourOf returns false keep their current frame.
void KeyboardPicture::ShowColours(const std::function<bool(UINT, COLORREF&)>& colourOf) {
    ForEach([&](UINT id, CPngButton& b) {
        COLORREF colour = 0;
        if (colourOf(id, colour)) b.SetFrame(colour, true);
    });
}

// Also clears every checked flag; assignment marks come back only with the next RefreshMarks.
void KeyboardPicture::ClearColours() {
    ForEach([](UINT, CPngButton& b) {
        b.SetFrame(0, false);
        b.SetChecked(false, true);
    });
}

void KeyboardPicture::Redraw() {
    ForEach([](UINT, CPngButton& b) { b.Redraw(); });
}

// Any control id is accepted; ids with no window in the main window are skipped.
void KeyboardPicture::EnableKeys(const int* controls, int count, bool enabled) {
    for (int i = 0; i < count; ++i)
        if (HWND w = GetDlgItem(window_, controls[i]); w != nullptr) EnableWindow(w, enabled ? TRUE : FALSE);
}

namespace {

// Identifies this subclass so that WM_NCDESTROY removes exactly this one.
constexpr UINT_PTR kWalkSubclassId = 0x574B;  // "WK"
constexpr int kEscapeKeyIndex = 0x001;  // the walk starts at the keyboard's top left

}  // namespace

// Looks for the picture key with key index 0x001; if none has it, the walk starts at the first
// picture key.
int KeyboardPicture::FirstWalkControl() {
    for (int p = 0; p < kPictureKeyCount; ++p)
        if (KeyIndexOf(PictureKeyCode(p)) == kEscapeKeyIndex) return ControlOfPictureKey(p);
    return ControlOfPictureKey(0);
}

// G-buttons are named G1..G9 from their zero-based position, Fn from the language texts; any other
// id gets an empty name.
std::wstring KeyboardPicture::NameOf(UINT controlId) const {
    if (controlId == static_cast<UINT>(kFnButtonControl)) return CurrentLanguageTexts{}.Text("MAIN_FN_KEY_NAME");
    const PictureControl c = PictureKeyOfControl(static_cast<int>(controlId));
    if (c.kind == PictureControl::kGButton) return L"G" + std::to_wstring(c.position + 1);
    if (c.kind != PictureControl::kKey) return {};
    wchar_t name[kKeyNameCapacity];
    const std::size_t length = KeyName(PictureKeyCode(c.position), name, kKeyNameCapacity);
    return std::wstring(name, length);
}

// The assignment as the key's tooltip tells it, from the working data of the profile the marks show.
std::wstring KeyboardPicture::AssignmentOf(UINT controlId) const {
    // Empty until a RefreshMarks call has set profile_ to 0..2.
    if (profile_ < 0 || profile_ > 2) return {};
    const PictureControl c = PictureKeyOfControl(static_cast<int>(controlId));
    if (c.kind == PictureControl::kNone) return {};
    // G-buttons resolve through the bank shown: with bank_ 1, position 0 reads slot
    // kGKeyFirstIndex + 9.
    const KeyCode code = c.kind == PictureControl::kGButton ? GKeyCode(bank_, c.position) : PictureKeyCode(c.position);
    const std::size_t keyIndex = c.kind == PictureControl::kGButton
                                     ? kGKeyFirstIndex + static_cast<std::size_t>(bank_ * kGButtonCount + c.position)
                                     : static_cast<std::size_t>(KeyIndexOf(code));
    const ProfileData& data = TheProfileData();
    KeySlot slot{};
    {
        std::lock_guard<std::mutex> lock(data.lock);
        if (data.content.table.size() < kAssignmentTableSize || keyIndex >= kSlotsPerSection) return {};
        slot = ReadSlot(data.content.Table(), static_cast<std::size_t>(profile_), keyIndex);
    }
    const int gButton = c.kind == PictureControl::kGButton ? c.position : -1;
    // Returns only the assignment part of the description, not the whole tooltip text.
    return DescribeAssignment(gButton, code, slot, data, CurrentLanguageTexts{}).assignment;
}

// Every walk button loses its own tab stop, then MakeCurrent gives the single stop to the first
// walk control. The accessible facts are built on request, so they follow later RefreshMarks and
// look changes.
void KeyboardPicture::EnableKeyboardUse(COLORREF focusColour) {
    ForEachInWalk([this, focusColour](UINT id, CPngButton& b) {
        HWND button = b.GetSafeHwnd();
        if (button == nullptr) return;
        SetWindowLongPtrW(button, GWL_STYLE, GetWindowLongPtrW(button, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_TABSTOP));
        // The callback reads keyboardInUse_ each time it is asked, so the frame follows mouse and
        // keyboard use.
        b.SetFocusFrame(focusColour, [this] { return keyboardInUse_; });
        (void)SetWindowSubclass(button, WalkSubclass, kWalkSubclassId, reinterpret_cast<DWORD_PTR>(this));
        (void)kv::skin::SetAccessibleFacts(button, [this, id, &b] {
            kv::skin::AccessibleFacts facts;
            facts.name = NameOf(id);
            facts.description = AssignmentOf(id);
            if (b.IsChecked()) facts.addedState |= STATE_SYSTEM_CHECKED;
            if (selected_ == id) facts.addedState |= STATE_SYSTEM_SELECTED;
            return facts;
        });
    });
    if (CPngButton* first = Button(static_cast<UINT>(FirstWalkControl()))) MakeCurrent(first->GetSafeHwnd());
}

// Only direct children of the main window qualify; added walk buttons match by handle, the rest by
// control id.
bool KeyboardPicture::IsWalkButton(HWND window) const {
    if (window == nullptr || GetParent(window) != window_) return false;
    for (const CPngButton* b : others_)
        if (b->GetSafeHwnd() == window) return true;
    return IsPictureControl(static_cast<UINT>(GetDlgCtrlID(window)));
}

// The one tab stop of the picture moves with the focus, so Tab leaves the picture and comes back to the key
// it left.
void KeyboardPicture::MakeCurrent(HWND button) {
    // Nothing changes when the button already holds the stop; a previous holder that was destroyed
    // is left alone.
    if (button == current_ || button == nullptr) return;
    if (current_ != nullptr && IsWindow(current_))
        SetWindowLongPtrW(current_, GWL_STYLE, GetWindowLongPtrW(current_, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_TABSTOP));
    SetWindowLongPtrW(button, GWL_STYLE, GetWindowLongPtrW(button, GWL_STYLE) | WS_TABSTOP);
    current_ = button;
}

// Keys that map to no step return false, so the subclass hands them on to the button.
bool KeyboardPicture::OnWalkKey(HWND button, WPARAM key) {
    WalkStep step{};
    switch (key) {
        case VK_LEFT: step = WalkStep::kLeft; break;
        case VK_RIGHT: step = WalkStep::kRight; break;
        case VK_UP: step = WalkStep::kUp; break;
        case VK_DOWN: step = WalkStep::kDown; break;
        case VK_HOME: step = WalkStep::kRowStart; break;
        case VK_END: step = WalkStep::kRowEnd; break;
        default: return false;
    }
    // The buttons that can be used now, where they are now (the density and the Flip setting change them).
    std::vector<WalkItem> items;
    // Hidden, disabled and zero-size buttons are left out, so the walk skips them; rectangles are
    // screen coordinates.
    ForEachInWalk([&items](UINT id, CPngButton& b) {
        HWND w = b.GetSafeHwnd();
        if (w == nullptr || !IsWindowVisible(w) || !IsWindowEnabled(w)) return;
        RECT r{};
        GetWindowRect(w, &r);
        if (r.right <= r.left || r.bottom <= r.top) return;
        items.push_back({static_cast<int>(id), r.left, r.top, r.right, r.bottom});
    });
    // The system shows focus cues from now on: the keyboard is in use.
    keyboardInUse_ = true;
    // Clearing UISF_HIDEFOCUS at the root window shows focus cues across the whole window.
    SendMessageW(GetAncestor(button, GA_ROOT), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    const int next = NextInWalk(items, GetDlgCtrlID(button), step);
    // A result of 0 or the same control means no move, yet the key is still consumed;
    // WM_NEXTDLGCTL with TRUE moves the focus as the dialog manager does.
    if (next != 0 && next != GetDlgCtrlID(button))
        SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(window_, next)), TRUE);
    return true;
}

LRESULT CALLBACK KeyboardPicture::WalkSubclass(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                               DWORD_PTR data) {
    // data is the KeyboardPicture given to SetWindowSubclass, so the picture has to outlive its
    // subclassed buttons.
    auto* self = reinterpret_cast<KeyboardPicture*>(data);
    switch (message) {
        case WM_GETDLGCODE: {
            // The arrow keys stay with the picture; Enter clicks the key instead of the window's default.
            LRESULT code = DefSubclassProc(button, message, wParam, lParam) | DLGC_WANTARROWS;
            const MSG* msg = reinterpret_cast<const MSG*>(lParam);
            // lParam may be null when the dialog manager only asks for the code; Enter is claimed
            // only for key-down messages.
            if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
            return code;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
            // Repaints only when the state changes, so the focus frame disappears on the first
            // mouse press.
            if (self->keyboardInUse_) {
                self->keyboardInUse_ = false;
                InvalidateRect(button, nullptr, FALSE);
            }
            break;
        case WM_KEYDOWN:
            if (wParam == VK_RETURN || wParam == VK_SPACE) {
                self->keyboardInUse_ = true;
                // Bit 30 is the previous key state, set on auto-repeat; posting rather than
                // sending lets the dialog open after this message returns.
                if ((lParam & (1 << 30)) == 0)  // not held down: one click per press
                    PostMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                                 reinterpret_cast<LPARAM>(button));
                return 0;
            }
            if (self->OnWalkKey(button, wParam)) return 0;
            break;
        case WM_KEYUP:
        case WM_CHAR:
            // Swallowing the matching key-ups and characters keeps the button's default Space
            // handling from adding a second click.
            if (wParam == VK_SPACE || wParam == VK_RETURN || wParam == L' ' || wParam == L'\r') return 0;
            break;
        case WM_SETFOCUS:
            self->MakeCurrent(button);
            // A negative key state means Tab is down now.
            if (GetKeyState(VK_TAB) < 0) self->keyboardInUse_ = true;  // tabbed into the picture
            break;
        case WM_NCDESTROY:
            // current_ is cleared before the window is gone, and the subclass is removed on the
            // last message the button receives.
            if (self->current_ == button) self->current_ = nullptr;
            RemoveWindowSubclass(button, WalkSubclass, kWalkSubclassId);
            break;
        default: break;
    }
    return DefSubclassProc(button, message, wParam, lParam);
}

}  // namespace kv
