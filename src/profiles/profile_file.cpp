/*
 * Checks, parses and writes the profile data file: a fixed-size assignment table whose first bytes
 * hold the header, then macroCount fixed-size macro records, then a string area of zero-terminated
 * UTF-16 texts that the text slots point into by offset. Validation looks only at the length and
 * the header. Parsing bounds every count and offset by the real length and builds a fresh
 * ProfileContent, which goes to the caller only on success. Serializing packs the texts and writes
 * a header that matches them. Save copies that table back into memory under data's lock. Reading
 * goes through ReadWholeFile, which also reports whether the file opened, so Load can tell a
 * missing file from a short read.
 */
#include "profiles/profile_file.h"

#include <algorithm>
#include <fstream>
#include <new>
#include <system_error>

#include "core/little_endian.h"
#include "data/profile_file_format.h"

namespace kv {

namespace {

// The text at a string-area offset (rounded down to even), up to its terminator. False when the offset
// lies outside the area or no terminator follows inside it.
bool TextAt(std::span<const uint8_t> area, uint32_t offset, std::u16string& out) {
    // Example: with a 6-byte area and offset 3, reading starts at 2 and then tries 4. If neither
    // character is zero, `at` reaches 6, the loop ends and the result is false.
    std::size_t at = offset & ~uint32_t{1};
    out.clear();
    // Needs two whole bytes per character, so an odd trailing byte is never read.
    while (at + 1 < area.size()) {
        const char16_t c = static_cast<char16_t>(le::U16(area.data() + at));
        if (c == u'\0') return true;
        out.push_back(c);
        at += 2;
    }
    return false;
}

}  // namespace

ValidateResult ValidateProfileBytes(std::span<const uint8_t> bytes) {
    ValidateResult r;
    if (bytes.size() < kFileMinSize) {
        // Too short to hold a header: invalid, but not reported as a format error.
        r.reason = "file is " + std::to_string(bytes.size()) + " bytes, shorter than the 32832-byte minimum";
        // The code stays kValidateInvalid and showFormatError stays false.
        return r;
    }
    const FileHeader h = ParseFileHeader(bytes.data());
    // HeaderProblem gets the real length; a non-empty reason counts as a format error.
    r.reason = HeaderProblem(h, bytes.size());
    if (!r.reason.empty()) {
        r.showFormatError = true;
        return r;
    }
    r.code = kValidateOk;
    return r;
}

ValidateResult ValidateProfileFile(const std::filesystem::path& path) {
    ValidateResult r;
    std::error_code ec;
    // A missing path, or one whose status cannot be read, is invalid but is neither a format error
    // nor kValidateCannotOpen.
    if (!std::filesystem::is_regular_file(path, ec)) {
        r.reason = "no such file";
        return r;
    }
    const auto size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    // A failed size query or stream open is kValidateCannotOpen.
    if (ec || !in) {
        r.code = kValidateCannotOpen;
        r.reason = "the file cannot be opened for reading";
        return r;
    }
    // Sizes beyond 32 bits or below the minimum are invalid without a format error.
    if (size > 0xFFFFFFFFull || size < kFileMinSize) {
        r.reason = "file is " + std::to_string(size) + " bytes, outside 32832 bytes to 4 GiB";
        return r;
    }
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        r.code = kValidateNoMemory;
        r.reason = "out of memory";
        return r;
    }
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short read, for example because the file shrank after its size was taken, is
    // kValidateCannotOpen.
    if (static_cast<std::size_t>(in.gcount()) != bytes.size()) {
        r.code = kValidateCannotOpen;
        r.reason = "the file could not be read to its end";
        return r;
    }
    return ValidateProfileBytes(bytes);
}

bool ParseProfileBytes(std::span<const uint8_t> bytes, ProfileContent& out, std::string* reason) {
    auto fail = [reason](std::string why) {
        if (reason) *reason = std::move(why);
        return false;
    };
    if (bytes.size() < kFileMinSize)
        return fail("file is " + std::to_string(bytes.size()) + " bytes, shorter than the 32832-byte minimum");
    const FileHeader h = ParseFileHeader(bytes.data());
    // The count is bounded before it is used in any arithmetic.
    if (h.macroCount > kMaxMacros) return fail("macro count " + std::to_string(h.macroCount) + " is more than 100");
    // Worked in 64 bits, so the product and the later sum with stringSize cannot wrap. With a
    // macroCount of 2, the records end two record sizes past the table and must fit inside the
    // bytes.
    const uint64_t macrosEnd = kAssignmentTableSize + uint64_t{h.macroCount} * kMacroRecordSize;
    if (macrosEnd > bytes.size())
        return fail("the header's " + std::to_string(h.macroCount) + " macros end at byte " + std::to_string(macrosEnd) +
                    ", beyond the file's " + std::to_string(bytes.size()) + " bytes");
    if (macrosEnd + h.stringSize > bytes.size())
        return fail("the header's " + std::to_string(h.stringSize) + "-byte string area ends beyond the file's " +
                    std::to_string(bytes.size()) + " bytes");

    ProfileContent c;
    std::copy_n(bytes.begin(), kAssignmentTableSize, c.table.begin());
    c.macros.resize(h.macroCount);
    for (std::size_t i = 0; i < h.macroCount; ++i)
        DecodeMacroRecord(bytes.data() + kAssignmentTableSize + i * kMacroRecordSize, c.macros[i]);
    // The string area starts right after the last record. Bytes after its end are ignored.
    const auto area = bytes.subspan(static_cast<std::size_t>(macrosEnd), h.stringSize);
    std::u16string text;
    for (std::size_t section = 0; section < kSectionCount; ++section) {
        for (std::size_t k = 0; k < kSlotsPerSection; ++k) {
            // Slots are read from the freshly copied table, so each text is found through the
            // file's own offsets.
            const KeySlot slot = ReadSlot(c.Table(), section, k);
            if (!TypeHasText(slot.type)) continue;
            // Every program or text slot keeps a text; one that cannot be read becomes empty, so saving
            // never points the slot at another slot's text.
            if (!TextAt(area, slot.value, text)) text.clear();
            c.SetText(SlotNumber(section, k), text);
        }
    }
    out = std::move(c);
    return true;
}

std::vector<uint8_t> SerializeProfile(const ProfileContent& content) {
    // Copied, then cut or padded to exactly the table's size.
    std::vector<uint8_t> table = content.table;
    table.resize(kAssignmentTableSize);
    // Macros beyond kMaxMacros are not written.
    const std::size_t n = std::min(content.macros.size(), kMaxMacros);
    const std::vector<uint8_t> area =
        PackTexts(content, std::span<uint8_t, kAssignmentTableSize>(table.data(), kAssignmentTableSize));
    // The header is written after packing, so it records the count and area size actually stored.
    WriteFileHeader(table.data(), static_cast<uint16_t>(n), static_cast<uint32_t>(area.size()));

    std::vector<uint8_t> bytes(FileTotalSize(n, area.size()));
    std::copy(table.begin(), table.end(), bytes.begin());
    for (std::size_t i = 0; i < n; ++i)
        EncodeMacroRecord(content.macros[i], bytes.data() + kAssignmentTableSize + i * kMacroRecordSize);
    // The string area goes right after the n records, where ParseProfileBytes looks for it.
    std::copy(area.begin(), area.end(), bytes.begin() + static_cast<std::ptrdiff_t>(kAssignmentTableSize + n * kMacroRecordSize));
    return bytes;
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out, bool* couldOpen) {
    // couldOpen turns true only once the file has opened and its size is within 32 bits. A larger
    // file therefore reports not opened, and Load treats it as Missing.
    if (couldOpen) *couldOpen = false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const auto size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in || size > 0xFFFFFFFFull) return false;
    if (couldOpen) *couldOpen = true;
    try {
        out.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // True only when every byte was read.
    return static_cast<std::size_t>(in.gcount()) == out.size();
}

LoadResult LoadProfileFile(const std::filesystem::path& path, ProfileData& data, std::string* reason) {
    std::vector<uint8_t> bytes;
    bool opened = false;
    // The file is read before the lock is taken, so the I/O never holds data's lock.
    const bool read = ReadWholeFile(path, bytes, &opened);
    std::lock_guard<std::mutex> hold(data.lock);
    if (!opened) {
        // Missing resets the content to the default block; Malformed, below, leaves it as it was.
        data.content = ProfileContent{};
        if (reason) *reason = "the file does not exist or cannot be opened";
        return LoadResult::Missing;
    }
    if (!read) {
        if (reason) *reason = "the file could not be read to its end";
        return LoadResult::Malformed;
    }
    // ParseProfileBytes writes data.content only when the parse succeeds.
    return ParseProfileBytes(bytes, data.content, reason) ? LoadResult::Loaded : LoadResult::Malformed;
}

bool SaveProfileFile(const std::filesystem::path& path, ProfileData& data) {
    std::vector<uint8_t> bytes;
    {
        std::lock_guard<std::mutex> hold(data.lock);
        bytes = SerializeProfile(data.content);
        // The table in memory follows what was written: its header and the texts' packed offsets.
        std::copy_n(bytes.begin(), kAssignmentTableSize, data.content.table.begin());
        // The write runs while the lock is held, so the content cannot change between serializing
        // it and writing it.
        return WriteFileReplacing(path, bytes);
    }
}

bool SaveWorkingProfileFile(const std::filesystem::path& path, ProfileData& data) {
    std::error_code ec;
    // A missing working file returns false here and is not created.
    if (!std::filesystem::exists(path, ec)) return false;
    return SaveProfileFile(path, data);
}

bool CreateDefaultProfileFile(const std::filesystem::path& path) {
    // A default-constructed content gives the default block.
    const ProfileContent c;
    return WriteFileReplacing(path, SerializeProfile(c));
}

}  // namespace kv
