#include "scratch.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "filetime.h"

namespace morvalen::test {

const char separator = '\\';

namespace {

// Call this right after the failing call, since a later one may replace the thread's error code.
std::string last_error(const char* what)
{
    return std::string(what) + " failed with error " + std::to_string(GetLastError());
}

} // namespace

std::string scratch_base()
{
    // The test command's own folder on tmpfs (a Linux path), which it removes
    // when it ends, whatever a suite left there.
    const char* own = std::getenv("MORVALEN_SCRATCH");
    if (own != nullptr && *own == '/') {
        std::string base = std::string("Z:") + own;
        for (char& c : base) {
            c = c == '/' ? '\\' : c;
        }
        return base;
    }
    // Under Wine, Z:\dev\shm is tmpfs, which holds any access time.
    std::error_code ignored;
    return std::filesystem::is_directory("Z:\\dev\\shm", ignored) ? std::string("Z:\\dev\\shm")
                                                                  : std::filesystem::temp_directory_path().string();
}

std::string make_unique_directory(const std::string& base, const std::string& prefix)
{
    // Process ids repeat across Wine prefixes, so the name is random, and a
    // name someone else holds is never reused.
    std::random_device source;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[17];
        // Two 32-bit values give 16 hex digits, and the terminating null fills the 17th char.
        std::snprintf(suffix, sizeof suffix, "%08x%08x", source(), source());
        std::string name = base;
        name.append("\\").append(prefix).append(suffix);
        if (CreateDirectoryA(name.c_str(), nullptr)) {
            return name;
        }
        // A taken name is worth another draw; other errors, such as a missing base, would meet
        // each new name too, so they end the loop at once.
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            throw std::runtime_error(last_error(("CreateDirectoryA in " + base).c_str()));
        }
    }
    throw std::runtime_error("no unused scratch name in " + base);
}

std::string make_file(const std::string& path, std::uint64_t size)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return last_error("CreateFileA");
    }
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    // Moving the pointer past the end does not change the size; SetEndOfFile then fixes it there.
    // A size above INT64_MAX turns negative in the cast, and the move fails.
    const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    std::string why = sized ? std::string() : last_error("SetEndOfFile");
    CloseHandle(file);
    return why;
}

std::string make_directory(const std::string& path)
{
    return CreateDirectoryA(path.c_str(), nullptr) ? std::string() : last_error("CreateDirectoryA");
}

std::string why_no_fifos()
{
    return "the platform has no named FIFOs in the file system";
}

std::string why_no_symlinks()
{
    return "symbolic links need a privilege that test hosts do not have";
}

std::string make_fifo(const std::string& /*path*/)
{
    return why_no_fifos();
}

std::string make_symlink(const std::string& /*target*/, const std::string& /*link*/)
{
    return why_no_symlinks();
}

std::string write_access_time(const std::string& path, std::int64_t seconds)
{
    FILETIME access{};
    if (!filetime_from_seconds(seconds, access)) {
        return "FILETIME cannot hold access time " + std::to_string(seconds);
    }
    // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileA open a directory as well as a file, and
    // FILE_WRITE_ATTRIBUTES is all the access SetFileTime needs.
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return last_error("CreateFileA");
    }
    // The null pointers leave the creation and last-write times as they are.
    const bool set = SetFileTime(file, nullptr, &access, nullptr) != 0;
    std::string why = set ? std::string() : last_error("SetFileTime");
    CloseHandle(file);
    return why;
}

bool read_access_time(const std::string& path, std::int64_t& seconds)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
        return false;
    }
    seconds = seconds_since_epoch(data.ftLastAccessTime);
    return true;
}

} // namespace morvalen::test
