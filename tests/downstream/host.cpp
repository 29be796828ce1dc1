// A host that links the module at build time, as an installed package's
// users do, and calls every item.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "morvalen.h"

namespace {

int failures = 0;

void expect(bool condition, const char* what)
{
    if (!condition) {
        std::printf("FAIL: %s\n", what);
        ++failures;
    }
}

} // namespace

int main()
{
    const std::string file = "/dev/shm/morvalen-downstream-" + std::to_string(getpid());
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    expect(fd >= 0, "the scratch file is made");
    close(fd);
    // 2^32 + 2147483647 seconds: the low 32 bits are the divisor itself.
    const timespec times[2] = {{4294967296LL + 2147483647LL, 0}, {0, UTIME_OMIT}};
    expect(utimensat(AT_FDCWD, file.c_str(), times, 0) == 0, "the access time is set");

    std::string path = file;
    TD1 record{};
    expect(fnmorvalen(&path[0], &record) == 0, "the query succeeds");
    expect(record.quotient == 1 && record.remainder == 0, "quotient 1 and remainder 0");
    std::string missing = file + ".missing";
    expect(fnmorvalen(&missing[0], &record) == -1, "a missing file fails");
    unlink(file.c_str());

    expect(nmorvalen == 0, "the data item starts at 0");
    nmorvalen = 41;
    expect(nmorvalen == 41, "the data item keeps what the host writes");

    Cmorvalen left;
    const Cmorvalen right;
    expect(&(left = right) == &left, "assignment returns the left-hand object");

    std::printf("downstream host: %s\n", failures == 0 ? "all passed" : "failed");
    return failures == 0 ? 0 : 1;
}
