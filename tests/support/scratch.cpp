#include "scratch.h"

#include <atomic>
#include <filesystem>

namespace morvalen::test {

scratch_dir::scratch_dir()
{
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path base = scratch_base();
    root_ = (base / ("morvalen-test-" + std::to_string(process_id()) + "-" + std::to_string(counter++))).string();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
    std::filesystem::create_directories(root_);
}

scratch_dir::~scratch_dir()
{
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string scratch_dir::path(const std::string& name) const
{
    return root_ + separator + name;
}

} // namespace morvalen::test
