#include "file_status.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace morvalen::detail {

std::int32_t query_file_status(char* path, std::int64_t& access_time) noexcept
{
    // statx takes no null path; the platform query's contract has no answer
    // for one but failure.
    if (path == nullptr) {
        access_time = 0;
        return -1;
    }

    // The access time, the one member read, holds 0 before the call, so a
    // failed call leaves defined content to read; zeroing all 256 bytes would
    // cost more than the rest of the query. Only the access time is asked
    // for; symbolic links are followed, as stat does.
    struct statx buff;
    buff.stx_atime.tv_sec = 0;
    const int result = statx(AT_FDCWD, path, 0, STATX_ATIME, &buff);
    access_time = buff.stx_atime.tv_sec;
    return result == 0 ? 0 : -1;
}

} // namespace morvalen::detail
