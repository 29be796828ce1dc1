#include "file_status.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace morvalen::detail {

std::int32_t query_file_status(const char* path, std::int64_t& access_time) noexcept
{
    // stat's own system call on 64-bit systems (newfstatat), which gives
    // 64-bit seconds; on 32-bit ones, built with 64-bit time, the C library
    // asks statx and falls back by itself. As stat does, symbolic links are
    // followed, and no automount is triggered. The access time, the one
    // member read, holds 0 before the call, so a failed call leaves defined
    // content to read; zeroing the whole record would cost more than the
    // rest of the query.
    struct stat buff;
    static_assert(sizeof buff.st_atim.tv_sec == 8, "the access time needs 64-bit time: build with _TIME_BITS=64");
    buff.st_atim.tv_sec = 0;
    const int result = fstatat(AT_FDCWD, path, &buff, AT_NO_AUTOMOUNT);
    access_time = buff.st_atim.tv_sec;
    return result == 0 ? 0 : -1;
}

} // namespace morvalen::detail
