// Under Wine: the Windows module's query against a direct call of what the
// module imports, on the same file, in one run: the stand-in runtime's
// _stat64i32 for the reference build, the system's GetFileAttributesExA for
// the runtime-free one, beside an A/A control (the direct call against
// itself). Blocks of each run in an order drawn afresh for each round, each
// ratio is taken within its round, and the medians are compared.
// MORVALEN_MODULE names another copy of the module than the one beside the
// program, as for the behaviour suite.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <random>
#include <vector>

#include "module_loader.h"

namespace {

constexpr int rounds = 41;
constexpr int calls_per_block = 2000;

using runtime_stat_fn = int(__cdecl*)(const char* path, void* buffer);

double now_ns()
{
    static const double ns_per_tick = [] {
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        return 1e9 / static_cast<double>(frequency.QuadPart);
    }();
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * ns_per_tick;
}

template <typename Call>
double block_ns_per_call(Call call)
{
    const double start = now_ns();
    for (int i = 0; i < calls_per_block; ++i) {
        call();
    }
    return (now_ns() - start) / calls_per_block;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // A new file, never one that exists: a random name, made exclusively.
    std::random_device source;
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%08x%08x", source(), source());
    const std::string file =
        (argc > 1 ? std::string(argv[1]) : std::string("Z:\\dev\\shm")) + "\\morvalen-wine-bench-" + suffix;
    HANDLE created = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot create %s\n", file.c_str());
        return 1;
    }
    CloseHandle(created);

    const char* chosen = std::getenv("MORVALEN_MODULE");
    morvalen::host::module module(chosen != nullptr && *chosen != '\0' ? std::string(chosen)
                                                                       : morvalen::host::default_module_path());
    if (!module.loaded()) {
        std::fprintf(stderr, "%s\n", module.error().c_str());
        return 1;
    }
    const auto query = module.find_as<morvalen::host::query_fn>(morvalen::host::symbols.query);
    if (query == nullptr) {
        std::fprintf(stderr, "the module exports no query\n");
        return 1;
    }
    // The runtime that the loader bound the module to through its manifest,
    // if the module has one.
    HMODULE runtime = GetModuleHandleA("msvcr80d.dll");
    const auto runtime_stat =
        runtime != nullptr
            ? reinterpret_cast<runtime_stat_fn>(reinterpret_cast<void*>(GetProcAddress(runtime, "_stat64i32")))
            : nullptr;
    if (runtime != nullptr && runtime_stat == nullptr) {
        std::fprintf(stderr, "the bound runtime exports no _stat64i32\n");
        return 1;
    }

    std::string path = file;
    TD1 record{};
    alignas(8) unsigned char buffer[48];
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const auto direct_call = [&] {
        if (runtime_stat != nullptr) {
            runtime_stat(path.c_str(), buffer);
        } else {
            GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
        }
    };
    // Three slots a round, in an order drawn at random from a fixed seed for
    // each round, so that each slot runs first, last and after each other one
    // alike: the query, the direct call, and the direct call again, the A/A
    // control. Each ratio is taken within its round; the medians are kept.
    std::vector<double> via_module;
    std::vector<double> direct;
    std::vector<double> ratios;
    std::vector<double> control;
    std::mt19937 order_random(1);
    int order[3] = {0, 1, 2};
    for (int round = 0; round < rounds; ++round) {
        double ns[3] = {};
        std::shuffle(order, order + 3, order_random);
        for (const int slot : order) {
            if (slot == 0) {
                ns[slot] = block_ns_per_call([&] { query(path.data(), &record); });
            } else {
                ns[slot] = block_ns_per_call(direct_call);
            }
        }
        via_module.push_back(ns[0]);
        direct.push_back(ns[1]);
        ratios.push_back(ns[0] / ns[1]);
        control.push_back(ns[2] / ns[1]);
    }
    DeleteFileA(file.c_str());

    // The control's spread: the middle 80% of its rounds.
    std::vector<double> sorted = control;
    std::sort(sorted.begin(), sorted.end());
    const double low = sorted[sorted.size() / 10];
    const double high = sorted[sorted.size() - 1 - sorted.size() / 10];
    const double ratio = median(ratios);
    std::printf("wine query:  %.0f ns per call\n", median(via_module));
    std::printf("wine direct: %.0f ns per call (%s)\n", median(direct),
                runtime_stat != nullptr ? "_stat64i32 of the stand-in runtime" : "GetFileAttributesExA");
    std::printf("wine ratio query/direct: %.4f; A/A control %.4f, its rounds' middle 80%% %.4f to %.4f: %s\n", ratio,
                median(control), low, high,
                ratio >= low && ratio <= high ? "the query is within the control's spread"
                                              : "the query is outside the control's spread");
    return 0;
}
