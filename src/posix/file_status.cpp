#include "file_status.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace morvalen::detail {

namespace {

// stat itself, for kernels and sandboxes that refuse statx.
std::int32_t query_with_stat(char* path, std::int64_t& access_time) noexcept
{
    struct stat buff {};
    const int result = stat(path, &buff);
    access_time = buff.st_atim.tv_sec;
    return result == 0 ? 0 : -1;
}

} // namespace

std::int32_t query_file_status(char* path, std::int64_t& access_time) noexcept
{
    // The access time, the one member read, holds 0 before the call, so a
    // failed call leaves defined content to read; zeroing all 256 bytes would
    // cost more than the rest of the query. Only the access time is asked
    // for. As stat does, symbolic links are followed and no automount is
    // triggered.
    struct statx buff;
    buff.stx_atime.tv_sec = 0;
    if (statx(AT_FDCWD, path, AT_NO_AUTOMOUNT, STATX_ATIME, &buff) == 0) {
        access_time = buff.stx_atime.tv_sec;
        return 0;
    }
    // A kernel without statx says ENOSYS; a seccomp filter that refuses it
    // says EPERM, which no lookup of a path gives.
    if (errno == ENOSYS || errno == EPERM) {
        return query_with_stat(path, access_time);
    }
    access_time = buff.stx_atime.tv_sec;
    return -1;
}

} // namespace morvalen::detail
