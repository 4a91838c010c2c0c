// Profile data as readable JSON (kvtool dump and build, and the program's export and import as JSON): per
// profile the assigned keys by name with their assignment, the macros with their actions, the texts.
// Building from a dump gives the same file. Nothing here throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "data/profile_data.h"

namespace kv {

[[nodiscard]] nlohmann::ordered_json ProfileToJson(const ProfileContent& content);
// False with a message naming the element (e.g. "macros[2].actions[0].delay: ...") when the JSON does not
// describe profile data.
[[nodiscard]] bool ProfileFromJson(const nlohmann::json& json, ProfileContent& out, std::string& error);

// The same from and to text: two-space indentation; a text that is not valid JSON is refused with the
// parser's message.
[[nodiscard]] std::string ProfileJsonText(const ProfileContent& content);
[[nodiscard]] bool ProfileFromJsonText(std::string_view text, ProfileContent& out, std::string& error);

// A text as this form writes it: a JSON string, or an array of UTF-16 code units when it is not valid
// UTF-16; and its reading back (throws std::exception on a value that is neither, for a caller's catch).
[[nodiscard]] nlohmann::ordered_json JsonTextValue(std::u16string_view text);
// Bytes as lower-case hexadecimal digits, two a byte, and back (false unless exactly 2 * n digits).
[[nodiscard]] std::string HexOfBytes(const uint8_t* p, std::size_t n);
[[nodiscard]] bool BytesOfHex(const std::string& s, uint8_t* out, std::size_t n);
[[nodiscard]] std::u16string TextFromJsonValue(const nlohmann::json& value);

}  // namespace kv
