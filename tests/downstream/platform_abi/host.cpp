// A host as the platform's own compiler builds it: the installed header and
// import library, every item used in plain C++, no C runtime, kernel32 alone.
// Checks its answers and exits 0 when all are right.
#include "morvalen.h"

extern "C" {
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size, unsigned long* written,
                                              void* overlapped);
__declspec(dllimport) unsigned long __stdcall GetEnvironmentVariableA(const char* name, char* value,
                                                                      unsigned long size);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);
}

namespace {

const unsigned long standard_output = static_cast<unsigned long>(-11);
int passed = 0;
int failed = 0;

unsigned long length(const char* text)
{
    unsigned long n = 0;
    while (text[n] != '\0') {
        ++n;
    }
    return n;
}

void say(const char* text)
{
    unsigned long written = 0;
    WriteFile(GetStdHandle(standard_output), text, length(text), &written, 0);
}

void say_count(int n)
{
    char digits[12];
    int i = 11;
    digits[i] = '\0';
    do {
        digits[--i] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    say(digits + i);
}

void expect(bool condition, const char* what)
{
    if (condition) {
        ++passed;
    } else {
        ++failed;
        say("FAIL: ");
        say(what);
        say("\r\n");
    }
}

} // namespace

// The image's entry point: there is no C runtime start-up.
extern "C" void platform_abi_host()
{
    // A file whose access time the test set to 1797903039 s.
    char path[1024];
    const unsigned long size = GetEnvironmentVariableA("MORVALEN_FILE", path, sizeof path);
    expect(size > 0 && size < sizeof path, "MORVALEN_FILE names the file");

    TD1 record;
    record.quotient = 7;
    record.remainder = 7;
    expect(fnmorvalen(path, &record) == 0, "the query succeeds");
    expect(record.quotient == 0 && record.remainder == 1797903039, "quotient 0 and remainder 1797903039");

    char missing[] = "Z:\\nonexistent\\morvalen\\missing";
    expect(fnmorvalen(missing, &record) == -1, "a missing file fails");
    expect(record.quotient == 0 && record.remainder == 0, "a failed query writes 0 and 0");
    expect(fnmorvalen(0, &record) == -1, "a null path fails");

    expect(nmorvalen == 0, "the data item starts at 0");
    nmorvalen = 41;
    expect(nmorvalen == 41, "the data item keeps what the host writes");
    fnmorvalen(path, &record);
    expect(nmorvalen == 41, "a query leaves the data item alone");

    Cmorvalen a;
    Cmorvalen b;
    expect(&(a = b) == &a, "assignment returns the left-hand object");
    const Cmorvalen& same = a;
    expect(&(a = same) == &a, "self-assignment returns the object");
    expect(nmorvalen == 41, "construction and assignment leave the data item alone");

    say("platform-ABI host: ");
    say_count(passed);
    say(" passed, ");
    say_count(failed);
    say(" failed\r\n");
    ExitProcess(failed == 0 ? 0 : 1);
}
