// The one platform service the query needs: a file's last-access time.
#ifndef MORVALEN_FILE_STATUS_H
#define MORVALEN_FILE_STATUS_H

#include <cstdint>

namespace morvalen::detail {

// Asks the platform for the status of the file at `path`, never null, with a
// status record local to the call, stores that record's last-access time (signed seconds
// since 1970-01-01 00:00:00 UTC) in `access_time` and returns the platform's
// result unchanged: 0 when the status was read, -1 when it was not. After a
// failure `access_time` holds defined content, never an uninitialised read:
// whatever the record held, or the caller's own value where the platform
// fills no record. One platform call, no heap.
std::int32_t query_file_status(const char* path, std::int64_t& access_time) noexcept;

} // namespace morvalen::detail

#endif
