/*
 * Positions skinned controls from layout rectangles given in skin pixels and scaled to each
 * control's window density. Each placement also records the unscaled rectangle on the control as
 * window properties. PlaceButton, PlaceControl and PlaceArrow read a rectangle and go through
 * PlaceAt, which records before it moves; MoveControl records the new corner with the kept size.
 * ReplaceChildren later reads those records back to place children again at a new density, and
 * PlaceTextButtons subclasses each dialog item before placing it.
 */
#include "skin/placement_win.h"

#include <algorithm>
#include <cstdint>

#include "skin/dpi_scale.h"
#include "skin/window_dpi_win.h"

namespace kv::skin {
namespace {

// The skin rectangle rides on the control as two window properties of two 16-bit halves each.
constexpr wchar_t kPropOrigin[] = L"Kelvane.SkinOrigin";
constexpr wchar_t kPropSize[] = L"Kelvane.SkinSize";
// A property that is absent and one stored as zero both read back as null, so this separate
// non-zero marker is what tells a placed control apart.
constexpr wchar_t kPropPlaced[] = L"Kelvane.SkinPlaced";  // set once placed; the others may be zero

// Values are clamped to the 16-bit signed range and kept in two's complement: -5 becomes 0xFFFB,
// and 40000 becomes 32767.
uint16_t Half(int v) { return static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768, 32767))); }
int Unhalf(uintptr_t packed, int shift) {
    // Casting through int16_t sign-extends, so 0xFFFB comes back as -5.
    return static_cast<int16_t>(static_cast<uint16_t>((packed >> shift) & 0xFFFF));
}
HANDLE Pack(int a, int b) {
    // The first value takes the low 16 bits and the second the high 16, stored as a pointer-sized
    // handle value.
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(Half(a)) | (static_cast<uintptr_t>(Half(b)) << 16));
}

void Remember(HWND control, const SkinRect& r) {
    SetPropW(control, kPropOrigin, Pack(r.x, r.y));
    SetPropW(control, kPropSize, Pack(r.width, r.height));
    SetPropW(control, kPropPlaced, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(1)));
}

void MoveTo(HWND control, const SkinRect& r, bool repaint) {
    const int dpi = WindowDpi(control);
    // Negative sizes are treated as zero before scaling, so MoveWindow never gets a negative width
    // or height.
    const ScaledBox box = ScaleBox(r.x, r.y, std::max(r.width, 0), std::max(r.height, 0), dpi);
    MoveWindow(control, box.left, box.top, box.right - box.left, box.bottom - box.top, repaint ? TRUE : FALSE);
}

}  // namespace

bool PlacedRect(HWND control, SkinRect& rect) {
    // Without the marker the origin and size properties are not read and rect is left unchanged.
    if (!GetPropW(control, kPropPlaced)) return false;
    const auto origin = reinterpret_cast<uintptr_t>(GetPropW(control, kPropOrigin));
    const auto size = reinterpret_cast<uintptr_t>(GetPropW(control, kPropSize));
    rect = SkinRect{Unhalf(origin, 0), Unhalf(origin, 16), Unhalf(size, 0), Unhalf(size, 16)};
    return true;
}

void PlaceAt(HWND control, const SkinRect& rect, bool repaint) {
    if (!control) return;
    // The rectangle is recorded before the move, so ReplaceChildren sees it even if the move
    // itself has no visible effect.
    Remember(control, rect);
    MoveTo(control, rect, repaint);
}

void PlaceButton(CPngButton& button, const CIniFile& layout, const wchar_t* section, const wchar_t* key,
                 const SkinLooks& looks) {
    HWND control = button.GetSafeHwnd();
    if (!control) return;
    const SkinRect r = layout.ReadRect(section, key);
    PlaceAt(control, r, false);
    // The picture origin is the rectangle's own corner, and the control has already been moved
    // before the skin is set.
    button.SetSkin(r.x, r.y, looks, true);
    if (IsUnplaced(r)) EnableWindow(control, FALSE);
}

void PlaceControl(HWND control, const CIniFile& layout, const wchar_t* section, const wchar_t* key) {
    if (!control) return;
    PlaceAt(control, layout.ReadRect(section, key), false);
}

void MoveControl(HWND control, const CIniFile& layout, const wchar_t* section, const wchar_t* key) {
    if (!control) return;
    const SkinRect r = layout.ReadRect(section, key);
    SkinRect placed{};
    // A control with no record yet gets its current size converted back to skin pixels: 150 pixels
    // wide at 144 dpi gives 100 under the dpi / 96 rule.
    if (!PlacedRect(control, placed)) {
        // Never placed before: its present size, in skin pixels.
        RECT now{};
        GetWindowRect(control, &now);
        const int dpi = WindowDpi(control);
        placed.width = UnscaleFromDpi(now.right - now.left, dpi);
        placed.height = UnscaleFromDpi(now.bottom - now.top, dpi);
    }
    const SkinRect moved{r.x, r.y, placed.width, placed.height};
    // Recording the kept size lets a later density change scale this control from its skin
    // rectangle instead of its pixel bounds.
    Remember(control, moved);
    const int dpi = WindowDpi(control);
    SetWindowPos(control, nullptr, ScaleToDpi(r.x, dpi), ScaleToDpi(r.y, dpi), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // RDW_UPDATENOW paints at once, frame included, since the move itself asked for no redraw.
    RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
}

void PlaceArrow(CPngButton& button, const CIniFile& layout, const wchar_t* section, const wchar_t* key,
                const wchar_t* originSection, const wchar_t* originKey, SkinSurface* image) {
    HWND control = button.GetSafeHwnd();
    if (!control) return;
    const SkinRect r = layout.ReadRect(section, key);
    const SkinRect origin = layout.ReadRect(originSection, originKey);
    PlaceAt(control, r, false);
    // All five looks share one image; only the origin, read from a different key, says where this
    // button's pictures are cut.
    button.SetSkin(origin.x, origin.y, SkinLooks{image, image, image, image, image}, true);
}

void ReplaceChildren(HWND dialog, int oldDpi, int newDpi) {
    // GW_HWNDNEXT walks only direct children; grandchildren keep their places relative to their
    // own parents.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        SkinRect r{};
        if (PlacedRect(child, r)) {
            const ScaledBox box = ScaleBox(r.x, r.y, std::max(r.width, 0), std::max(r.height, 0), newDpi);
            SetWindowPos(child, nullptr, box.left, box.top, box.right - box.left, box.bottom - box.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            continue;
        }
        RECT now{};
        GetWindowRect(child, &now);
        // The screen rectangle is converted to the dialog's client coordinates, where SetWindowPos
        // expects child positions.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&now), 2);
        // Each edge is scaled instead of the width, so neighbouring controls still meet: from 96
        // to 144 dpi, left 10 and right 50 become 15 and 75, a width of 60.
        SetWindowPos(child, nullptr, MulDiv(now.left, newDpi, oldDpi), MulDiv(now.top, newDpi, oldDpi),
                     MulDiv(now.right, newDpi, oldDpi) - MulDiv(now.left, newDpi, oldDpi),
                     MulDiv(now.bottom, newDpi, oldDpi) - MulDiv(now.top, newDpi, oldDpi),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void PlaceTextButtons(HWND dialog, const CIniFile& layout, std::span<const TextButton> buttons,
                      const SkinLooks& looks) {
    for (const TextButton& b : buttons) {
        (void)b.button.SubclassDlgItem(b.id, dialog);
        PlaceButton(b.button, layout, L"BUTTONINFO", b.key, looks);
        b.button.SetCaptionStyle(true, 10, L"Arial Unicode MS", kTextButtonColours,
                                 DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

}  // namespace kv::skin
