#include "platform.h"

#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace morvalen::test {

namespace {

// The flavour of the module under test, as the test's registration states
// it in MORVALEN_MODULE_FLAVOUR beside MORVALEN_MODULE; the module beside
// the suite is the reference build. Anything else stops the suite, so that
// no misspelt flavour runs one flavour's table against the other.
bool binds_runtime_by_flavour()
{
    const char* flavour = std::getenv("MORVALEN_MODULE_FLAVOUR");
    if (flavour == nullptr || std::strcmp(flavour, "reference") == 0) {
        return true;
    }
    if (std::strcmp(flavour, "runtime-free") == 0) {
        return false;
    }
    std::fprintf(stderr, "MORVALEN_MODULE_FLAVOUR must be reference or runtime-free, not '%s'\n", flavour);
    std::exit(2);
}

} // namespace

const bool module_binds_runtime = binds_runtime_by_flavour();

bool runtime_access_time(const std::string& path, std::int64_t& seconds, std::string& why)
{
    HMODULE runtime = GetModuleHandleA("msvcr80d.dll");
    if (runtime == nullptr) {
        return false;
    }
    // The record as MinGW's headers declare it has the runtime's layout.
    using stat_fn = int(__cdecl*)(const char*, struct _stat64i32*);
    // Through void*: g++ warns of a cast from FARPROC to another function type.
    // NOLINTNEXTLINE(bugprone-casting-through-void)
    const auto query = reinterpret_cast<stat_fn>(reinterpret_cast<void*>(GetProcAddress(runtime, "_stat64i32")));
    if (query == nullptr) {
        why = "the bound runtime exports no _stat64i32";
        return false;
    }
    struct _stat64i32 buff{};
    if (query(path.c_str(), &buff) != 0) {
        why = "the bound runtime cannot read the status of " + path;
        return false;
    }
    seconds = buff.st_atime;
    return true;
}

int system_status(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) != 0 ? 0 : -1;
}

bool bound_runtime_is_wines()
{
    std::string why;
    return bound_runtime_path(why).find("wine-msvcr80") != std::string::npos;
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
