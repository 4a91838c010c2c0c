// The keyboard picture of the main window: 105 key buttons, nine G-key buttons and the Fn button, each an
// image button cut from the main window's skin pictures and placed from "Skins\Main.ini". It shows which
// keys carry an assignment (checked look and tooltip), the G-key bank, the selected key while its
// dialog is open, and on request each key's lighting colour as a frame. Runs on the main window's thread.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "keys/key_catalogue.h"
#include "skin/ini_file_win.h"
#include "skin/png_button_win.h"

namespace kv {

// Window property on the main window naming the key the last KeyClick opened the key assignment dialog
// on: the key index, plus 0x10000 with the macro flag; for tools and tests that look from outside.
inline constexpr wchar_t kKeyTargetProperty[] = L"Kelvane.KeyTarget";
inline constexpr uintptr_t kKeyTargetMacroFlag = 0x10000;

class KeyboardPicture {
public:
    // The pictures of the standard look: normal, hover, pressed, disabled (the checked look of an assigned
    // key is the disabled picture; a disabled key shows the normal one).
    struct Pictures {
        kv::skin::SkinSurface* normal = nullptr;
        kv::skin::SkinSurface* hover = nullptr;
        kv::skin::SkinSurface* pressed = nullptr;
        kv::skin::SkinSurface* disabled = nullptr;
    };

    // Takes over the template's G-key buttons and creates the key buttons and the Fn button.
    void Create(HWND window, const Pictures& pictures);
    // Places and skins every G-key and key button ("FUNC_G%d", "KEY_%03X"), then Fn ("KEY_FN").
    void LayOut(const CIniFile& layout);

    // The image button of a key, G-key or Fn control id; nullptr for any other id.
    [[nodiscard]] CPngButton* Button(UINT controlId);
    [[nodiscard]] static bool IsPictureControl(UINT controlId);

    // Looks of one button: standard, or selected while its key assignment dialog is open.
    void SetSelectedLook(UINT controlId);
    void RestoreLook(UINT controlId);

    // The checked look and the tooltip of every key and G-key from the working data of the profile; the
    // G-keys show the bank.
    void RefreshMarks(int profile, int bank);
    // The G-keys' checked looks only (after a bank switch).
    void RefreshGKeyMarks(int profile, int bank);

    // Frame mode with each key's lighting colour; keys without a colour keep their picture.
    void ShowColours(const std::function<bool(UINT controlId, COLORREF& colour)>& colourOf);
    // Frames off and checked flags off.
    void ClearColours();
    void Redraw();

    // Enables or disables every key button whose control is in the list (the Flip setting).
    void EnableKeys(const int* controls, int count, bool enabled);

    // The picture from the keyboard, after LayOut: one tab stop (the key that last had the focus), the
    // arrow keys, Home and End walk the keys, G-keys and Fn by their places, Space and Enter click the key;
    // the focused key shows a frame of focusColour while the window shows focus cues. Every button is named
    // for screen readers by its key ("A", "G3", "Fn"), described by its assignment and states whether it
    // carries one (checked) and whether its key dialog is open (selected).
    void EnableKeyboardUse(COLORREF focusColour);
    // Another image button on the picture that the walk takes in (the Flip switches), before
    // EnableKeyboardUse; it keeps its own name, the window text.
    void AddToWalk(CPngButton& button);
    // The button that the key walk starts from when the picture is first reached.
    [[nodiscard]] static int FirstWalkControl();
    // Whether the window is one of the picture's buttons (Enter there clicks the key).
    [[nodiscard]] bool IsWalkButton(HWND window) const;

private:
    static LRESULT CALLBACK WalkSubclass(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    [[nodiscard]] bool OnWalkKey(HWND button, WPARAM key);
    void MakeCurrent(HWND button);
    [[nodiscard]] std::wstring NameOf(UINT controlId) const;
    [[nodiscard]] std::wstring AssignmentOf(UINT controlId) const;
    void ForEach(const std::function<void(UINT id, CPngButton&)>& f);
    void ForEachInWalk(const std::function<void(UINT id, CPngButton&)>& f);
    [[nodiscard]] SkinLooks StandardLooks() const;
    [[nodiscard]] SkinLooks SelectedLooks() const;

    HWND window_ = nullptr;
    Pictures pictures_;
    std::array<std::unique_ptr<CPngButton>, kPictureKeyCount> keys_;
    std::array<std::unique_ptr<CPngButton>, kGButtonCount> gKeys_;
    std::unique_ptr<CPngButton> fn_;
    std::vector<CPngButton*> others_;  // the window's buttons that the walk takes in
    int profile_ = -1;  // of the last RefreshMarks: what the descriptions tell
    int bank_ = 0;
    UINT selected_ = 0;  // the key whose dialog is open
    HWND current_ = nullptr;  // the walk's tab stop
    // The picture was last used from the keyboard (a key of the walk, or Tab into it); a mouse press on it
    // ends that. Wine keeps no focus-cue state of its own: without this a clicked key would show a frame.
    bool keyboardInUse_ = false;
};

}  // namespace kv
