// morvalen-query: loads the module at run time, as any host does, and prints
// the last-access time that it reports for each path.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "module_loader.h"

namespace {

constexpr std::int64_t divisor = 2147483647;

void print_usage(std::FILE* to)
{
    std::fprintf(to, "usage: morvalen-query [--module FILE] PATH...\n"
                     "\n"
                     "Prints each file's status and the last-access time that the module\n"
                     "reports for it: quotient and remainder of the time divided by\n"
                     "2147483647, and the time they encode, in UTC. The time is the low\n"
                     "32 bits of the file's access time, so it lies between 1901 and 2038.\n"
                     "\n"
                     "  --module FILE  load this module instead of the one beside the program\n"
                     "  --help         show this text\n"
                     "  --version      show the version\n"
                     "\n"
                     "Exit status: 0 when every query succeeded, 1 when any failed,\n"
                     "2 when the arguments or the module were unusable.\n");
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
    for (int i = 1; i < argc; ++i) {
        char* argument = argv[i];
        if (!options_done && std::strcmp(argument, "--") == 0) {
            options_done = true;
        } else if (!options_done && std::strcmp(argument, "--help") == 0) {
            print_usage(stdout);
            return 0;
        } else if (!options_done && std::strcmp(argument, "--version") == 0) {
            std::printf("morvalen-query %s\n", MORVALEN_VERSION);
            return 0;
        } else if (!options_done && std::strcmp(argument, "--module") == 0) {
            if (i + 1 == argc) {
                std::fprintf(stderr, "morvalen-query: --module needs a file\n");
                return 2;
            }
            module_path = argv[++i];
        } else if (!options_done && argument[0] == '-' && argument[1] != '\0') {
            std::fprintf(stderr, "morvalen-query: unknown option %s (try --help)\n", argument);
            return 2;
        } else {
            paths.push_back(argument);
        }
    }
    if (paths.empty()) {
        print_usage(stderr);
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
            std::printf("%s: status %d, the file's status could not be read\n", path, static_cast<int>(status));
            exit_status = 1;
            continue;
        }
        const std::int64_t seconds = record.quotient * divisor + record.remainder;
        std::printf("%s: status 0, quotient %d, remainder %d, accessed %s\n", path, static_cast<int>(record.quotient),
                    static_cast<int>(record.remainder), utc_text(seconds).c_str());
    }
    return exit_status;
}
