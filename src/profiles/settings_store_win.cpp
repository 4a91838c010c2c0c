// The profile settings store on Windows: the private-profile string functions, one value per call, so
// each value reaches the disk the moment it changes.
#include <windows.h>

#include <string>
#include <vector>

#include "profiles/settings_store.h"

namespace kv {

namespace {

// Copies each UTF-16 unit into one wchar_t, which keeps the text unchanged where wchar_t is 16
// bits, as on Windows.
std::wstring Wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

class PrivateProfileStore final : public SettingsStore {
public:
    std::u16string Read(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key,
                        std::u16string_view fallback) override {
        const std::wstring f = file.wstring(), s = Wide(section), k = Wide(key), d = Wide(fallback);
        std::vector<wchar_t> buf(1024);
        for (;;) {
            const DWORD n = GetPrivateProfileStringW(s.c_str(), k.c_str(), d.c_str(), buf.data(),
                                                     static_cast<DWORD>(buf.size()), f.c_str());
            // GetPrivateProfileStringW returns the buffer size minus one when it cuts the value,
            // so n + 1 < size means the value fit. The buffer grows 1024, 4096, 16384, 65536
            // characters; at 65536 a cut value is returned as it is.
            if (n + 1 < buf.size() || buf.size() >= (1u << 16)) return std::u16string(buf.data(), buf.data() + n);
            buf.resize(buf.size() * 4);  // the value filled the buffer: ask again with more room
        }
    }
    bool Write(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key,
               std::u16string_view value) override {
        return WritePrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(value).c_str(),
                                          file.wstring().c_str()) != 0;
    }
    std::vector<std::u16string> ReadSection(const std::filesystem::path& file, std::u16string_view section) override {
        const std::wstring f = file.wstring(), s = Wide(section);
        std::vector<wchar_t> buf(4096);
        DWORD n = 0;
        for (;;) {
            n = GetPrivateProfileSectionW(s.c_str(), buf.data(), static_cast<DWORD>(buf.size()), f.c_str());
            // For a section the cut case returns the size minus two, hence n + 2. Growth goes from
            // 4096 to 1048576 characters in steps of four, then stops with what fit.
            if (n + 2 < buf.size() || buf.size() >= (1u << 20)) break;
            buf.resize(buf.size() * 4);  // the section filled the buffer: ask again with more room
        }
        std::vector<std::u16string> lines;
        // The buffer holds NUL-terminated lines back to back, ending with an empty one; each line
        // is trimmed to match the native store's form.
        for (DWORD i = 0; i < n;) {
            const std::wstring_view line(buf.data() + i);
            if (line.empty()) break;
            lines.push_back(Trimmed(line));
            i += static_cast<DWORD>(line.size()) + 1;
        }
        return lines;
    }
    bool WriteSection(const std::filesystem::path& file, std::u16string_view section,
                      const std::vector<std::u16string>& lines) override {
        // Each line ends in NUL and one more NUL closes the block, the double-NUL list
        // WritePrivateProfileSectionW takes. It replaces the section's whole content.
        std::wstring block;
        for (const auto& line : lines) {
            block.append(line.begin(), line.end());
            block.push_back(L'\0');
        }
        block.push_back(L'\0');
        return WritePrivateProfileSectionW(Wide(section).c_str(), block.c_str(), file.wstring().c_str()) != 0;
    }

private:
    // "key = value" as "key=value", the way the native store gives it.
    static std::u16string Trimmed(std::wstring_view line) {
        // Blanks and tabs are trimmed from both ends, carriage returns only from the end.
        auto trim = [](std::wstring_view v) {
            while (!v.empty() && (v.front() == L' ' || v.front() == L'\t')) v.remove_prefix(1);
            while (!v.empty() && (v.back() == L' ' || v.back() == L'\t' || v.back() == L'\r')) v.remove_suffix(1);
            return v;
        };
        // Only the first '=' splits key from value, so '=' inside a value is kept.
        const std::size_t eq = line.find(L'=');
        std::wstring out;
        if (eq == std::wstring_view::npos) {
            out = trim(line);
        } else {
            out = trim(line.substr(0, eq));
            out += L'=';
            out += trim(line.substr(eq + 1));
        }
        return std::u16string(out.begin(), out.end());
    }
};

}  // namespace

SettingsStore& PlatformSettingsStore() {
    // A single store for the process, made on the first call and shared by every caller.
    static PrivateProfileStore store;
    return store;
}

}  // namespace kv
