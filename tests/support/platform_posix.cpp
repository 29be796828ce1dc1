#include "platform.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace morvalen::test {

const bool module_binds_runtime = false;

namespace {

std::string errno_text(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

bool runtime_access_time(const std::string& /*path*/, std::int64_t& /*seconds*/, std::string& /*why*/)
{
    // The module calls the kernel, which read_access_time has asked already.
    return false;
}

int in_child_refusing_statx(int error, const std::function<int()>& body, std::string& why)
{
#if defined(__x86_64__)
    constexpr std::uint32_t this_arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t this_arch = AUDIT_ARCH_AARCH64;
#else
    why = "no seccomp filter written for this architecture";
    return -1;
#endif
    // NOLINTBEGIN(hicpp-signed-bitwise): the kernel's own macros.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, this_arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_statx, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    // NOLINTEND(hicpp-signed-bitwise)
    const sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};

    const pid_t child = fork();
    if (child < 0) {
        why = errno_text("fork");
        return -1;
    }
    if (child == 0) {
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
            _exit(126);
        }
        // The filter holds: the system call itself is refused. (glibc's
        // wrapper answers ENOSYS itself, from fstatat.)
        struct statx probe {};
        if (syscall(SYS_statx, AT_FDCWD, "/", 0, STATX_ATIME, &probe) == 0 || errno != error) {
            _exit(125);
        }
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        why = "the child did not exit";
        return -1;
    }
    const int code = WEXITSTATUS(status);
    if (code == 126 || code == 125) {
        why = code == 126 ? "this process may not install a seccomp filter" : "the seccomp filter did not refuse statx";
        return -1;
    }
    return code;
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
