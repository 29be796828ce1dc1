// The file-status layer of the runtime-free module: the system's own
// attribute query, with no C runtime between the module and kernel32.
#include "file_status.h"

#include <cstdint>

#include "path_rules.h"

// A named namespace, not an anonymous one: the compiler names an anonymous
// namespace's types in the PDB after a hash of the source's full path, which
// would differ from one checkout to another.
namespace morvalen::runtime_free {

using BOOL = int;
using DWORD = std::uint32_t;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};
static_assert(sizeof(WIN32_FILE_ATTRIBUTE_DATA) == 36, "the system's record is 36 bytes");

// GET_FILEEX_INFO_LEVELS' one level, which fills WIN32_FILE_ATTRIBUTE_DATA.
constexpr int GetFileExInfoStandard = 0;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;

// A FILETIME counts 100 ns ticks since 1601-01-01 00:00:00 UTC; 10^7 ticks
// are 2^7 * 5^7.
constexpr unsigned ticks_per_second_shift = 7;
constexpr std::uint32_t five_to_the_seventh = 78125;
constexpr std::int64_t seconds_from_1601_to_1970 = 11644473600;

// floor(ticks / 10^7). A 64-bit machine divides by the constant with one
// multiplication. On x86 a 64-bit division calls a helper of the C runtime,
// and this module has none, so there the division is long division by
// bytes in 32-bit arithmetic: the remainder stays below 5^7 < 2^17, so a
// remainder and a byte fit in 25 bits.
static std::uint64_t whole_seconds(std::uint64_t ticks) noexcept
{
    const std::uint64_t dividend = ticks >> ticks_per_second_shift;
    if constexpr (sizeof(void*) == 8) {
        return dividend / five_to_the_seventh;
    }
    const std::uint32_t halves[2] = {static_cast<std::uint32_t>(dividend >> 32), static_cast<std::uint32_t>(dividend)};
    std::uint64_t quotient = 0;
    std::uint32_t remainder = 0;
    for (const std::uint32_t half : halves) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            const std::uint32_t digit = (remainder << 8) | ((half >> shift) & 0xFFU);
            quotient = (quotient << 8) | (digit / five_to_the_seventh);
            remainder = digit % five_to_the_seventh;
        }
    }
    return quotient;
}

// The file system keeps a time as a signed count of ticks; before 1601 it
// is negative, and the seconds are rounded toward minus infinity. Out of
// line, so that the system's call stays in the query's own frame: a call
// made after the system's returns cheaply, while each frame that is left
// after it costs a return the processor mispredicts.
static __declspec(noinline) std::int64_t seconds_since_1970(const FILETIME& time) noexcept
{
    const std::uint64_t bits = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    const bool before_1601 = (bits >> 63) != 0;
    // For a negative count t, ~t is -t - 1, and floor(t / n) is
    // -(floor((-t - 1) / n)) - 1; neither overflows.
    const std::int64_t since_1601 = before_1601 ? -static_cast<std::int64_t>(whole_seconds(~bits)) - 1
                                                : static_cast<std::int64_t>(whole_seconds(bits));
    return since_1601 - seconds_from_1601_to_1970;
}

} // namespace morvalen::runtime_free

// The system's name, declared here because the module is built without the
// platform's headers.
extern "C" {
__declspec(dllimport) morvalen::runtime_free::BOOL __stdcall GetFileAttributesExA(const char* name, int level,
                                                                                  void* information);
}

namespace morvalen::detail {

using namespace morvalen::runtime_free;

std::int32_t query_file_status(const char* path, std::int64_t& access_time) noexcept
{
    // The path goes to the system as given, in the ANSI code page, as the
    // runtime's own query passes it.
    // On failure there is no record to read; the caller's value stands.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExA(path, GetFileExInfoStandard, &data) == 0) {
        return -1;
    }
    // The system reads "dir\" as the directory; the runtime refuses it, and
    // so does this build, so that both flavours give a host one answer.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && morvalen::win32::ends_in_separator_past_root(path)) {
        return -1;
    }
    access_time = seconds_since_1970(data.ftLastAccessTime);
    return 0;
}

} // namespace morvalen::detail
