// Natively the HID service library is libquorvex.so beside the executable, opened by its full path so that
// neither the working directory nor the library search path can supply another one.
#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "device/hid_binding.h"

namespace kv {
namespace {

std::filesystem::path ExecutableFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(n))).parent_path();
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

std::filesystem::path ServiceLibraryPath() {
    const std::filesystem::path folder = ExecutableFolder();
    if (folder.empty()) return {};
    return folder / "libquorvex.so";
}

void* LoadServiceLibrary(const std::filesystem::path& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

ServiceProc LoadedLibraryExport(void* library, const char* name) {
    return reinterpret_cast<ServiceProc>(dlsym(library, name));
}

std::filesystem::path LoadedLibraryFile(void* library) {
    Dl_info info{};
    void* init = dlsym(library, "Init");
    if (init == nullptr || dladdr(init, &info) == 0 || info.dli_fname == nullptr) return {};
    return std::filesystem::path(info.dli_fname);
}

std::string LibraryPathText(const std::filesystem::path& path) { return path.string(); }

}  // namespace kv
