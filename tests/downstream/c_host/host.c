/* A C host: C cannot include the C++ header, so it loads morvalen.dll and
 * finds the query by its decorated name, with a record of the same layout. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

struct TD1 {
    int quotient;
    int remainder;
};
typedef int(__cdecl* query_function)(char* path, struct TD1* out);

int main(int argc, char** argv)
{
#ifdef _WIN64
    static const char query_name[] = "?fnmorvalen@@YAHPEADPEAUTD1@@@Z";
#else
    static const char query_name[] = "?fnmorvalen@@YAHPADPAUTD1@@@Z";
#endif
    HMODULE module;
    FARPROC found;
    query_function query;
    struct TD1 record = {0, 0};
    int status;

    if (argc != 2) {
        fprintf(stderr, "usage: c_host PATH\n");
        return 2;
    }
    module = LoadLibraryA("morvalen.dll");
    if (module == NULL) {
        fprintf(stderr, "c_host: cannot load morvalen.dll (error %lu)\n", (unsigned long)GetLastError());
        return 1;
    }
    found = GetProcAddress(module, query_name);
    if (found == NULL) {
        fprintf(stderr, "c_host: morvalen.dll has no %s\n", query_name);
        return 1;
    }
    memcpy(&query, &found, sizeof query);
    status = query(argv[1], &record);
    printf("status %d, quotient %d, remainder %d\n", status, record.quotient, record.remainder);
    FreeLibrary(module);
    return 0;
}
