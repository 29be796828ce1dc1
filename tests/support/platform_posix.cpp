#include "platform.h"

#include <sys/stat.h>

namespace morvalen::test {

const bool module_binds_runtime = false;

bool runtime_access_time(const std::string& /*path*/, std::int64_t& /*seconds*/, std::string& /*why*/)
{
    // The module calls the kernel, which read_access_time has asked already.
    return false;
}

int system_status(const std::string& path)
{
    struct stat buff{};
    return stat(path.c_str(), &buff) == 0 ? 0 : -1;
}

bool bound_runtime_is_wines()
{
    return false;
}

std::string bound_runtime_path(std::string& why)
{
    why = "shared objects on this platform bind to libc by name, not by manifest";
    return {};
}

int call_entry_point(void* /*module_handle*/, std::uint32_t /*reason*/, std::string& why)
{
    why = "shared objects on this platform have no entry callback";
    return -1;
}

} // namespace morvalen::test
