#include "file_status.h"

#include "morvalen.h"

namespace {

// 2^31 - 1, not 2^31: the remainder is below it in magnitude.
constexpr std::int32_t divisor = 2147483647;

// The high half of the access time is dropped before any arithmetic, so no
// 64-bit division takes place; the low half reads as two's complement.
constexpr std::int32_t low_32_bits(std::int64_t value) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

} // namespace

// The path is only read, but the exported declaration, and so its decorated
// name, takes a pointer to modifiable characters.
// cppcheck-suppress constParameterPointer
int fnmorvalen(char* path, TD1* out)
{
    // A null path never reaches the platform: the kernel's call has no
    // answer for one, and a Windows runtime ends the process over it.
    std::int64_t access_time = 0;
    const std::int32_t status = path != nullptr ? morvalen::detail::query_file_status(path, access_time) : -1;

    // The fields are written whatever the status; a host with no record to
    // fill still gets the status.
    if (out != nullptr) {
        const std::int32_t t = low_32_bits(access_time);
        out->quotient = t / divisor;
        out->remainder = t % divisor;
    }
    return status;
}
