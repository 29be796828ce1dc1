// A host's use of every item, compiled as old and new compilers see the
// header.
#include "morvalen.h"

int use_every_item(char* path)
{
    TD1 record;
    const int status = fnmorvalen(path, &record);
    nmorvalen = record.quotient;
    Cmorvalen left;
    Cmorvalen right;
    // Copying, which C++11 and later compilers warn of unless the header
    // declares the copy constructor.
    Cmorvalen copy(right);
    (void)copy;
    return status + nmorvalen + (&(left = right) == &left ? 1 : 0);
}
