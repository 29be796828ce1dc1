// Under Wine: the Windows module's query against a direct call of what the
// module imports, on the same file: the stand-in runtime's _stat64i32 for
// the reference build, the system's GetFileAttributesExA for the
// runtime-free one, beside an A/A control (the direct call against a second
// copy of itself). Blocks of each run in an order drawn afresh for each
// round; the program prints each round's times, and
// scripts/bench_ratios.py --wine takes the ratios within each round over
// several runs of the program (scripts/bench.sh says why several).
// MORVALEN_MODULE names another copy of the module than the one beside the
// program, as for the behaviour suite.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "module_loader.h"

namespace {

constexpr int rounds = 21;
constexpr int calls_per_block = 2000;

using runtime_stat_fn = int(__cdecl*)(const char* path, void* buffer);
runtime_stat_fn runtime_stat = nullptr;

// The call the module makes, out of line as the query is and called as the
// query is, through a pointer, with the access time read from its record;
// and the same again under another name, the A/A control, so that where
// each copy lies counts as it does for the query.
__attribute__((noinline)) int runtime_direct(const char* path, std::int64_t& seconds)
{
    alignas(8) unsigned char record[48];
    const int result = runtime_stat(path, record);
    std::memcpy(&seconds, record + 24, sizeof seconds); // st_atime
    return result;
}

__attribute__((noinline)) int runtime_direct_again(const char* path, std::int64_t& seconds)
{
    alignas(8) unsigned char record[48];
    const int result = runtime_stat(path, record);
    std::memcpy(&seconds, record + 24, sizeof seconds); // st_atime
    return result;
}

__attribute__((noinline)) int system_direct(const char* path, std::int64_t& ticks)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const BOOL result = GetFileAttributesExA(path, GetFileExInfoStandard, &data);
    ticks = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.ftLastAccessTime.dwHighDateTime) << 32) |
                                      data.ftLastAccessTime.dwLowDateTime);
    return result;
}

__attribute__((noinline)) int system_direct_again(const char* path, std::int64_t& ticks)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const BOOL result = GetFileAttributesExA(path, GetFileExInfoStandard, &data);
    ticks = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.ftLastAccessTime.dwHighDateTime) << 32) |
                                      data.ftLastAccessTime.dwLowDateTime);
    return result;
}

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
    runtime_stat =
        runtime != nullptr
            ? reinterpret_cast<runtime_stat_fn>(reinterpret_cast<void*>(GetProcAddress(runtime, "_stat64i32")))
            : nullptr;
    if (runtime != nullptr && runtime_stat == nullptr) {
        std::fprintf(stderr, "the bound runtime exports no _stat64i32\n");
        return 1;
    }

    std::string path = file;
    TD1 record{};
    std::int64_t seconds = 0;
    using direct_fn = int (*)(const char*, std::int64_t&);
    direct_fn volatile direct_calls[2] = {system_direct, system_direct_again};
    if (runtime_stat != nullptr) {
        direct_calls[0] = runtime_direct;
        direct_calls[1] = runtime_direct_again;
    }
    // Three slots a round, in an order drawn at random from a fixed seed for
    // each round, so that each slot runs first, last and after each other one
    // alike: the query, the direct call, and the direct call again, the A/A
    // control.
    std::printf("direct: %s\n",
                runtime_stat != nullptr ? "_stat64i32 of the stand-in runtime" : "GetFileAttributesExA");
    std::mt19937 order_random(1);
    int order[3] = {0, 1, 2};
    // Which copy of the direct call is the denominator is drawn for each
    // round too: 64-bit Wine places the program at the same addresses in
    // every run, so a copy that its place makes the faster would otherwise
    // stay the denominator in every run.
    for (int round = 0; round < rounds; ++round) {
        double ns[3] = {};
        std::shuffle(order, order + 3, order_random);
        const unsigned denominator = order_random() % 2;
        for (const int slot : order) {
            if (slot == 0) {
                ns[slot] = block_ns_per_call([&] { query(path.data(), &record); });
            } else {
                const direct_fn call = direct_calls[slot == 1 ? denominator : 1 - denominator];
                ns[slot] = block_ns_per_call([&] { call(path.c_str(), seconds); });
            }
        }
        std::printf("round %.1f %.1f %.1f\n", ns[0], ns[1], ns[2]);
    }
    DeleteFileA(file.c_str());
    return 0;
}
