// The cached on-board profile of the keyboard behind the exchange. The exchange is the process's one link to
// the keyboard, so its cache is too: binding (and a test's reset of the link) empties it.
#pragma once

#include <atomic>

namespace kv {

[[nodiscard]] std::atomic<int>& ExchangeProfileCache();
void EmptyExchangeProfileCache();

}  // namespace kv
