// A host as the platform's own compiler builds it, with no C runtime and
// kernel32 alone, that queries each path of its command line in turn and
// prints one line for each: "STATUS QUOTIENT REMAINDER". The word "(null)"
// passes a null path. Words are split at spaces; no path holds one. Before
// each query the record holds 7 and 7, so a field left unwritten shows.
#include "morvalen.h"

extern "C" {
__declspec(dllimport) char* __stdcall GetCommandLineA();
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size, unsigned long* written,
                                              void* overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);
}

namespace {

const unsigned long standard_output = static_cast<unsigned long>(-11);
bool write_failed = false;

void say(const char* text, unsigned long size)
{
    unsigned long written = 0;
    if (!WriteFile(GetStdHandle(standard_output), text, size, &written, 0) || written != size) {
        write_failed = true;
    }
}

void say_number(int value)
{
    char digits[12];
    int i = 12;
    // The magnitude as unsigned, which holds that of the most negative int.
    unsigned int magnitude = value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    do {
        digits[--i] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0) {
        digits[--i] = '-';
    }
    say(digits + i, static_cast<unsigned long>(12 - i));
}

bool is_null_word(const char* word)
{
    const char null_word[] = "(null)";
    for (int i = 0; i < 6; ++i) {
        if (word[i] != null_word[i]) {
            return false;
        }
    }
    return word[6] == '\0';
}

} // namespace

// The image's entry point: there is no C runtime start-up.
extern "C" void query_table_host()
{
    char* line = GetCommandLineA();
    // The program's own name, quoted or not, comes first.
    if (*line == '"') {
        ++line;
        while (*line != '\0' && *line != '"') {
            ++line;
        }
        if (*line == '"') {
            ++line;
        }
    } else {
        while (*line != '\0' && *line != ' ') {
            ++line;
        }
    }
    int queries = 0;
    while (*line != '\0') {
        while (*line == ' ') {
            ++line;
        }
        if (*line == '\0') {
            break;
        }
        char* word = line;
        while (*line != '\0' && *line != ' ') {
            ++line;
        }
        if (*line == ' ') {
            *line++ = '\0';
        }
        TD1 record;
        record.quotient = 7;
        record.remainder = 7;
        const int status = fnmorvalen(is_null_word(word) ? 0 : word, &record);
        say_number(status);
        say(" ", 1);
        say_number(record.quotient);
        say(" ", 1);
        say_number(record.remainder);
        say("\r\n", 2);
        ++queries;
    }
    ExitProcess(queries > 0 && !write_failed ? 0 : 1);
}
