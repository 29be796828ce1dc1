#include "scratch.h"

#include <filesystem>

#include "platform.h"

namespace morvalen::test {

scratch_dir::~scratch_dir()
{
    // Only a directory this process made is removed; links inside it are
    // removed, not followed.
    if (!root_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
}

const std::string& scratch_dir::root() const
{
    if (root_.empty()) {
        root_ = make_unique_directory(scratch_base(), "morvalen-test-");
    }
    return root_;
}

std::string scratch_dir::path(const std::string& name) const
{
    return root() + separator + name;
}

std::string set_access_time(const std::string& path, std::int64_t seconds)
{
    std::string why = write_access_time(path, seconds);
    if (!why.empty()) {
        return why;
    }
    std::int64_t held = 0;
    if (!read_access_time(path, held)) {
        return "cannot read back the access time of " + path;
    }
    if (held != seconds) {
        return "the file system holds access time " + std::to_string(held) + " instead of " + std::to_string(seconds);
    }
    // What the module reports is what the runtime it is bound to reads.
    std::int64_t reported = 0;
    if (runtime_access_time(path, reported, why) && reported != seconds) {
        return "the runtime that the module is bound to reads access time " + std::to_string(seconds) + " as " +
               std::to_string(reported);
    }
    return why;
}

} // namespace morvalen::test
