// Fixtures on the file system the module reads: a scratch directory on a
// file system that can hold any access time, and files with chosen times.
// Each platform has its own implementation file.
#ifndef MORVALEN_TEST_SCRATCH_H
#define MORVALEN_TEST_SCRATCH_H

#include <cstdint>
#include <string>

namespace morvalen::test {

// A directory of its own for one test, made under a name no one else has,
// and removed with everything in it. Two suites may run at once. It is made
// on first use, so a test that skips before it asks makes nothing.
class scratch_dir {
public:
    scratch_dir() = default;
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;

    const std::string& root() const;
    // `name` inside the directory, in the platform's path syntax.
    std::string path(const std::string& name) const;

private:
    mutable std::string root_;
};

// The platform's part of scratch_dir: where scratch directories go, and a
// directory made there exclusively under `prefix` and a random suffix; it
// throws when none can be made.
std::string scratch_base();
std::string make_unique_directory(const std::string& base, const std::string& prefix);
// Sets the access time alone; returns why not.
std::string write_access_time(const std::string& path, std::int64_t seconds);

// The path separator of the platform.
extern const char separator;

// Why the platform's tests cannot make a FIFO or a symbolic link, or empty
// where they can: a case that needs one skips before it makes anything.
std::string why_no_fifos();
std::string why_no_symlinks();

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

} // namespace morvalen::test

#endif
