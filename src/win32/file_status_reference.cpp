#include "file_status.h"

#include "stat64i32.h"

namespace morvalen::detail {

std::int32_t query_file_status(const char* path, std::int64_t& access_time) noexcept
{
    // Zeroed first: the runtime need not fill the record when it fails.
    struct _stat64i32 buff{};
    const int result = _stat64i32(path, &buff);
    access_time = buff.st_atime;
    return result;
}

} // namespace morvalen::detail
