// What a query costs against the system call it makes, measured beside an
// A/A control, from one thread to every core; what loading the module costs
// against an empty library; and how many heap allocations a query makes
// (there must be none).
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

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

// The call the module makes, fstatat with its flags, out of line as the
// query is; the same call again under another name, the A/A control; and
// the other direct calls for the same answer.
__attribute__((noinline)) int direct_fstatat(const char* path, std::int64_t& seconds)
{
    struct stat buffer;
    const int result = fstatat(AT_FDCWD, path, &buffer, AT_NO_AUTOMOUNT);
    seconds = buffer.st_atim.tv_sec;
    return result;
}

__attribute__((noinline)) int direct_fstatat_again(const char* path, std::int64_t& seconds)
{
    struct stat buffer;
    const int result = fstatat(AT_FDCWD, path, &buffer, AT_NO_AUTOMOUNT);
    seconds = buffer.st_atim.tv_sec;
    return result;
}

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

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A new order of `order`'s slots for each round, drawn at random from a fixed
// seed: over the rounds each slot runs first, last and after each other one
// alike, where a rotation would always run a slot after the same one.
template <std::size_t n>
void shuffle_order(std::array<std::size_t, n>& order, std::mt19937& random)
{
    std::shuffle(order.begin(), order.end(), random);
}

// The query and the direct calls side by side. Each iteration is a round:
// one block of each slot, in an order drawn afresh for each round
// (shuffle_order). Each ratio is taken
// within its round, where the machine's speed is the same for both sides,
// and the median of the rounds is kept. Slot 2 is the call of slot 1 again:
// its ratio to slot 1 (the A/A control) reads 1 where the method has no
// bias, and how far it strays is how far any ratio of the run can be
// trusted. The iteration time is the round's.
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
    std::uint64_t query_allocations = 0;
    // Every call is made as a host makes the query's, through a pointer that
    // the compiler cannot see through, and followed by the same barrier.
    using direct_fn = int (*)(const char*, std::int64_t&);
    const direct_fn volatile calls[] = {direct_fstatat, direct_fstatat_again, direct_stat, direct_statx};
    const auto direct_block = [&](std::size_t which) {
        const direct_fn call = calls[which];
        return block_ns([&] {
            benchmark::DoNotOptimize(call(path.c_str(), seconds));
            benchmark::ClobberMemory();
        });
    };
    enum : std::uint8_t { query_slot, fstatat_slot, again_slot, stat_slot, statx_slot, slots };
    std::vector<double> ns[slots];
    std::vector<double> per_fstatat, control, per_stat, per_statx;
    std::size_t round = 0;
    std::mt19937 random(1); // NOLINT(cert-msc32-c,cert-msc51-cpp): the same orders in every run, by design.
    std::array<std::size_t, slots> order{};
    std::iota(order.begin(), order.end(), 0);
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused by design.
        double block[slots] = {};
        double total = 0;
        shuffle_order(order, random);
        for (const std::size_t slot : order) {
            const std::uint64_t before = allocations.load();
            switch (slot) {
            case query_slot:
                block[slot] = block_ns([&] {
                    benchmark::DoNotOptimize(query(path.data(), &record));
                    benchmark::ClobberMemory();
                });
                query_allocations += allocations.load() - before;
                break;
            default:
                block[slot] = direct_block(slot - 1);
                break;
            }
            total += block[slot];
        }
        for (std::size_t slot = 0; slot < slots; ++slot) {
            ns[slot].push_back(block[slot] / calls_per_block);
        }
        per_fstatat.push_back(block[query_slot] / block[fstatat_slot]);
        control.push_back(block[again_slot] / block[fstatat_slot]);
        per_stat.push_back(block[query_slot] / block[stat_slot]);
        per_statx.push_back(block[query_slot] / block[statx_slot]);
        state.SetIterationTime(total * 1e-9);
        ++round;
    }
    state.counters["query_ns"] = median(ns[query_slot]);
    state.counters["fstatat_ns"] = median(ns[fstatat_slot]);
    state.counters["stat_ns"] = median(ns[stat_slot]);
    state.counters["statx_ns"] = median(ns[statx_slot]);
    state.counters["query_per_fstatat"] = median(per_fstatat);
    state.counters["control"] = median(control);
    state.counters["query_per_stat"] = median(per_stat);
    state.counters["query_per_statx"] = median(per_statx);
    state.counters["allocations_per_query"] =
        round == 0 ? 0 : static_cast<double>(query_allocations) / static_cast<double>(round * calls_per_block);
    if (query_allocations != 0) {
        fail(state, "the query allocated on the heap");
    }
}

// THREADS workers, made once for a benchmark and kept for all its phases, so
// that no phase pays for starting or joining threads. A phase runs from the
// moment every worker has begun it until the coordinator ends it; its rate
// is the sum of the workers' own rates, each timed by its worker from its
// first call in the phase to its last, so that how soon a worker sees a
// phase start or end does not count.
class worker_pool {
public:
    using call_fn = void (*)(void* context, int index);

    worker_pool(int threads, void* context, const call_fn* calls)
        : context_(context), calls_(calls), rates_(static_cast<std::size_t>(threads))
    {
        workers_.reserve(static_cast<std::size_t>(threads));
        for (int index = 0; index < threads; ++index) {
            workers_.emplace_back([this, index] { work(index); });
        }
    }
    ~worker_pool()
    {
        which_.store(quit);
        started_.fetch_add(1, std::memory_order_release);
        for (std::thread& worker : workers_) {
            worker.join();
        }
    }
    worker_pool(const worker_pool&) = delete;
    worker_pool& operator=(const worker_pool&) = delete;

    // Calls per second of calls_[WHICH] on every worker at once, for PHASE
    // from the moment every worker has begun.
    double rate(int which, std::chrono::microseconds phase)
    {
        ready_.store(0);
        done_.store(0);
        which_.store(which);
        const std::uint64_t number = started_.fetch_add(1, std::memory_order_release) + 1;
        wait_for(ready_);
        std::this_thread::sleep_for(phase);
        stopped_.store(number, std::memory_order_release);
        wait_for(done_);
        return std::accumulate(rates_.begin(), rates_.end(), 0.0);
    }

private:
    static constexpr int quit = -1;

    void wait_for(const std::atomic<int>& workers) const
    {
        while (workers.load(std::memory_order_acquire) != static_cast<int>(workers_.size())) {
        }
    }

    void work(int index)
    {
        std::uint64_t seen = 0;
        for (;;) {
            while (started_.load(std::memory_order_acquire) == seen) {
            }
            seen = started_.load(std::memory_order_acquire);
            const int which = which_.load(std::memory_order_relaxed);
            if (which == quit) {
                return;
            }
            const call_fn call = calls_[which];
            ready_.fetch_add(1, std::memory_order_release);
            std::uint64_t calls = 0;
            const auto begin = std::chrono::steady_clock::now();
            while (stopped_.load(std::memory_order_relaxed) != seen) {
                for (int i = 0; i < 16; ++i) {
                    call(context_, index);
                }
                calls += 16;
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            rates_[static_cast<std::size_t>(index)] = static_cast<double>(calls) / seconds;
            done_.fetch_add(1, std::memory_order_release);
        }
    }

    void* context_;
    const call_fn* calls_;
    std::vector<double> rates_;
    std::vector<std::thread> workers_;
    std::atomic<std::uint64_t> started_{0};
    std::atomic<std::uint64_t> stopped_{0};
    std::atomic<int> which_{0};
    std::atomic<int> ready_{0};
    std::atomic<int> done_{0};
};

// What a worker calls with: the query, and each worker's path.
struct thread_calls {
    morvalen::host::query_fn query;
    std::vector<std::string> paths;
};

// Calls per second of the query and of the direct call with THREADS
// threads at once, on one file that all share or on a file each: each
// iteration is a round of three phases, the query's, the direct call's and
// the direct call's again (the A/A control), in an order drawn for each
// round; the ratios of the rates are taken within the round, and the
// medians kept.
void threads_side_by_side(benchmark::State& state, const std::vector<const bench_file*>* files, int threads,
                          std::chrono::microseconds phase)
{
    const morvalen::host::module module(morvalen::host::default_module_path());
    thread_calls context{module.find_as<morvalen::host::query_fn>(morvalen::host::symbols.query), {}};
    if (context.query == nullptr) {
        fail(state, "the module or its query is missing");
        return;
    }
    for (int index = 0; index < threads; ++index) {
        const bench_file* file = (*files)[static_cast<std::size_t>(index) % files->size()];
        if (file->path.empty()) {
            fail(state, "no scratch file could be made");
            return;
        }
        context.paths.push_back(file->path);
    }
    // Each call as side_by_side makes it: through a pointer, then a barrier.
    static const worker_pool::call_fn calls[] = {
        [](void* shared, int index) {
            auto& own = *static_cast<thread_calls*>(shared);
            TD1 record{};
            benchmark::DoNotOptimize(own.query(own.paths[static_cast<std::size_t>(index)].data(), &record));
            benchmark::ClobberMemory();
        },
        // The pool's one signature is the query's too, whose path is written
        // through it; the direct call only reads.
        // cppcheck-suppress constParameterPointer
        [](void* shared, int index) {
            const auto& own = *static_cast<const thread_calls*>(shared);
            static int (*volatile direct)(const char*, std::int64_t&) = direct_fstatat;
            std::int64_t seconds = 0;
            benchmark::DoNotOptimize(direct(own.paths[static_cast<std::size_t>(index)].c_str(), seconds));
            benchmark::ClobberMemory();
        },
    };
    worker_pool pool(threads, &context, calls);
    std::vector<double> query_rates, direct_rates, ratios, control;
    std::mt19937 random(1); // NOLINT(cert-msc32-c,cert-msc51-cpp): the same orders in every run, by design.
    std::array<std::size_t, 3> order{0, 1, 2};
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable is unused by design.
        double rate[3] = {};
        shuffle_order(order, random);
        for (const std::size_t phase_index : order) {
            rate[phase_index] = pool.rate(phase_index == 0 ? 0 : 1, phase);
        }
        query_rates.push_back(rate[0]);
        direct_rates.push_back(rate[1]);
        ratios.push_back(rate[0] / rate[1]);
        control.push_back(rate[2] / rate[1]);
    }
    state.counters["threads"] = threads;
    state.counters["query_calls_per_s"] = median(query_rates);
    state.counters["direct_calls_per_s"] = median(direct_rates);
    state.counters["query_per_direct"] = median(ratios);
    state.counters["control"] = median(control);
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
    // A file on a disk: beside the program, or in /var/tmp where the tree is
    // on tmpfs. Where neither is on a disk, that layout is not measured, and
    // scripts/bench_ratios.py says so.
    auto disk = std::make_unique<bench_file>(here);
    if (disk->label == "tmpfs") {
        disk = std::make_unique<bench_file>("/var/tmp");
    }
    benchmark::RegisterBenchmark(("side_by_side/" + shm.label).c_str(), side_by_side, &shm)->UseManualTime();
    if (disk->label != shm.label) {
        benchmark::RegisterBenchmark("side_by_side/disk", side_by_side, disk.get())->UseManualTime();
    }
    // From one thread to every core, on one shared file and on a file per
    // thread, all on tmpfs. MORVALEN_BENCH_PHASE_US is each phase's time
    // (scripts/bench.sh --short makes it short).
    const char* phase_us = std::getenv("MORVALEN_BENCH_PHASE_US");
    const std::chrono::microseconds phase(phase_us != nullptr ? std::strtol(phase_us, nullptr, 10) : 2000);
    constexpr int rounds = 61;
    const int cores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    std::vector<int> counts;
    for (int count = 1; count < cores; count *= 2) {
        counts.push_back(count);
    }
    counts.push_back(cores);
    std::vector<std::unique_ptr<bench_file>> own_files;
    own_files.reserve(static_cast<std::size_t>(cores));
    const std::string tmpfs = scratch != nullptr && *scratch == '/' ? scratch : "/dev/shm";
    for (int index = 0; index < cores; ++index) {
        own_files.push_back(std::make_unique<bench_file>(tmpfs));
    }
    static const std::vector<const bench_file*> shared{&shm};
    static std::vector<const bench_file*> each;
    each.reserve(own_files.size());
    for (const auto& file : own_files) {
        each.push_back(file.get());
    }
    for (const int count : counts) {
        benchmark::RegisterBenchmark(("threads/shared/" + std::to_string(count)).c_str(), threads_side_by_side, &shared,
                                     count, phase)
            ->Iterations(rounds);
        benchmark::RegisterBenchmark(("threads/own/" + std::to_string(count)).c_str(), threads_side_by_side, &each,
                                     count, phase)
            ->Iterations(rounds);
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
