// Fixtures on the file system the module reads: a scratch directory on a
// file system that can hold any access time, and files with chosen times.
// Each platform has its own implementation file.
#ifndef MORVALEN_TEST_SCRATCH_H
#define MORVALEN_TEST_SCRATCH_H

#include <cstdint>
#include <functional>
#include <string>

namespace morvalen::test {

// A directory of its own for one test, made under a name no one else has,
// and removed with everything in it. Two suites may run at once.
class scratch_dir {
public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;

    const std::string& root() const { return root_; }
    // `name` inside the directory, in the platform's path syntax.
    std::string path(const std::string& name) const;

private:
    std::string root_;
};

// The platform's part of scratch_dir: where scratch directories go, and a
// directory made there exclusively under `prefix` and a random suffix; it
// throws when none can be made.
std::string scratch_base();
std::string make_unique_directory(const std::string& base, const std::string& prefix);
// Sets the access time alone; returns why not.
std::string write_access_time(const std::string& path, std::int64_t seconds);

// Each maker returns an empty string on success, or why it could not. Each
// makes a new entry and refuses one that exists, a link included.
std::string make_file(const std::string& path, std::uint64_t size = 0);
std::string make_directory(const std::string& path);
std::string make_fifo(const std::string& path);
std::string make_symlink(const std::string& target, const std::string& link);

// Sets the file's last-access time to `seconds` since the epoch and reads it
// back; returns why not when the file system cannot hold that time.
std::string set_access_time(const std::string& path, std::int64_t seconds);

// The access time as the platform reports it, read without the module.
bool read_access_time(const std::string& path, std::int64_t& seconds);

// The access time of `path` as the platform runtime that the module is bound
// to reads it, called directly. False where the platform binds no runtime of
// its own or that runtime is not loaded; false with `why` filled when the
// runtime cannot read the file's status.
bool runtime_access_time(const std::string& path, std::int64_t& seconds, std::string& why);

// Runs `body` in a child process in which the kernel refuses statx with
// `error`, as a sandbox's seccomp filter or an old kernel does, and returns
// what `body` returned there, or -1 with `why` filled where the platform has
// no such call or the child could not be set up.
int in_child_refusing_statx(int error, const std::function<int()>& body, std::string& why);

// The path separator of the platform.
extern const char separator;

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
