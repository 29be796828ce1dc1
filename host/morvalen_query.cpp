// morvalen-query: loads the module at run time, as any host does, and prints
// the last-access time that it reports for each path.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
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
                "could not be read, one line on standard error that says why. A name\n"
                "that holds a control character, a quote or ': ' is printed in single\n"
                "quotes, as a POSIX shell reads it, with each control character and\n"
                "colon as $'\\ooo', so that the first ': ' of a line ends the name.\n"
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

// A path as one field of one line: as it stands when nothing in it could end
// the line or the field, else quoted as ls quotes names by default, so that a
// shell reads the name back. A quoted name spells its colons out too, so the
// first ": " of a line always ends the name.
std::string path_field(const char* path)
{
    const std::string_view name(path);
    bool plain = !name.empty() && name.find(": ") == std::string_view::npos;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        plain = plain && byte >= 0x20 && byte != 0x7f && c != '\'';
    }
    if (plain) {
        return std::string(name);
    }
    std::string quoted = "'";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\'') {
            quoted += "'\\''";
        } else if (byte < 0x20 || byte == 0x7f || c == ':') {
            char escape[16];
            std::snprintf(escape, sizeof escape, "'$'\\%03o''", static_cast<unsigned>(byte));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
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
    std::string module_path = morvalen::host::default_module_path();
    std::vector<char*> paths;
    bool options_done = false;
    constexpr std::string_view module_option = "--module=";
    for (int i = 1; i < argc; ++i) {
        char* argument = argv[i];
        if (!options_done && std::strcmp(argument, "--") == 0) {
            options_done = true;
        } else if (!options_done && std::strcmp(argument, "--help") == 0) {
            print_help();
            return finish(0);
        } else if (!options_done && std::strcmp(argument, "--version") == 0) {
            std::printf("morvalen-query %s\n", MORVALEN_VERSION);
            return finish(0);
        } else if (!options_done && std::strcmp(argument, "--module") == 0) {
            if (i + 1 == argc) {
                std::fprintf(stderr, "morvalen-query: --module needs a file\n");
                return 2;
            }
            module_path = morvalen::host::module_file(argv[++i]);
        } else if (!options_done && std::string_view(argument).starts_with(module_option)) {
            module_path = morvalen::host::module_file(argument + module_option.size());
        } else if (!options_done && argument[0] == '-' && argument[1] != '\0') {
            std::fprintf(stderr, "morvalen-query: unknown option %s (try --help)\n", argument);
            return 2;
        } else {
            paths.push_back(argument);
        }
    }
    if (paths.empty()) {
        std::fprintf(stderr, "%sTry 'morvalen-query --help' for more information.\n", usage_line);
        return 2;
    }

    morvalen::host::module module(module_path);
    if (!module.loaded()) {
        std::fprintf(stderr, "morvalen-query: %s\n", module.error().c_str());
        return 2;
    }
    const auto query = module.find_as<morvalen::host::query_fn>(morvalen::host::symbols.query);
    if (query == nullptr) {
        std::fprintf(stderr, "morvalen-query: %s exports no %s\n", module_path.c_str(), morvalen::host::symbols.query);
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
                         path_field(path).c_str(), reason.c_str(), static_cast<int>(status));
            exit_status = 1;
            continue;
        }
        const std::int64_t seconds = record.quotient * divisor + record.remainder;
        std::printf("%s: status 0, quotient %d, remainder %d, accessed %s\n", path_field(path).c_str(),
                    static_cast<int>(record.quotient), static_cast<int>(record.remainder), utc_text(seconds).c_str());
    }
    return finish(exit_status);
}
