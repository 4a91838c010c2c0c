// On Windows the HID service library is "Quorvex.dll" in the program's own folder. The program runs with
// administrator rights, so it is loaded by its full path, and the library's own dependencies are looked for
// only in its folder and in System32: the working directory and the search path never supply a library.
#include <windows.h>

#include <string>
#include <vector>

#include "device/hid_binding.h"

namespace kv {
namespace {

std::filesystem::path ModuleFile(HMODULE module) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), n));
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

std::filesystem::path ServiceLibraryPath() {
    const std::filesystem::path exe = ModuleFile(nullptr);
    if (exe.empty()) return {};
    return exe.parent_path() / L"Quorvex.dll";
}

void* LoadServiceLibrary(const std::filesystem::path& path) {
    if (!path.is_absolute()) return nullptr;
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

ServiceProc LoadedLibraryExport(void* library, const char* name) {
    return reinterpret_cast<ServiceProc>(GetProcAddress(static_cast<HMODULE>(library), name));
}

std::filesystem::path LoadedLibraryFile(void* library) { return ModuleFile(static_cast<HMODULE>(library)); }

std::string LibraryPathText(const std::filesystem::path& path) {
    const std::wstring& w = path.native();
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace kv
