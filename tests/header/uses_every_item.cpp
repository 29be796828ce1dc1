// A host's use of every item, compiled as old compilers see the header.
#include "morvalen.h"

int use_every_item(char* path)
{
    TD1 record;
    const int status = fnmorvalen(path, &record);
    nmorvalen = record.quotient;
    Cmorvalen left;
    Cmorvalen right;
    return status + nmorvalen + (&(left = right) == &left ? 1 : 0);
}
