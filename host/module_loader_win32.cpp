/*
 * Reaches the module through the Win32 loader and turns failures into readable text. A path from
 * default_module_path or module_file goes to the constructor, which keeps either a handle or an
 * error message. Both find overloads read that handle and give null without one, and close gives
 * it up. Failure text comes from the thread's last error, so it has to be read before another
 * system call replaces it.
 */
#include "module_loader.h"

#include <windows.h>

#include <array>

namespace morvalen::host {

// The platform compiler's names, as its hosts resolve them; x64 names mark
// pointers and references as 64-bit (E) and drop thiscall.
#if defined(__x86_64__) || defined(_M_X64)
const decorated_symbols symbols = {
    "??0Cmorvalen@@QEAA@XZ",
    "??4Cmorvalen@@QEAAAEAV0@AEBV0@@Z",
    "?fnmorvalen@@YAHPEADPEAUTD1@@@Z",
    "?nmorvalen@@3HA",
};
#define MORVALEN_RUNTIME_ARCHITECTURE "amd64"
#else
const decorated_symbols symbols = {
    "??0Cmorvalen@@QAE@XZ",
    "??4Cmorvalen@@QAEAAV0@ABV0@@Z",
    "?fnmorvalen@@YAHPADPAUTD1@@@Z",
    "?nmorvalen@@3HA",
};
#define MORVALEN_RUNTIME_ARCHITECTURE "x86"
#endif

const bool has_ordinals = true;

namespace {

std::string last_error_text()
{
    const DWORD code = GetLastError();
    SetLastError(code);
    std::array<char, 512> text{};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        text.data(), static_cast<DWORD>(text.size()), nullptr);
    std::string message = length > 0 ? std::string(text.data(), length) : std::string();
    // System messages end in a line break, which would split the caller's sentence, since the text
    // is placed inside parentheses there.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    return "error " + std::to_string(code) + (message.empty() ? "" : ": " + message);
}

} // namespace

std::string default_module_path()
{
    std::array<char, MAX_PATH> self{};
    const DWORD length = GetModuleFileNameA(nullptr, self.data(), static_cast<DWORD>(self.size()));
    std::string directory(self.data(), length);
    // Either slash may separate directories: C:\bin\tool.exe gives C:\bin\morvalen.dll. The file
    // is not checked for here, so a missing one shows up when it is loaded.
    const auto separator = directory.find_last_of("\\/");
    directory = separator == std::string::npos ? std::string(".") : directory.substr(0, separator);
    return directory + "\\morvalen.dll";
}

module::module(const std::string& path)
{
    handle_ = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
    if (handle_ == nullptr) {
        // Taken before the calls below, which may overwrite the last error.
        const DWORD code = GetLastError();
        error_ = "cannot load " + path + " (" + last_error_text() + ")";
        // Windows says 14001 when the runtime that the module's manifest
        // names is missing; Wine says 126, as for any missing dependency.
        const bool exists = GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
        // Code 126 also means that the file itself is absent, so the hint about the runtime is
        // added only when the file exists.
        if (code == ERROR_SXS_CANT_GEN_ACTCTX || (code == ERROR_MOD_NOT_FOUND && exists)) {
            error_ += "; the module needs the runtime assembly Microsoft.VC80.DebugCRT 8.0.50727.762 "
                      "(" MORVALEN_RUNTIME_ARCHITECTURE "), which is not installed; the runtime-free build of "
                      "morvalen.dll needs nothing but the system";
        }
    }
}

module::~module()
{
    close();
}

void* module::find(const char* name) const
{
    if (handle_ == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void* module::find(unsigned ordinal) const
{
    if (handle_ == nullptr) {
        return nullptr;
    }
    // The ordinal travels in the low 16 bits of the name pointer, so it must fit in them.
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), MAKEINTRESOURCEA(ordinal)));
}

bool module::close()
{
    if (handle_ == nullptr) {
        return false;
    }
    const bool closed = FreeLibrary(static_cast<HMODULE>(handle_)) != 0;
    // Cleared even when FreeLibrary fails, so that the destructor after an explicit close does not
    // release the module twice.
    handle_ = nullptr;
    return closed;
}

bool is_loaded(const std::string& path)
{
    // This lookup takes no reference, so there is nothing to release.
    return GetModuleHandleA(path.c_str()) != nullptr;
}

std::string module_file(const std::string& name)
{
    // LoadLibrary searches for any path that is not a full one, ".\\" ones
    // included, and finds the DLL beside the program first.
    std::array<char, MAX_PATH> full{};
    const DWORD length = GetFullPathNameA(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    // A result too long for the buffer returns the size needed, not a length written, so the name
    // is then passed on unchanged.
    return length > 0 && length < full.size() ? std::string(full.data(), length) : name;
}

std::string status_failure_reason(const char* path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExA(path, GetFileExInfoStandard, &data) != 0) {
        return {};
    }
    return last_error_text();
}

} // namespace morvalen::host
