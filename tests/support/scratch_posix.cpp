#include "scratch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace morvalen::test {

const char separator = '/';

namespace {

std::string errno_text(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

std::string scratch_base()
{
    // The test command's own folder on tmpfs, which it removes when it ends,
    // whatever a suite left there.
    const char* own = std::getenv("MORVALEN_SCRATCH");
    if (own != nullptr && *own != '\0') {
        return own;
    }
    // tmpfs holds any 64-bit access time; ext4 stops at about 1901 and 2446.
    return std::filesystem::exists("/dev/shm") ? std::string("/dev/shm")
                                               : std::filesystem::temp_directory_path().string();
}

std::string make_unique_directory(const std::string& base, const std::string& prefix)
{
    std::string name = base + "/" + prefix + "XXXXXX";
    // mkdtemp overwrites the six X's in place, so it gets the string's own buffer, and name then
    // holds the finished path.
    if (mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error(errno_text(("mkdtemp in " + base).c_str()));
    }
    return name;
}

std::string make_file(const std::string& path, std::uint64_t size)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return errno_text("open");
    }
    // Sparse: a large file costs no memory.
    const bool sized = ftruncate(fd, static_cast<off_t>(size)) == 0;
    // The error text is built before close, which may change errno.
    std::string why = sized ? std::string() : errno_text("ftruncate");
    close(fd);
    return why;
}

std::string make_directory(const std::string& path)
{
    return mkdir(path.c_str(), 0755) == 0 ? std::string() : errno_text("mkdir");
}

std::string make_fifo(const std::string& path)
{
    return mkfifo(path.c_str(), 0644) == 0 ? std::string() : errno_text("mkfifo");
}

std::string why_no_fifos()
{
    return {};
}

std::string why_no_symlinks()
{
    return {};
}

std::string make_symlink(const std::string& target, const std::string& link)
{
    return symlink(target.c_str(), link.c_str()) == 0 ? std::string() : errno_text("symlink");
}

std::string write_access_time(const std::string& path, std::int64_t seconds)
{
    // The first entry is the access time and the second the modification time, which UTIME_OMIT
    // leaves alone.
    const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {0, UTIME_OMIT}};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 ? std::string() : errno_text("utimensat");
}

bool read_access_time(const std::string& path, std::int64_t& seconds)
{
    struct stat status{};
    if (stat(path.c_str(), &status) != 0) {
        return false;
    }
    // Dropping the nanoseconds rounds down, before 1970 too: half a second before the epoch is
    // held as -1 s and 500000000 ns.
    seconds = status.st_atim.tv_sec;
    return true;
}

} // namespace morvalen::test
