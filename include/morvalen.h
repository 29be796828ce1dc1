// morvalen: a file's last-access time, as a quotient and a remainder.
//
// A host loads the module, calls fnmorvalen with a file's path and its own
// TD1 record, and checks the returned status for 0 before it trusts the
// record. Every item below is exported under its C++ decorated symbol only.
#ifndef MORVALEN_H
#define MORVALEN_H

#include <cstddef>
#include <cstdint>

// Exported while the module is built, imported by hosts.
#if defined(_WIN32)
#if defined(MORVALEN_BUILDING)
#define MORVALEN_API __declspec(dllexport)
#else
#define MORVALEN_API __declspec(dllimport)
#endif
#else
#define MORVALEN_API __attribute__((visibility("default")))
#endif

// Filled by fnmorvalen; allocated and owned by the host. The module writes
// these two fields and nothing else in the record.
struct TD1 {
    std::int32_t quotient;  // access time / 2147483647, truncated toward zero
    std::int32_t remainder; // access time % 2147483647, with the sign of the time
};

static_assert(sizeof(TD1) == 8, "TD1 is two 32-bit integers with no gap");
static_assert(offsetof(TD1, quotient) == 0, "quotient comes first");
static_assert(offsetof(TD1, remainder) == 4, "remainder follows quotient");

// Asks the platform for the status of the file at `path` and writes its
// last-access time, in seconds since 1970-01-01 00:00:00 UTC cut to its
// low-order 32 bits, into `out` as that value divided by 2147483647 and the
// remainder. Returns the platform's status: 0 when the status was read, -1
// when it was not; the record is written either way, and holds no meaning
// unless the result is 0. `path` is never written through.
MORVALEN_API std::int32_t fnmorvalen(char* path, TD1* out);

// An integer for the host: 0 at every load, never read or written by the module.
MORVALEN_API extern std::int32_t nmorvalen;

// A class without state. Its default constructor does nothing; its copy
// assignment copies nothing and returns the object assigned to.
class MORVALEN_API Cmorvalen {
public:
    Cmorvalen();
    Cmorvalen& operator=(const Cmorvalen& other);
};

#endif
