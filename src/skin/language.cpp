/*
 * Picks which of the supported languages texts are shown in and reads each text from that
 * language's INI file in the program's folder. The chosen id lives in a LanguageStore:
 * GetLanguageId reads it, or derives it from the system language and stores it. GetLanguageIndex
 * turns that id into a position in kLanguageIds. The lookups build the file name from that
 * position. Each function without a store argument uses PlatformLanguageStore.
 */
#include "skin/language.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <utility>

namespace kv {
namespace {

// One row of kSystemLanguageMap: a system id and the supported id it is shown as.
struct LanguageMapRow {
    uint32_t systemId;
    uint32_t languageId;
};

// System default language -> supported language, searched in this order.
constexpr LanguageMapRow kSystemLanguageMap[] = {
    {0x0C04, 0x0804},
    {0x1004, 0x0404},
    {0x0809, 0x0409}, {0x0C09, 0x0409}, {0x1009, 0x0409}, {0x1409, 0x0409}, {0x1809, 0x0409},
    {0x1C09, 0x0409}, {0x2009, 0x0409}, {0x2409, 0x0409}, {0x2809, 0x0409}, {0x2C09, 0x0409},
    {0x080C, 0x040C}, {0x2C0C, 0x040C}, {0x0C0C, 0x040C}, {0x240C, 0x040C}, {0x300C, 0x040C},
    {0x3C0C, 0x040C}, {0x140C, 0x040C}, {0x340C, 0x040C}, {0x180C, 0x040C}, {0x380C, 0x040C},
    {0xE40C, 0x040C}, {0x200C, 0x040C}, {0x280C, 0x040C}, {0x100C, 0x040C}, {0x1C0C, 0x040C},
};
// Fixes the row count, so adding or dropping a row without updating this check fails the build.
static_assert(std::size(kSystemLanguageMap) == 27);

// Linear search of kLanguageIds; -1 marks an id that is not supported.
int IndexOfLanguage(uint32_t id) {
    for (int i = 0; i < kLanguageCount; ++i)
        if (kLanguageIds[i] == id) return i;
    return -1;
}

std::wstring Lookup(LanguageStore& store, std::string_view section, std::string_view key, int languageIndex) {
    const std::filesystem::path file = store.ProgramDirectory() / LanguageFileName(languageIndex);
    std::optional<std::wstring> value = store.ReadIniValue(file, section, key);
    if (!value) return kMissingText;
    // Longer values are cut to 259 characters (kLanguageTextCapacity - 1); a missing file or key
    // gives kMissingText instead.
    if (value->size() > kLanguageTextCapacity - 1) value->resize(kLanguageTextCapacity - 1);
    return std::move(*value);
}

}  // namespace

uint32_t MapSystemLanguage(uint32_t systemLanguageId) {
    for (const auto& row : kSystemLanguageMap)
        if (row.systemId == systemLanguageId) return row.languageId;
    // First matching row wins; an id with no row passes through unchanged, so a supported id such
    // as 0x0409 maps to itself.
    return systemLanguageId;
}

std::string LanguageFileName(int languageIndex) {
    // An index out of range falls back to the first language rather than reading outside
    // kLanguageIds.
    if (languageIndex < 0 || languageIndex >= kLanguageCount) languageIndex = 0;
    char name[16];
    // Four uppercase hex digits: index 3 gives "Lang040C.ini", 12 characters plus the terminator,
    // within the 16-byte buffer.
    std::snprintf(name, sizeof name, "Lang%04X.ini", static_cast<unsigned>(kLanguageIds[languageIndex]));
    return name;
}

int GetLanguageId(LanguageStore& store) {
    std::optional<uint32_t> stored = store.ReadStoredLanguageId();
    if (!stored) {
        // A missing value is stored as 0 first, so the store always holds a value afterwards; 0
        // means "derive from the system language".
        store.WriteStoredLanguageId(0);
        stored = 0;
    }
    // A non-zero stored id is returned as it is, even if unsupported; GetLanguageIndex then maps
    // it to index 0.
    if (*stored != 0) return static_cast<int>(*stored);

    uint32_t id = MapSystemLanguage(store.SystemLanguageId());
    // An unsupported result is replaced by kFallbackLanguageId before being stored, so the system
    // is consulted only once.
    if (IndexOfLanguage(id) < 0) id = kFallbackLanguageId;
    store.WriteStoredLanguageId(id);
    return static_cast<int>(id);
}

int GetLanguageId() { return GetLanguageId(PlatformLanguageStore()); }

int GetLanguageIndex(LanguageStore& store) {
    const int index = IndexOfLanguage(static_cast<uint32_t>(GetLanguageId(store)));
    return index < 0 ? 0 : index;
}

int GetLanguageIndex() { return GetLanguageIndex(PlatformLanguageStore()); }

bool ChooseLanguage(LanguageStore& store, int languageIndex) {
    // The bounds check keeps the store untouched for an index outside 0 to kLanguageCount - 1.
    if (languageIndex < 0 || languageIndex >= kLanguageCount) return false;
    store.WriteStoredLanguageId(kLanguageIds[languageIndex]);
    return true;
}

bool ChooseLanguage(int languageIndex) { return ChooseLanguage(PlatformLanguageStore(), languageIndex); }

std::wstring LookupText(LanguageStore& store, std::string_view key, int languageIndex) {
    return Lookup(store, kTextSection, key, languageIndex);
}
std::wstring LookupText(std::string_view key, int languageIndex) {
    return LookupText(PlatformLanguageStore(), key, languageIndex);
}

std::wstring LookupLightText(LanguageStore& store, std::string_view key, int languageIndex) {
    return Lookup(store, kLightSection, key, languageIndex);
}
std::wstring LookupLightText(std::string_view key, int languageIndex) {
    return LookupLightText(PlatformLanguageStore(), key, languageIndex);
}

std::wstring LookupModeText(LanguageStore& store, std::string_view key, int languageIndex) {
    return Lookup(store, kModeSection, key, languageIndex);
}
std::wstring LookupModeText(std::string_view key, int languageIndex) {
    return LookupModeText(PlatformLanguageStore(), key, languageIndex);
}
std::wstring LookupModeText(int effect, int languageIndex) {
    // The effect number becomes its decimal key, e.g. 12 looks up "12" in section "MODE".
    return LookupModeText(std::to_string(effect), languageIndex);
}

std::wstring CurrentLanguageTexts::Text(std::string_view key) const {
    LanguageStore& store = PlatformLanguageStore();
    // The language index is read again on every call, so a choice made in between applies to the
    // next text.
    return LookupText(store, key, GetLanguageIndex(store));
}

}  // namespace kv
