// morvalen-query: loads the module at run time, as any host does, and prints
// the last-access time that it reports for each path.
#include <getopt.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <string_view>
#include <vector>

#include "module_loader.h"

namespace {

constexpr std::int64_t divisor = 2147483647;

constexpr const char* usage_line = "usage: morvalen-query [--module FILE] PATH...\n";

void print_help()
{
    std::printf("%s", usage_line);
    std::printf("\n"
                "Prints each file's status and the last-access time that the module\n"
                "reports for it: quotient and remainder of the time divided by\n"
                "2147483647, and the time they encode, in UTC. The time is the low\n"
                "32 bits of the file's access time, so it lies between 1901 and 2038.\n"
                "One line on standard output for each file read; for each file that\n"
                "could not be read, one line on standard error that says why. Each\n"
                "name is one shell word, written as 'ls --quoting-style=shell-escape'\n"
                "writes it in the current locale, and followed by ': '.\n"
                "\n"
                "  --module FILE  load this module file (a bare name is the file in the\n"
                "                 current directory) instead of the default one\n"
                "  --help         show this text\n"
                "  --version      show the version\n"
                "\n"
                "Exit status: 0 when every query succeeded, 1 when any failed or the\n"
                "output could not be written, 2 when the arguments or the module were\n"
                "unusable.\n");
}

// One character of a name in the current locale, or one byte that is not
// valid in its encoding.
struct name_unit {
    std::string_view bytes;
    bool printable;
};

std::vector<name_unit> units_of(std::string_view name)
{
    std::vector<name_unit> units;
    std::mbstate_t state{};
    std::size_t at = 0;
    while (at < name.size()) {
        wchar_t wide = 0;
        const std::size_t length = std::mbrtowc(&wide, name.data() + at, name.size() - at, &state);
        if (length == 0 || length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) {
            units.push_back({name.substr(at, 1), false});
            state = std::mbstate_t{};
            ++at;
        } else {
            units.push_back({name.substr(at, length), std::iswprint(static_cast<std::wint_t>(wide)) != 0});
            at += length;
        }
    }
    return units;
}

// What a printable ASCII character asks of a name: whether a shell would
// read it, so that the name needs quotes, and whether double quotes would
// leave it as it is. '#' and '~' are read only at the start, '{' and '}' only
// alone, as ls takes them; elsewhere they need no quotes, but ls quotes
// them with single ones.
struct shell_meaning {
    bool needs_quotes;
    bool doubles_serve;
};

shell_meaning meaning_of(char c, std::size_t index, std::size_t count)
{
    if (std::strchr("!\"$&()*;<=>?[\\^`|", c) != nullptr) {
        return {true, false};
    }
    if (c == '#' || c == '~') {
        return {index == 0, index == 0};
    }
    if (c == '{' || c == '}') {
        return {count == 1, count == 1};
    }
    return {c == ' ' || c == '\'', true};
}

// A byte that cannot be shown, as $'...' spells it.
std::string escape_of(unsigned char byte)
{
    constexpr std::string_view letters = "\a\b\t\n\v\f\r";
    const std::size_t letter = letters.find(static_cast<char>(byte));
    if (byte != 0 && letter != std::string_view::npos) {
        return std::string{'\\', "abtnvfr"[letter]};
    }
    char octal[8];
    std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned>(byte));
    return octal;
}

// A name as one shell word, as `ls --quoting-style=shell-escape` writes it in
// the current locale: bare when a shell would read nothing in it; in double
// quotes when it holds a single quote and nothing that double quotes leave
// special; else in single quotes, each single quote as '\'' and each
// character that the locale cannot show (a control character, DEL, C1, a
// byte that is not valid in its encoding) as $'\ooo' or $'\n' and the like.
// Where a single quote comes before such a character, ls writes an empty ''
// more, or a tab inside quotes; this writes what a shell reads back.
std::string shell_word(std::string_view name)
{
    const std::vector<name_unit> units = units_of(name);
    bool quote = units.empty();
    bool escapes = false;
    bool single_quote = false;
    bool doubles_serve = true;
    for (std::size_t index = 0; index < units.size(); ++index) {
        const name_unit& unit = units[index];
        if (!unit.printable) {
            escapes = true;
        } else if (unit.bytes.size() == 1) {
            const shell_meaning meaning = meaning_of(unit.bytes[0], index, units.size());
            quote = quote || meaning.needs_quotes;
            doubles_serve = doubles_serve && meaning.doubles_serve;
            single_quote = single_quote || unit.bytes[0] == '\'';
        }
    }
    if (!quote && !escapes) {
        return std::string(name);
    }
    if (!escapes && single_quote && doubles_serve) {
        std::string word;
        word.reserve(name.size() + 2);
        word += '"';
        word += name;
        word += '"';
        return word;
    }
    std::string word = "'";
    bool in_escapes = false;
    for (const name_unit& unit : units) {
        if (!unit.printable) {
            if (!in_escapes) {
                word += "'$'";
                in_escapes = true;
            }
            for (const char byte : unit.bytes) {
                word += escape_of(static_cast<unsigned char>(byte));
            }
        } else if (unit.bytes == "'") {
            word += "'\\''";
            in_escapes = false;
        } else {
            if (in_escapes) {
                word += "''";
                in_escapes = false;
            }
            word += unit.bytes;
        }
    }
    return word + "'";
}

// The loader's words with the module's name, wherever they give it, as one
// shell word: the name is the user's, and may hold what a terminal obeys.
std::string with_module_named(std::string text, const std::string& module_path)
{
    const std::string word = shell_word(module_path);
    for (std::size_t at = text.find(module_path); !module_path.empty() && at != std::string::npos;
         at = text.find(module_path, at + word.size())) {
        text.replace(at, module_path.size(), word);
    }
    return text;
}

// Output that cannot be written is a failure, as for any tool of the system.
int finish(int status)
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "morvalen-query: write error: %s\n", std::strerror(errno));
        return status == 2 ? 2 : 1;
    }
    return status;
}

// Days since 1970-01-01 to a proleptic Gregorian date.
void civil_from_days(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto day_of_era = static_cast<unsigned>(days - era * 146097);
    const unsigned year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const unsigned shifted_month = (5 * day_of_year + 2) / 153;
    day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
    month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
}

std::string utc_text(std::int64_t seconds)
{
    std::int64_t days = seconds / 86400;
    std::int64_t second_of_day = seconds % 86400;
    if (second_of_day < 0) {
        second_of_day += 86400;
        --days;
    }
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civil_from_days(days, year, month, day);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02lld:%02lld:%02lld UTC", static_cast<long long>(year), month,
                  day, static_cast<long long>(second_of_day / 3600), static_cast<long long>(second_of_day / 60 % 60),
                  static_cast<long long>(second_of_day % 60));
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    // Names are shown as the user's locale shows them; nothing else of the
    // locale is taken.
    std::setlocale(LC_CTYPE, "");
    std::string module_path = morvalen::host::default_module_path();
    // getopt_long's messages name the program as the others do.
    std::vector<char*> arguments(argv, argv + argc);
    std::string program_name = "morvalen-query";
    arguments[0] = program_name.data();
    arguments.push_back(nullptr);
    // getopt_long gives these back as an int.
    enum : int { help_option = 1, version_option, module_option }; // NOLINT(performance-enum-size)
    const option options[] = {{"help", no_argument, nullptr, help_option},
                              {"version", no_argument, nullptr, version_option},
                              {"module", required_argument, nullptr, module_option},
                              {nullptr, 0, nullptr, 0}};
#ifdef _WIN32
    // MinGW's getopt_long names the program by its module path, in words of
    // its own: the messages are the C library's of the other side.
    opterr = 0;
    constexpr const char* short_options = ":";
#else
    constexpr const char* short_options = "";
#endif
    for (;;) {
        const int chosen = getopt_long(argc, arguments.data(), short_options, options, nullptr);
        if (chosen == -1) {
            break;
        }
        switch (chosen) {
        case help_option:
            print_help();
            return finish(0);
        case version_option:
            std::printf("morvalen-query %s\n", MORVALEN_VERSION);
            return finish(0);
        case module_option:
            if (*optarg == '\0') {
                std::fprintf(stderr, "morvalen-query: --module needs a file name, not an empty one\n");
                return 2;
            }
            module_path = morvalen::host::module_file(optarg);
            break;
        default:
            if (opterr == 0) {
                std::fprintf(stderr,
                             chosen == ':' ? "morvalen-query: option '%s' requires an argument\n"
                                           : "morvalen-query: unrecognized option '%s'\n",
                             arguments[static_cast<std::size_t>(optind) - 1]);
            }
            std::fprintf(stderr, "Try 'morvalen-query --help' for more information.\n");
            return 2;
        }
    }
    const std::vector<char*> paths(arguments.begin() + optind, arguments.end() - 1);
    if (paths.empty()) {
        std::fprintf(stderr, "%sTry 'morvalen-query --help' for more information.\n", usage_line);
        return 2;
    }

    const morvalen::host::module module(module_path);
    if (!module.loaded()) {
        std::fprintf(stderr, "morvalen-query: %s\n", with_module_named(module.error(), module_path).c_str());
        return 2;
    }
    const auto query = module.find_as<morvalen::host::query_fn>(morvalen::host::symbols.query);
    if (query == nullptr) {
        std::fprintf(stderr, "morvalen-query: %s exports no %s\n", shell_word(module_path).c_str(),
                     morvalen::host::symbols.query);
        return 2;
    }

    int exit_status = 0;
    for (char* path : paths) {
        TD1 record{};
        const std::int32_t status = query(path, &record);
        if (status != 0) {
            // The module passes on only the platform's status; the platform
            // itself says why.
            std::string reason = morvalen::host::status_failure_reason(path);
            if (reason.empty()) {
                reason = "the module could not read it, though the system can";
            }
            std::fflush(stdout);
            std::fprintf(stderr, "morvalen-query: cannot read the status of %s: %s (status %d)\n",
                         shell_word(path).c_str(), reason.c_str(), static_cast<int>(status));
            exit_status = 1;
            continue;
        }
        const std::int64_t seconds = record.quotient * divisor + record.remainder;
        std::printf("%s: status 0, quotient %d, remainder %d, accessed %s\n", shell_word(path).c_str(),
                    static_cast<int>(record.quotient), static_cast<int>(record.remainder), utc_text(seconds).c_str());
    }
    return finish(exit_status);
}
