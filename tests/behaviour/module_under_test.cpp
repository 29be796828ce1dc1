// Which module the suite loads: one build's suite runs against other copies
// of the module, such as the one beside Wine's own runtime, by name.
#include "module_test.h"

#include <cstdlib>

namespace morvalen::test {

std::string module_under_test()
{
    const char* chosen = std::getenv("MORVALEN_MODULE");
    return chosen != nullptr && *chosen != '\0' ? std::string(chosen) : host::default_module_path();
}

} // namespace morvalen::test
