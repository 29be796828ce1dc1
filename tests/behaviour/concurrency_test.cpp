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

TEST_F(ModuleTest, ConcurrentQueriesOnDistinctRecordsGetTheirOwnAnswers)
{
    struct job {
        std::string path;
        std::int64_t seconds;
    };
    std::vector<job> jobs;
    for (int i = 0; i < thread_count; ++i) {
        // Spread over both signs of the low half and past 2^32.
        const std::int64_t seconds = 1000003LL * i * 613 + (i % 2 == 0 ? 0 : 2147483648LL) + (i % 3 == 0 ? 4294967296LL : 0);
        jobs.push_back({scratch_.path("file-" + std::to_string(i)), seconds});
        ASSERT_EQ(make_file(jobs.back().path), "");
        const std::string why = set_access_time(jobs.back().path, seconds);
        if (!why.empty()) {
            GTEST_SKIP() << why;
        }
    }

    std::atomic<int> wrong{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (const job& j : jobs) {
        threads.emplace_back([&, j] {
            const auto t = static_cast<std::int32_t>(static_cast<std::uint32_t>(j.seconds));
            std::string path = j.path;
            while (!go.load()) {
                std::this_thread::yield();
            }
            for (int n = 0; n < queries_per_thread; ++n) {
                guarded_record guarded;
                if (query_(path.data(), &guarded.record) != 0 || guarded.record.quotient != t / divisor ||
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
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
} // namespace morvalen::test
