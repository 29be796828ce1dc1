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
    // A new file under a name no one else has: a link planted under a
    // name this host might use is never followed.
    std::string file =
        access("/dev/shm", W_OK) == 0 ? "/dev/shm/morvalen-downstream-XXXXXX" : "/tmp/morvalen-downstream-XXXXXX";
    const int fd = mkstemp(&file[0]);
    expect(fd >= 0, "the scratch file is made");
    if (fd < 0) {
        return 1;
    }
    close(fd);
    // 2^32 + 2147483647 seconds, whose low 32 bits are the divisor itself;
    // where time_t has 32 bits (i386 without 64-bit time), the divisor
    // alone, which gives the same record.
    const long long seconds = sizeof(time_t) >= 8 ? 4294967296LL + 2147483647LL : 2147483647LL;
    const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {0, UTIME_OMIT}};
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
    expect(nmorvalen == 41, "construction and assignment leave the data item alone");

    std::printf("downstream host: %s\n", failures == 0 ? "all passed" : "failed");
    return failures == 0 ? 0 : 1;
}
