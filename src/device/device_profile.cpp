// The keyboard's current on-board profile, cached (-1 = empty). Read and written from the main window's
// thread and from worker threads; the cache is an atomic, the exchanges serialise themselves.
#include "device/device_profile.h"

#include "device/keyboard.h"

namespace kv {
namespace {
constexpr int kEmpty = -1;
}  // namespace

std::atomic<int>& ExchangeProfileCache() {
    static std::atomic<int> cache{kEmpty};
    return cache;
}

void EmptyExchangeProfileCache() { ExchangeProfileCache().store(kEmpty); }

int Keyboard::GetDeviceProfile() {
    const int cached = ProfileCache().load();
    if (cached != kEmpty) return cached;
    uint8_t info[kInfoSize] = {};
    if (ReadInfo(info) != kResultSuccess) return kEmpty;
    ProfileCache().store(info[kInfoProfileOffset]);
    return info[kInfoProfileOffset];
}

int Keyboard::WriteDeviceProfile(int profile) {
    if (profile < 0 || profile > 2) return kResultBadProfile;
    uint8_t info[kInfoSize] = {};
    const int read = ReadInfo(info);
    if (read != kResultSuccess) return read;
    info[kInfoProfileOffset] = static_cast<uint8_t>(profile);
    const int written = WriteInfo(info);
    ProfileCache().store(written == kResultSuccess ? profile : kEmpty);
    return written;
}

void Keyboard::ClearDeviceProfileCache() { ProfileCache().store(kEmpty); }

int Keyboard::CachedDeviceProfile() {
    const int cached = ProfileCache().load();
    return cached == kEmpty ? -1 : cached;
}

}  // namespace kv
