#include "module_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace morvalen::host {

// The Itanium C++ ABI's names; a namespace-scope variable keeps its own name.
const decorated_symbols symbols = {
    "_ZN9CmorvalenC1Ev",
    "_ZN9CmorvalenaSERKS_",
    "_Z10fnmorvalenPcP3TD1",
    "nmorvalen",
};

const bool has_ordinals = false;

std::string default_module_path()
{
    std::array<char, 4096> self{};
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    std::string directory = length > 0 ? std::string(self.data(), static_cast<std::size_t>(length)) : std::string();
    const auto slash = directory.rfind('/');
    directory = slash == std::string::npos ? std::string(".") : directory.substr(0, slash);

    // Beside the program in a build tree; else in the library directory of
    // the prefix that the program is installed in, named even where it is
    // missing, so that the load fails there and never takes another copy
    // that the dynamic loader's search path offers.
    std::string beside = directory + "/libmorvalen.so";
    if (access(beside.c_str(), F_OK) == 0) {
        return beside;
    }
#if defined(MORVALEN_LIBDIR_FROM_BINDIR)
    return directory + "/" + MORVALEN_LIBDIR_FROM_BINDIR + "/libmorvalen.so.1";
#else
    return "libmorvalen.so.1";
#endif
}

module::module(const std::string& path)
{
    // BIND_NOW: a missing import shows at load, not at the first call.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        error_ = "cannot load " + path + (reason != nullptr ? " (" + std::string(reason) + ")" : std::string());
    }
}

module::~module()
{
    close();
}

void* module::find(const char* name) const
{
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

void* module::find(unsigned /*ordinal*/) const
{
    return nullptr;
}

bool module::close()
{
    if (handle_ == nullptr) {
        return false;
    }
    const bool closed = dlclose(handle_) == 0;
    handle_ = nullptr;
    return closed;
}

bool is_loaded(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    dlclose(handle);
    return true;
}

std::string module_file(const std::string& name)
{
    return name.find('/') == std::string::npos ? "./" + name : name;
}

std::string status_failure_reason(const char* path)
{
    struct stat status{};
    if (stat(path, &status) == 0) {
        return {};
    }
    return std::strerror(errno);
}

} // namespace morvalen::host
