// What the tests ask of the platform itself, beside the module: the runtime
// the module is bound to, the module's entry point. Each platform has its own implementation file.
#ifndef MORVALEN_TEST_PLATFORM_H
#define MORVALEN_TEST_PLATFORM_H

#include <cstdint>
#include <string>

namespace morvalen::test {

// The access time of `path` as the platform runtime that the module is bound
// to reads it, called directly. False where the platform binds no runtime of
// its own or that runtime is not loaded; false with `why` filled when the
// runtime cannot read the file's status.
bool runtime_access_time(const std::string& path, std::int64_t& seconds, std::string& why);

// The status that the system's own file-status call gives `path`: stat
// natively, GetFileAttributesExA on Windows; 0 or -1.
int system_status(const std::string& path);

// Whether the runtime that the module is bound to is Wine's own, reached
// through the forwarder, rather than the stand-in.
bool bound_runtime_is_wines();

// Whether the module under test binds a runtime of the platform's by
// manifest: the reference Windows build does, the runtime-free one and the
// native module do not.
extern const bool module_binds_runtime;

// Where the runtime that the module imports from was loaded from, or
// "(not loaded)"; empty with `why` filled where the platform binds no
// runtime by manifest.
std::string bound_runtime_path(std::string& why);

// Calls the module's entry point, as the loader does, with `reason`; returns
// its result, or -1 with `why` filled where the platform has no entry point.
int call_entry_point(void* module_handle, std::uint32_t reason, std::string& why);

} // namespace morvalen::test

#endif
