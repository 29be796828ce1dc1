// morvalen: a file's last-access time, as a quotient and a remainder.
//
// A host loads the module, calls fnmorvalen with a file's path and its own
// TD1 record, and checks the returned status for 0 before it trusts the
// record. Every item below is exported under its C++ decorated symbol only.
//
// The header is C++98 and needs nothing but <stddef.h>: the compilers of the
// runtime the Windows module binds to have no <cstdint> and no static_assert.
// `int` is the platform's signed 32-bit integer, and the checks below hold
// every host to that.
#ifndef MORVALEN_H
#define MORVALEN_H

#include <stddef.h>

// Imported by hosts. On Windows the module's export table names the items
// itself, so while it is built they carry no mark.
#if defined(_WIN32)
#if defined(MORVALEN_BUILDING)
#define MORVALEN_API
#else
#define MORVALEN_API __declspec(dllimport)
#endif
#else
#define MORVALEN_API __attribute__((visibility("default")))
#endif

// Filled by fnmorvalen; allocated and owned by the host. The module writes
// these two fields and nothing else in the record.
struct TD1 {
    int quotient;  // access time / 2147483647, truncated toward zero
    int remainder; // access time % 2147483647, with the sign of the time
};

// A compile-time check that C++98 can state: an array of negative size.
#define MORVALEN_LAYOUT_CHECK(name, condition) typedef char morvalen_layout_##name[(condition) ? 1 : -1]
MORVALEN_LAYOUT_CHECK(int_is_32_bits, sizeof(int) == 4);
MORVALEN_LAYOUT_CHECK(td1_is_two_ints_with_no_gap, sizeof(TD1) == 8);
MORVALEN_LAYOUT_CHECK(quotient_comes_first, offsetof(TD1, quotient) == 0);
MORVALEN_LAYOUT_CHECK(remainder_follows_quotient, offsetof(TD1, remainder) == 4);
#undef MORVALEN_LAYOUT_CHECK

// Asks the platform for the status of the file at `path` and writes its
// last-access time, in seconds since 1970-01-01 00:00:00 UTC cut to its
// low-order 32 bits, into `out` as that value divided by 2147483647 and the
// remainder. Returns the platform's status: 0 when the status was read, -1
// when it was not; the record is written either way, and holds no meaning
// unless the result is 0. `path` is never written through.
MORVALEN_API int fnmorvalen(char* path, TD1* out);

// An integer for the host: 0 at every load, never read or written by the module.
MORVALEN_API extern int nmorvalen;

// A class without state. Its default constructor does nothing; its copy
// assignment copies nothing and returns the object assigned to.
class MORVALEN_API Cmorvalen {
public:
    Cmorvalen();
    Cmorvalen& operator=(const Cmorvalen& other);
#if __cplusplus >= 201103L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201103L)
    // The copy the compiler makes, said out loud: a class that declares its
    // assignment has its implicit copy constructor deprecated. Inline and
    // trivial, so nothing of it is exported or imported.
    Cmorvalen(const Cmorvalen& other) = default;
#endif
};

#endif
