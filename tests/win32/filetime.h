// FILETIME, which counts 100 ns ticks since 1601-01-01, against signed
// seconds since 1970-01-01 00:00:00 UTC.
#ifndef MORVALEN_TEST_FILETIME_H
#define MORVALEN_TEST_FILETIME_H

#include <windows.h>

#include <cstdint>

namespace morvalen::test {

constexpr std::int64_t filetime_ticks_per_second = 10000000;
// The ticks from 1601 to 1970: 134774 days of 86400 s make 11644473600 s.
constexpr std::int64_t filetime_epoch_ticks = 116444736000000000;

// Rounded toward minus infinity.
inline std::int64_t seconds_since_epoch(const FILETIME& time)
{
    const std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    const std::int64_t since_epoch = static_cast<std::int64_t>(ticks) - filetime_epoch_ticks;
    // Division truncates toward zero, so a negative remainder takes off one more: -1 tick gives 0
    // - 1 = -1, while -10000000 ticks leave no remainder and give -1.
    return since_epoch / filetime_ticks_per_second - (since_epoch % filetime_ticks_per_second < 0 ? 1 : 0);
}

// False when FILETIME cannot hold `seconds`.
inline bool filetime_from_seconds(std::int64_t seconds, FILETIME& time)
{
    // Dividing the limits keeps the check itself from overflowing. The lowest second accepted,
    // -11644473600, gives tick 0, and the upper limit keeps ticks within int64_t, as
    // seconds_since_epoch needs.
    if (seconds > (INT64_MAX - filetime_epoch_ticks) / filetime_ticks_per_second ||
        seconds < -filetime_epoch_ticks / filetime_ticks_per_second) {
        return false;
    }
    const auto ticks = static_cast<std::uint64_t>(seconds * filetime_ticks_per_second + filetime_epoch_ticks);
    time.dwLowDateTime = static_cast<DWORD>(ticks);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return true;
}

} // namespace morvalen::test

#endif
