// A host as a user builds it against one release, and runs against a later
// one: for each path, the status and the record, "STATUS QUOTIENT
// REMAINDER". C++98, as the header is, for both Linux and Windows.
#include <cstdio>

#include "morvalen.h"

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        TD1 out = {0, 0};
        int status = fnmorvalen(argv[i], &out);
        std::printf("%d %d %d\n", status, out.quotient, out.remainder);
    }
    return 0;
}
