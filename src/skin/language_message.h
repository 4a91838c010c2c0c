// The message that tells a window the user chose another language: the main window sends it to itself and
// to every dialog open over it. wParam carries the tag, lParam the new language's index.
#pragma once

#include <cstdint>

namespace kv {

inline constexpr unsigned MSG_LANGUAGE = 0x5041;
inline constexpr uint32_t TAG_LANGUAGE = 0x4C414E47;  // "LANG"

}  // namespace kv
