// What a query costs against the cheapest direct platform call for the same
// file, what loading the module costs against an empty library, and how many
// heap allocations a query makes (there must be none).
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "module_loader.h"

// Every allocation in the process, the module's included, passes through
// these; glibc's own entry points do the work.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): glibc's names.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace {
std::atomic<std::uint64_t> allocations{0};
// Set when a benchmark could not measure or a query allocated, so that the
// run fails: a check that cannot load the module proves nothing.
std::atomic<bool> run_failed{false};

void fail(benchmark::State& state, const char* why)
{
    run_failed = true;
    state.SkipWithError(why);
}
} // namespace

extern "C" void* malloc(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}

extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}

namespace {

std::string directory_of_program()
{
    const std::string module = morvalen::host::default_module_path();
    return module.substr(0, module.rfind('/'));
}

// A file with a chosen access time in `directory`, removed at exit.
struct bench_file {
    std::string path;
    std::string label;

    // A new file under a name no one else has, so that no planted link is
    // followed.
    explicit bench_file(const std::string& directory) : path(directory + "/morvalen-bench-XXXXXX")
    {
        const int fd = mkstemp(path.data());
        if (fd < 0) {
            path.clear();
            return;
        }
        close(fd);
        const timespec times[2] = {{1797903039, 0}, {0, UTIME_OMIT}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
        struct statfs fs{};
        statfs(path.c_str(), &fs);
        label = fs.f_type == 0x01021994 ? "tmpfs" : "disk";
    }
    ~bench_file()
    {
        if (!path.empty()) {
            unlink(path.c_str());
        }
    }
    bench_file(const bench_file&) = delete;
    bench_file& operator=(const bench_file&) = delete;
};

// The cheapest direct calls for the same answer, out of line like the query.
__attribute__((noinline)) int direct_statx(const char* path, std::int64_t& seconds)
{
    struct statx buffer;
    const int result = statx(AT_FDCWD, path, AT_NO_AUTOMOUNT, STATX_ATIME, &buffer);
    seconds = buffer.stx_atime.tv_sec;
    return result;
}

__attribute__((noinline)) int direct_stat(const char* path, std::int64_t& seconds)
{
    struct stat buffer;
    const int result = stat(path, &buffer);
    seconds = buffer.st_atim.tv_sec;
    return result;
}

constexpr int calls_per_block = 64;

template <typename Call>
double block_ns(Call call)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls_per_block; ++i) {
        call();
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// The query and the direct calls side by side: every iteration times one
// block of each in turn, so that drift in the machine's speed falls on all
// of them alike. The iteration time is that of the block of queries.
void side_by_side(benchmark::State& state, const bench_file* file)
{
    // Loaded for this benchmark only, so that the load benchmark starts from
    // an unloaded module.
    const morvalen::host::module module(morvalen::host::default_module_path());
    const auto query = module.find_as<morvalen::host::query_fn>(morvalen::host::symbols.query);
    if (query == nullptr) {
        fail(state, "the module or its query is missing");
        return;
    }
    if (file->path.empty()) {
        fail(state, "no scratch file could be made");
        return;
    }
    std::string path = file->path;
    TD1 record{};
    std::int64_t seconds = 0;
    double query_total = 0;
    double statx_total = 0;
    double stat_total = 0;
    double cheaper_total = 0;
    std::uint64_t query_allocations = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused by design.
        const std::uint64_t before = allocations.load();
        const double query_ns = block_ns([&] {
            benchmark::DoNotOptimize(query(path.data(), &record));
            benchmark::ClobberMemory();
        });
        query_allocations += allocations.load() - before;
        const double statx_ns = block_ns([&] { benchmark::DoNotOptimize(direct_statx(path.c_str(), seconds)); });
        const double stat_ns = block_ns([&] { benchmark::DoNotOptimize(direct_stat(path.c_str(), seconds)); });
        statx_total += statx_ns;
        stat_total += stat_ns;
        // The limit is whichever direct call was cheaper in this round.
        cheaper_total += std::min(statx_ns, stat_ns);
        query_total += query_ns;
        state.SetIterationTime(query_ns * 1e-9);
    }
    const auto per_call = [&](double total) {
        return benchmark::Counter(total / calls_per_block, benchmark::Counter::kAvgIterations);
    };
    state.counters["query_ns"] = per_call(query_total);
    state.counters["statx_ns"] = per_call(statx_total);
    state.counters["stat_ns"] = per_call(stat_total);
    state.counters["cheaper_ns"] = per_call(cheaper_total);
    state.counters["allocations_per_query"] = per_call(static_cast<double>(query_allocations));
    if (query_allocations != 0) {
        fail(state, "the query allocated on the heap");
    }
}

bool load_and_unload(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return false;
    }
    dlclose(handle);
    return true;
}

// dlopen and dlclose of the module and of an empty library built with the
// same flags, side by side as above. The iteration time is the module's.
void load_side_by_side(benchmark::State& state, const std::string& module, const std::string& empty)
{
    if (!load_and_unload(module) || !load_and_unload(empty)) {
        fail(state, "the module or the empty library does not load");
        return;
    }
    double module_total = 0;
    double empty_total = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused by design.
        const double module_ns = block_ns([&] { load_and_unload(module); });
        empty_total += block_ns([&] { load_and_unload(empty); });
        module_total += module_ns;
        state.SetIterationTime(module_ns * 1e-9);
    }
    state.counters["module_ns"] =
        benchmark::Counter(module_total / calls_per_block, benchmark::Counter::kAvgIterations);
    state.counters["empty_ns"] = benchmark::Counter(empty_total / calls_per_block, benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string here = directory_of_program();
    // The test command's scratch folder on tmpfs where it gives one, which it
    // removes whatever an interrupted run left in it.
    const char* scratch = std::getenv("MORVALEN_SCRATCH");
    const bench_file shm(scratch != nullptr && *scratch == '/' ? scratch : "/dev/shm");
    const bench_file disk(here);
    for (const bench_file* file : {&shm, &disk}) {
        benchmark::RegisterBenchmark(("side_by_side/" + file->label).c_str(), side_by_side, file)->UseManualTime();
    }
    benchmark::RegisterBenchmark("load_side_by_side", load_side_by_side, morvalen::host::default_module_path(),
                                 here + "/libmorvalen_bench_empty.so")
        ->UseManualTime();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return run_failed ? 1 : 0;
}
