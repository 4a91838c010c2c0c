/*
 * Implements IniFileStore by loading the whole file into lines, editing them in memory and writing
 * the whole file back on each call. Load decodes UTF-16LE after a byte order mark, or else takes
 * each byte as one character, and Store re-encodes in the form Load found. FindKey locates a
 * section and key by ASCII-case-insensitive name and reports the section's bounds. Write,
 * ReadSection and WriteSection use those bounds to replace, insert or splice lines. One mutex
 * serializes every call, so a load-modify-store cycle in this process is never interleaved with
 * another.
 */
#include <mutex>
#include <vector>

#include "profiles/profile_file.h"
#include "profiles/settings_store.h"

namespace kv {

namespace {

struct IniText {
    // Starts true, so a missing or empty file is written back as UTF-16LE with its byte order
    // mark.
    bool utf16 = true;
    std::vector<std::u16string> lines;
};

// Only ASCII A-Z are folded; any other character must match exactly.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::u16string_view Trim(std::u16string_view s) {
    // Carriage returns count as blanks, so a CR left at the edge of a line or value is trimmed
    // too.
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

IniText Load(const std::filesystem::path& file) {
    IniText t;
    std::vector<uint8_t> bytes;
    // An unreadable file yields no lines, the same as an empty one.
    if (!ReadWholeFile(file, bytes)) return t;
    std::u16string all;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        // Little-endian pairs follow the two-byte mark, and an odd trailing byte is dropped: a
        // 5-byte file gives one character.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            all.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    } else {
        // A non-empty file without the mark is 8-bit: each byte becomes the code point of the same
        // value.
        t.utf16 = bytes.empty();
        for (uint8_t b : bytes) all.push_back(static_cast<char16_t>(b));
    }
    std::size_t start = 0;
    // Running while start <= size keeps the text after the last newline as a line. For "a\n" this
    // gives "a" and "", and the trailing empty line is removed below.
    while (start <= all.size()) {
        std::size_t end = all.find(u'\n', start);
        if (end == std::u16string::npos) end = all.size();
        std::u16string line = all.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        t.lines.push_back(std::move(line));
        start = end + 1;
    }
    while (!t.lines.empty() && t.lines.back().empty()) t.lines.pop_back();
    return t;
}

bool Store(const std::filesystem::path& file, const IniText& t) {
    std::vector<uint8_t> bytes;
    if (t.utf16) {
        bytes = {0xFF, 0xFE};
    }
    auto put = [&](char16_t c) {
        if (t.utf16) {
            bytes.push_back(static_cast<uint8_t>(c));
            bytes.push_back(static_cast<uint8_t>(c >> 8));
        } else {
            // Characters above 0xFF cannot be kept in an 8-bit file and are written as '?'.
            bytes.push_back(c < 0x100 ? static_cast<uint8_t>(c) : static_cast<uint8_t>('?'));
        }
    };
    for (const auto& line : t.lines) {
        for (char16_t c : line) put(c);
        // Every line, the last included, ends in CR LF.
        put(u'\r');
        put(u'\n');
    }
    return WriteFileReplacing(file, bytes);
}

bool IsSection(std::u16string_view line, std::u16string_view* name) {
    line = Trim(line);
    // A header needs '[' first after trimming and a ']' somewhere after it. Text after ']' is
    // ignored and the name is trimmed, so "[ Main ] x" is section "Main".
    if (line.size() < 2 || line.front() != u'[') return false;
    const std::size_t close = line.find(u']');
    if (close == std::u16string_view::npos) return false;
    *name = Trim(line.substr(1, close - 1));
    return true;
}

// Index of the key's line within the section, or npos; sectionEnd gets the line after the section's last.
std::size_t FindKey(const IniText& t, std::u16string_view section, std::u16string_view key, std::size_t* sectionStart,
                    std::size_t* sectionEnd) {
    *sectionStart = std::u16string::npos;
    *sectionEnd = std::u16string::npos;
    // Only the first section with a matching name is searched; the loop returns inside it, so a
    // later section of the same name is never seen.
    for (std::size_t i = 0; i < t.lines.size(); ++i) {
        std::u16string_view name;
        if (!IsSection(t.lines[i], &name) || !SameName(name, section)) continue;
        *sectionStart = i;
        std::size_t j = i + 1;
        // Tracks the last non-blank line, so the section's end stops before trailing blank lines
        // and a new key is inserted ahead of them.
        std::size_t lastContent = i;
        for (; j < t.lines.size(); ++j) {
            std::u16string_view other;
            if (IsSection(t.lines[j], &other)) break;
            const std::u16string_view line = t.lines[j];
            if (!Trim(line).empty()) lastContent = j;
            const std::size_t eq = line.find(u'=');
            if (eq != std::u16string_view::npos && SameName(Trim(line.substr(0, eq)), key)) {
                *sectionEnd = j + 1;
                return j;
            }
        }
        *sectionEnd = lastContent + 1;
        return std::u16string::npos;
    }
    return std::u16string::npos;
}

std::mutex& FileLock() {
    // A function-local static, made on first use; it orders calls within this process only.
    static std::mutex m;
    return m;
}

}  // namespace

std::u16string IniFileStore::Read(const std::filesystem::path& file, std::u16string_view section,
                                  std::u16string_view key, std::u16string_view fallback) {
    std::lock_guard<std::mutex> hold(FileLock());
    const IniText t = Load(file);
    std::size_t start = 0, end = 0;
    const std::size_t at = FindKey(t, section, key, &start, &end);
    // The fallback is returned as given, neither trimmed nor unquoted.
    if (at == std::u16string::npos) return std::u16string(fallback);
    const std::u16string_view line = t.lines[at];
    // The value is everything after the first '=', trimmed. Matching quotes around it are removed,
    // so key = "a b" reads as a b.
    std::u16string_view value = Trim(line.substr(line.find(u'=') + 1));
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::u16string(value);
}

bool IniFileStore::Write(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key,
                         std::u16string_view value) {
    std::lock_guard<std::mutex> hold(FileLock());
    IniText t = Load(file);
    // A found line is replaced whole as key=value with no spaces, and the key is spelled as
    // passed, not as the file had it.
    std::u16string line(key);
    line += u'=';
    line += value;
    std::size_t start = 0, end = 0;
    const std::size_t at = FindKey(t, section, key, &start, &end);
    if (at != std::u16string::npos) {
        t.lines[at] = std::move(line);
    } else if (start != std::u16string::npos) {
        // A section without the key takes the new line after its last non-blank line.
        t.lines.insert(t.lines.begin() + static_cast<std::ptrdiff_t>(end), std::move(line));
    } else {
        // A missing section is appended at the file's end, with the key as its only line.
        std::u16string head = u"[";
        head += section;
        head += u"]";
        t.lines.push_back(std::move(head));
        t.lines.push_back(std::move(line));
    }
    return Store(file, t);
}

std::vector<std::u16string> IniFileStore::ReadSection(const std::filesystem::path& file, std::u16string_view section) {
    std::lock_guard<std::mutex> hold(FileLock());
    const IniText t = Load(file);
    std::vector<std::u16string> out;
    std::size_t start = 0, end = 0;
    (void)FindKey(t, section, std::u16string_view(), &start, &end);
    if (start == std::u16string::npos) return out;
    for (std::size_t i = start + 1; i < end; ++i) {
        const std::u16string_view line = Trim(t.lines[i]);
        // Blank lines and ';' comments are skipped, and lines without '=' are kept trimmed as they
        // stand.
        if (line.empty() || line.front() == u';') continue;
        const std::size_t eq = line.find(u'=');
        if (eq == std::u16string_view::npos) {
            out.emplace_back(line);
            continue;
        }
        std::u16string kept(Trim(line.substr(0, eq)));
        kept += u'=';
        kept += Trim(line.substr(eq + 1));
        out.push_back(std::move(kept));
    }
    return out;
}

bool IniFileStore::WriteSection(const std::filesystem::path& file, std::u16string_view section,
                                const std::vector<std::u16string>& lines) {
    std::lock_guard<std::mutex> hold(FileLock());
    IniText t = Load(file);
    std::size_t start = 0, end = 0;
    (void)FindKey(t, section, std::u16string_view(), &start, &end);
    if (start == std::u16string::npos) {
        std::u16string head = u"[";
        head += section;
        head += u"]";
        t.lines.push_back(std::move(head));
        // A missing section is appended with the given lines as its body.
        t.lines.insert(t.lines.end(), lines.begin(), lines.end());
    } else {
        // The body up to its last non-blank line is replaced; blank lines after it stay and follow
        // the new lines.
        t.lines.erase(t.lines.begin() + static_cast<std::ptrdiff_t>(start + 1), t.lines.begin() + static_cast<std::ptrdiff_t>(end));
        t.lines.insert(t.lines.begin() + static_cast<std::ptrdiff_t>(start + 1), lines.begin(), lines.end());
    }
    return Store(file, t);
}

}  // namespace kv
