// What the main window's files share: the control ids of its button groups and the numbers of its
// full-window pictures. Main window's thread only.
#pragma once

#include "ui/resource_ids.h"

namespace kv::main_window {

inline constexpr int kGKeyButtons[] = {IDC_G1, IDC_G2, IDC_G3, IDC_G4, IDC_G5, IDC_G6, IDC_G7, IDC_G8, IDC_G9};
inline constexpr int kDKeys[] = {1016, 1017, 1018, 1019, 1020, 1021};  // D1-D6 (no place in this skin)

// Picture numbers of SkinPicture.
enum Pic { N = 0, H = 1, P = 2, D = 3, N2 = 4, H2 = 5, P2 = 6, D2 = 7, ARROW = 8, COLOR0 = 9, COLOR1 = 10 };

}  // namespace kv::main_window
