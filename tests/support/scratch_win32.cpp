#include "scratch.h"

#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "filetime.h"

namespace morvalen::test {

const char separator = '\\';

// Set by the build: whether the module under test is the reference build,
// which binds the runtime by manifest, or the runtime-free one.
const bool module_binds_runtime = MORVALEN_TEST_MODULE_BINDS_RUNTIME != 0;

namespace {

std::string last_error(const char* what)
{
    return std::string(what) + " failed with error " + std::to_string(GetLastError());
}

} // namespace

std::string scratch_base()
{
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
        std::snprintf(suffix, sizeof suffix, "%08x%08x", source(), source());
        std::string name = base;
        name.append("\\").append(prefix).append(suffix);
        if (CreateDirectoryA(name.c_str(), nullptr)) {
            return name;
        }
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
    const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    std::string why = sized ? std::string() : last_error("SetEndOfFile");
    CloseHandle(file);
    return why;
}

std::string make_directory(const std::string& path)
{
    return CreateDirectoryA(path.c_str(), nullptr) ? std::string() : last_error("CreateDirectoryA");
}

std::string make_fifo(const std::string& /*path*/)
{
    return "the platform has no named FIFOs in the file system";
}

std::string make_symlink(const std::string& /*target*/, const std::string& /*link*/)
{
    return "symbolic links need a privilege that test hosts do not have";
}

std::string write_access_time(const std::string& path, std::int64_t seconds)
{
    FILETIME access{};
    if (!filetime_from_seconds(seconds, access)) {
        return "FILETIME cannot hold access time " + std::to_string(seconds);
    }
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return last_error("CreateFileA");
    }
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

bool runtime_access_time(const std::string& path, std::int64_t& seconds, std::string& why)
{
    HMODULE runtime = GetModuleHandleA("msvcr80d.dll");
    if (runtime == nullptr) {
        return false;
    }
    // The record as MinGW's headers declare it has the runtime's layout.
    using stat_fn = int(__cdecl*)(const char*, struct _stat64i32*);
    const auto query = reinterpret_cast<stat_fn>(reinterpret_cast<void*>(GetProcAddress(runtime, "_stat64i32")));
    if (query == nullptr) {
        why = "the bound runtime exports no _stat64i32";
        return false;
    }
    struct _stat64i32 buff {};
    if (query(path.c_str(), &buff) != 0) {
        why = "the bound runtime cannot read the status of " + path;
        return false;
    }
    seconds = buff.st_atime;
    return true;
}

int in_child_refusing_statx(int /*error*/, const std::function<int()>& /*body*/, std::string& why)
{
    why = "this platform has no statx to refuse";
    return -1;
}

std::string bound_runtime_path(std::string& why)
{
    HMODULE runtime = GetModuleHandleA("msvcr80d.dll");
    if (runtime == nullptr) {
        why = "";
        return "(not loaded)";
    }
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(runtime, path, MAX_PATH);
    return std::string(path, length);
}

int call_entry_point(void* module_handle, std::uint32_t reason, std::string& why)
{
    // The loaded image's own headers say where its entry point is.
    auto* base = static_cast<unsigned char*>(module_handle);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const DWORD entry_rva = nt->OptionalHeader.AddressOfEntryPoint;
    if (entry_rva == 0) {
        why = "the module has no entry point";
        return -1;
    }
    using entry_fn = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);
    const auto entry = reinterpret_cast<entry_fn>(base + entry_rva);
    return entry(static_cast<HINSTANCE>(module_handle), reason, nullptr);
}

} // namespace morvalen::test
