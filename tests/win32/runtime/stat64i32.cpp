// A stand-in for the platform runtime's _stat64i32, for tests only: Wine has
// no MSVCR80D.dll, and its own runtime misreports access times outside
// 0..2^32-1 seconds. Built over kernel32 alone, it keeps the rules that the
// runtime's documentation gives, and is no kinder.
#include <windows.h>

#include "filetime.h"
#include "path_rules.h"
#include "stat64i32.h"

namespace {

using morvalen::test::seconds_since_epoch;

constexpr std::uint16_t mode_directory = 0040000;
constexpr std::uint16_t mode_regular = 0100000;
constexpr std::uint16_t mode_read = 0444;
constexpr std::uint16_t mode_write = 0222;
constexpr std::uint16_t mode_execute = 0111;

// STATUS_INVALID_CRUNTIME_PARAMETER, the debug runtime's way out.
constexpr UINT invalid_parameter_status = 0xC0000417;

// The times that the runtime represents, from its documentation: from
// 1970-01-01 to 3000-12-31 23:59:59 UTC.
constexpr std::int64_t last_represented_second = 32535215999;

bool has_wildcard(const char* path)
{
    for (; *path != '\0'; ++path) {
        if (*path == '*' || *path == '?') {
            return true;
        }
    }
    return false;
}

bool is_bare_drive(const char* path)
{
    return path[0] != '\0' && path[1] == ':' && path[2] == '\0';
}

} // namespace

// The runtime's contract: 0 with the record filled, or -1 with the record
// as the caller left it. A null argument is an invalid parameter: with no
// handler installed by the host, the runtime ends the process, as this does.
extern "C" int __cdecl _stat64i32(const char* path, struct _stat64i32* buffer)
{
    if (path == nullptr || buffer == nullptr) {
        TerminateProcess(GetCurrentProcess(), invalid_parameter_status);
        return -1;
    }
    // The runtime refuses wildcards and a bare drive before it asks the
    // system, and a directory named with a trailing separator.
    if (has_wildcard(path) || is_bare_drive(path)) {
        return -1;
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
        return -1;
    }
    const bool directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (directory && morvalen::win32::ends_in_separator_past_root(path)) {
        return -1;
    }
    // A time the runtime does not represent gets no value made up here: the
    // call fails, and the suite claims nothing for such a time.
    const std::int64_t access_time = seconds_since_epoch(data.ftLastAccessTime);
    if (access_time < 0 || access_time > last_represented_second) {
        return -1;
    }
    const bool read_only = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    auto mode = static_cast<std::uint16_t>((directory ? mode_directory | mode_execute : mode_regular) | mode_read);
    if (!read_only) {
        mode = static_cast<std::uint16_t>(mode | mode_write);
    }

    *buffer = {};
    buffer->st_mode = mode;
    buffer->st_nlink = 1;
    // The record of this kind holds 32 bits of the size.
    buffer->st_size = static_cast<std::int32_t>(data.nFileSizeLow);
    buffer->st_atime = access_time;
    buffer->st_mtime = seconds_since_epoch(data.ftLastWriteTime);
    buffer->st_ctime = seconds_since_epoch(data.ftCreationTime);
    return 0;
}
