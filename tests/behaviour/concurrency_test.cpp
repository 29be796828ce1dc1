// Host threads may query at the same time with no lock; each gets its own
// file's answer in its own record.
#include "module_test.h"

#include <atomic>
#include <thread>
#include <vector>

namespace morvalen::test {
namespace {

constexpr int thread_count = 16;
constexpr int queries_per_thread = 500;

struct job {
    std::string path;
    std::int64_t seconds;
};

std::string make_jobs_in(const scratch_dir& scratch, std::vector<job>& jobs, bool past_two_pow_32);

// One file for each thread, with access times over both signs of the low
// half, and past 2^32 where the platform holds such times; returns why not
// when it cannot hold even times below 2^32.
std::string make_jobs(const scratch_dir& scratch, std::vector<job>& jobs)
{
    std::string why = make_jobs_in(scratch, jobs, true);
    if (why.empty()) {
        return why;
    }
    jobs.clear();
    return make_jobs_in(scratch, jobs, false);
}

std::string make_jobs_in(const scratch_dir& scratch, std::vector<job>& jobs, bool past_two_pow_32)
{
    for (int i = 0; i < thread_count; ++i) {
        // The same low half either way, so the same answer.
        const std::int64_t wide =
            1000003LL * i * 613 + (i % 2 == 0 ? 0 : 2147483648LL) + (i % 3 == 0 ? 4294967296LL : 0);
        const std::int64_t seconds = past_two_pow_32 ? wide : wide % 4294967296LL;
        jobs.push_back({scratch.path((past_two_pow_32 ? "wide-" : "file-") + std::to_string(i)), seconds});
        std::string why = make_file(jobs.back().path);
        why = why.empty() ? set_access_time(jobs.back().path, seconds) : why;
        if (!why.empty()) {
            return why;
        }
    }
    return {};
}

// Runs every job on a thread of its own, all released at once; returns how
// many answers were wrong.
int run_jobs(host::query_fn query, const std::vector<job>& jobs)
{
    std::atomic<int> wrong{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    threads.reserve(jobs.size());
    for (const job& j : jobs) {
        threads.emplace_back([&, j] {
            const auto t = static_cast<std::int32_t>(static_cast<std::uint32_t>(j.seconds));
            std::string path = j.path;
            while (!go.load()) {
                std::this_thread::yield();
            }
            for (int n = 0; n < queries_per_thread; ++n) {
                guarded_record guarded;
                if (query(path.data(), &guarded.record) != 0 || guarded.record.quotient != t / divisor ||
                    guarded.record.remainder != t % divisor || !guarded.canaries_intact()) {
                    ++wrong;
                }
            }
        });
    }
    go = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    return wrong.load();
}

TEST_F(ModuleTest, ConcurrentQueriesOnDistinctRecordsGetTheirOwnAnswers)
{
    std::vector<job> jobs;
    const std::string why = make_jobs(scratch_, jobs);
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    EXPECT_EQ(run_jobs(query_, jobs), 0);
}

TEST_F(ModuleTest, ConcurrentQueriesWhileAnotherThreadOpensAndClosesReferences)
{
    std::vector<job> jobs;
    const std::string why = make_jobs(scratch_, jobs);
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    // Extra references come and go; the fixture's own keeps the module mapped.
    std::atomic<bool> done{false};
    std::atomic<int> failed_loads{0};
    std::thread churn([&] {
        const std::string path = module_under_test();
        while (!done.load()) {
            const host::module extra(path);
            if (!extra.loaded() || extra.find(host::symbols.query) != reinterpret_cast<void*>(query_)) {
                ++failed_loads;
            }
            std::this_thread::yield();
        }
    });
    const int wrong = run_jobs(query_, jobs);
    done = true;
    churn.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(failed_loads.load(), 0);
}

} // namespace
} // namespace morvalen::test
