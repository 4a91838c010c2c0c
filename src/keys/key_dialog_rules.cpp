/*
 * Computes where the key assignment dialog opens and converts between a stored key slot and the
 * dialog's page choices, without touching any window. StartFromSlot turns a slot's type and value
 * into the entries shown at opening, and AssignmentFromChoice turns the pages' state back into the
 * type, tag and value to store. Out-of-range or self-referring choices fall back to the default
 * assignment.
 */
#include "keys/key_dialog_rules.h"

#include <algorithm>

#include "keys/action_catalogue.h"
#include "keys/key_capture.h"

namespace kv {

ScreenPoint PlaceBesideButton(const ScreenBox& b, int w, int h, const ScreenBox& s) {
    const bool roomRight = s.right - b.right >= w;
    const bool roomLeft = b.left - s.left >= w;
    const bool roomBelow = s.bottom - b.bottom >= h;
    const bool roomAbove = b.top - s.top >= h;
    // Example: screen 0..1920 by 0..1080, window 300 by 200, button {1750, 980, 1800, 1000}. There
    // is no room right (120) or below (80), but there is room left and above, so the result is
    // {1450, 780}.
    if (roomRight && roomBelow) return {b.right, b.bottom};
    if (roomRight && roomAbove) return {b.right, b.top - h};
    if (roomLeft && roomBelow) return {b.left - w, b.bottom};
    if (roomLeft && roomAbove) return {b.left - w, b.top - h};
    return {b.right, b.bottom};
}

ScreenPoint CentreOnScreen(int w, int h, const ScreenBox& s) {
    // Integer halving: a 400-wide window on a screen from 0 to 1920 gets x 760, and a window wider
    // than the screen starts before its edge.
    return {s.left + (s.right - s.left - w) / 2, s.top + (s.bottom - s.top - h) / 2};
}

KeyDialogStart StartFromSlot(uint16_t type, uint32_t value, int keyIndex) {
    KeyDialogStart start;
    switch (type) {
        case ASSIGN_KEY: {
            // Only values that fit in 16 bits are looked up among the mouse entries; a code with
            // no mouse entry is shown as the captured keyboard key.
            const int mouse = value <= 0xFFFF ? MouseEntryOf(static_cast<KeyCode>(value)) : -1;
            if (mouse >= 0) {
                start.keyboardMode = false;
                start.mouseEntry = mouse;
            } else {
                start.capturedKey = static_cast<KeyCode>(value);
            }
            break;
        }
        case ASSIGN_MEDIA:
            if (value < static_cast<uint32_t>(MediaCount)) start.mediaEntry = static_cast<int>(value);
            break;
        case ASSIGN_FUNCTION:
            if (value < static_cast<uint32_t>(FunctionCount)) start.functionEntry = static_cast<int>(value);
            break;
        case ASSIGN_DEFAULT:
            // Only key indices 0..255 map to a key code of their own; any other index shows no
            // captured key.
            if (keyIndex >= 0 && keyIndex < 256) start.capturedKey = KeyCodeOfIndex(keyIndex);
            break;
        default:
            break;
    }
    return start;
}

SlotChange AssignmentFromChoice(const KeyDialogChoice& c) {
    SlotChange out;
    switch (c.type) {
        case ASSIGN_KEY: {
            if (!c.keyboardMode) {
                const KeyCode mouse = MouseKeyCode(c.mouseEntry);
                if (mouse != kNoKey) out = {ASSIGN_KEY, 0, mouse};
                break;
            }
            // Capturing the edited key itself, or capturing nothing, stores the default
            // assignment.
            if (c.capturedKey == kNoKey || KeyIndexOf(c.capturedKey) == c.targetKeyIndex) break;
            out = {ASSIGN_KEY, 0, c.capturedKey};
            break;
        }
        case ASSIGN_MACRO:
            if (c.haveMacro)
                out = {ASSIGN_MACRO, static_cast<uint16_t>(std::clamp(c.repeat, 1, 255)), c.macroId};
            break;
        case ASSIGN_MEDIA:
            if (c.mediaEntry >= 0 && c.mediaEntry < MediaCount)
                out = {ASSIGN_MEDIA, 0, static_cast<uint32_t>(c.mediaEntry)};
            break;
        case ASSIGN_FUNCTION:
            if (c.functionEntry >= 0 && c.functionEntry < FunctionCount)
                out = {ASSIGN_FUNCTION, 0, static_cast<uint32_t>(c.functionEntry)};
            break;
        default:
            break;
    }
    return out;
}

}  // namespace kv
