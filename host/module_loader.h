// How a host reaches the module at run time: open it, find an item by its
// decorated symbol (or, where the platform has them, by ordinal), close it.
// This is the only part of a host that differs between platforms.
#ifndef MORVALEN_HOST_MODULE_LOADER_H
#define MORVALEN_HOST_MODULE_LOADER_H

#include <cstdint>
#include <string>

#include "morvalen.h"

namespace morvalen::host {

// Members of Cmorvalen take the object in the platform's member-function
// convention: thiscall on 32-bit Windows.
#if defined(_WIN32) && defined(__i386__)
#define MORVALEN_MEMBER_CALL __attribute__((thiscall))
#else
#define MORVALEN_MEMBER_CALL
#endif

using query_fn = std::int32_t (*)(char* path, TD1* out);
// GCC applies thiscall to these pointers but warns that they are not members.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#endif
using constructor_fn = void(MORVALEN_MEMBER_CALL*)(void* self);
using assignment_fn = void*(MORVALEN_MEMBER_CALL*)(void* self, const void* other);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The decorated symbols of the four items under this platform's C++ ABI.
struct decorated_symbols {
    const char* constructor;
    const char* assignment;
    const char* query;
    const char* data;
};
extern const decorated_symbols symbols;

// Whether this platform's export tables number their entries.
extern const bool has_ordinals;

// The module file built beside the running program.
std::string default_module_path();

class module {
public:
    // Loads the module; on failure loaded() is false and error() says why.
    explicit module(const std::string& path);
    ~module();
    module(const module&) = delete;
    module& operator=(const module&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }

    // The address of the item exported under `name`, or null.
    void* find(const char* name) const;
    // The address of the item exported under `ordinal`, or null; always null
    // where the platform's export table has no ordinals.
    void* find(unsigned ordinal) const;

    // The platform's own handle of the loaded module.
    void* native_handle() const { return handle_; }

    // Unloads now instead of at destruction; true when the platform agreed.
    bool close();

    template <typename T>
    T find_as(const char* name) const
    {
        return reinterpret_cast<T>(find(name));
    }

private:
    void* handle_ = nullptr;
    std::string error_;
};

// Whether the module file at `path` is mapped into this process right now.
bool is_loaded(const std::string& path);

// The module file that a user names: a bare name is the file of that name in
// the current directory, not one that the loader's search path would find.
std::string module_file(const std::string& name);

// Why the system itself cannot read the status of `path`, in its own words,
// or empty when it can.
std::string status_failure_reason(const char* path);

} // namespace morvalen::host

#endif
