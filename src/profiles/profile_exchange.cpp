/*
 * Reads profile data for import from either the profile data file or its JSON form, and exports
 * the working data in whichever form the target's extension names. Import picks its reader by the
 * file's first bytes. JSON is turned into file bytes with SerializeProfile and then validated and
 * parsed exactly like a binary file, so both forms meet the same bounds. A binary file is
 * validated, then read again and checked again before parsing, so the content comes from a single
 * read. JSON export serializes a copy taken under data's lock, adds the backup extras when given,
 * and replaces the target in one step.
 */
#include "profiles/profile_exchange.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "data/profile_file_format.h"
#include "profiles/profile_json.h"

namespace kv {

namespace {

// Larger JSON than this is no profile data: a full set of 100 macros of 2000 actions is about 25 MB.
constexpr std::uintmax_t kJsonSizeLimit = 64u << 20;

// Builds a refusal: the code picks the message class, formatError sets showFormatError, and reason
// is the one-line English detail.
ValidateResult Refused(int code, bool formatError, std::string reason) {
    ValidateResult r;
    r.code = code;
    r.showFormatError = formatError;
    r.reason = std::move(reason);
    return r;
}

// JSON goes to the file form first, so it passes exactly the checks and the parsing a file passes.
ValidateResult ReadJson(const std::filesystem::path& path, ProfileContent& out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return Refused(kValidateInvalid, false, "no such file");
    const auto size = std::filesystem::file_size(path, ec);
    // 64u << 20 is 64 MiB. When file_size fails, ec stays set and this check is skipped, so the
    // read below decides.
    if (!ec && size > kJsonSizeLimit) return Refused(kValidateInvalid, true, "the file is too large for profile data");
    std::vector<uint8_t> bytes;
    // An unreadable file is kValidateCannotOpen without a format error, matching
    // ValidateProfileFile's answer for a binary file.
    if (!ReadWholeFile(path, bytes)) return Refused(kValidateCannotOpen, false, "the file cannot be read");
    ProfileContent content;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!ProfileFromJsonText(text, content, error)) return Refused(kValidateInvalid, true, error);
    // A round trip through the file form: any JSON value outside what the binary layout can carry
    // fails ValidateProfileBytes or ParseProfileBytes here.
    const std::vector<uint8_t> file = SerializeProfile(content);
    ValidateResult r = ValidateProfileBytes(file);
    if (r.code != kValidateOk) return r;
    std::string why;
    // ParseProfileBytes assigns `out` only on success, so a refusal leaves the caller's content
    // untouched.
    if (!ParseProfileBytes(file, out, &why)) return Refused(kValidateInvalid, true, why);
    return r;
}

ValidateResult ReadBinary(const std::filesystem::path& path, ProfileContent& out) {
    ValidateResult r = ValidateProfileFile(path);
    if (r.code != kValidateOk) return r;
    // Read again for the content: a file changed since it was checked is checked again, never half taken.
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return Refused(kValidateCannotOpen, false, "the file cannot be read");
    // These bytes are validated in turn because the file may have changed after
    // ValidateProfileFile read it.
    r = ValidateProfileBytes(bytes);
    if (r.code != kValidateOk) return r;
    ProfileContent content;
    std::string why;
    if (!ParseProfileBytes(bytes, content, &why)) return Refused(kValidateInvalid, true, why);
    // Assigned only after every check has passed, so `out` is untouched on any refusal.
    out = std::move(content);
    return r;
}

}  // namespace

ProfileFileKind ProfileFileKindOf(const std::filesystem::path& path) {
    std::u16string ext = path.extension().u16string();
    // Folds only ASCII capitals. For example, "DATA.JSON" gives ".json" and so Json, while
    // "a.json.bak" has the extension ".bak" and is read as Binary.
    for (char16_t& c : ext)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return ext == u".json" ? ProfileFileKind::Json : ProfileFileKind::Binary;
}

ProfileFileKind ProfileFileKindOfContent(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char head[64] = {};
    in.read(head, sizeof head);
    // When the file cannot be opened, nothing is read and gcount is 0. The view is then empty and
    // the decision falls to the extension.
    const std::string_view bytes(head, static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    // The magic is compared low byte first, then high byte, as it lies in the little-endian file.
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == (kFileMagic & 0xFF) &&
        static_cast<uint8_t>(bytes[1]) == (kFileMagic >> 8))
        return ProfileFileKind::Binary;
    // Skips a UTF-8 byte order mark, then blanks, but only within the first 64 bytes. A file whose
    // first 64 bytes are all blanks falls back to its extension.
    std::size_t at = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n')) ++at;
    if (at < bytes.size() && bytes[at] == '{') return ProfileFileKind::Json;
    return ProfileFileKindOf(path);
}

ValidateResult ReadProfileForImport(const std::filesystem::path& path, ProfileContent& out) {
    return ProfileFileKindOfContent(path) == ProfileFileKind::Json ? ReadJson(path, out) : ReadBinary(path, out);
}

bool ExportProfile(const std::filesystem::path& path, ProfileData& data, BackupExtras* extras) {
    // Binary export goes through SaveProfileFile, which also rewrites the in-memory table's header
    // and text offsets.
    if (ProfileFileKindOf(path) == ProfileFileKind::Binary) return SaveProfileFile(path, data);
    ProfileContent copy;
    {
        // The lock is held only for the copy, so building and writing the JSON run without it.
        std::lock_guard<std::mutex> hold(data.lock);
        copy = data.content;
    }
    nlohmann::ordered_json json = ProfileToJson(copy);
    // When the extras cannot be added, nothing is written.
    if (extras != nullptr && !extras->AddTo(json)) return false;
    // The dump uses an indent of 2 and keeps non-ASCII text as UTF-8. Invalid UTF-8 is replaced
    // instead of throwing, and a trailing newline ends the file.
    const std::string text = json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    return WriteFileReplacing(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace kv
