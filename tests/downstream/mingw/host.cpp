// Every item of the module, reached through the GNU import library with the
// same header: the query, the data item (read, then written and read back),
// the constructor and the assignment.
#include <cstdio>

#include "morvalen.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mingw_host PATH\n");
        return 2;
    }
    const int at_load = nmorvalen;
    TD1 record{};
    const int status = fnmorvalen(argv[1], &record);
    Cmorvalen left;
    const Cmorvalen right;
    const bool returns_left = &(left = right) == &left;
    const int after_objects = nmorvalen;
    nmorvalen = 41;
    std::printf("status %d, quotient %d, remainder %d, nmorvalen %d at load, %d after the objects, %d written,"
                " assignment %s\n",
                status, record.quotient, record.remainder, at_load, after_objects, nmorvalen,
                returns_left ? "returns the left-hand object" : "is broken");
    return 0;
}
