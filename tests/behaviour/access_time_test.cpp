// The arithmetic: the low 32 bits of the access time, as a signed number,
// divided by 2^31 - 1 with truncation toward zero.
#include "module_test.h"

namespace morvalen::test {
namespace {

// One row of the table. For example, 2147483650 has the low half 0x80000002, which reads as
// -2147483646; that is smaller in magnitude than the divisor, so the quotient is 0 and the
// remainder keeps the minus sign.
struct access_time_case {
    const char* name;
    std::int64_t seconds;
    std::int32_t quotient;
    std::int32_t remainder;
};

// Expected values are worked out by hand, not by the module's formula. The
// ARM64 tree's table (tests/freestanding/access_times.cmake) reads them here.
const access_time_case access_time_cases[] = {
    {"Epoch", 0, 0, 0},
    {"OneSecond", 1, 0, 1},
    {"Recent", 1797903039, 0, 1797903039},
    {"OneBelowDivisor", 2147483646, 0, 2147483646},
    {"Divisor", 2147483647, 1, 0},
    {"TwoPow31ReadsAsMinimum", 2147483648, -1, -1},
    {"TwoPow31PlusOne", 2147483649, -1, 0},
    {"TwoPow31PlusTwo", 2147483650, 0, -2147483646},
    {"TwoPow32MinusOne", 4294967295, 0, -1},
    {"TwoPow32WrapsToZero", 4294967296, 0, 0},
    {"TwoPow32PlusOne", 4294967297, 0, 1},
    {"DivisorPlusFiveTimesTwoPow32", 5 * 4294967296LL + 2147483647, 1, 0},
    {"OneBeforeEpoch", -1, 0, -1},
    {"TwoPow31MinusTwoBeforeEpoch", -2147483646, 0, -2147483646},
    {"DivisorBeforeEpoch", -2147483647, -1, 0},
    {"TwoPow31BeforeEpoch", -2147483648, -1, -1},
    {"TwoPow32MinusFiveBeforeEpoch", -4294967291, 0, 5},
    {"TwoPow33PlusSeven", 8589934599, 0, 7},
    {"TwoPow40PlusSeven", 1099511627776LL + 7, 0, 7},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const access_time_case& c, std::ostream* os)
{
    *os << c.name << " (" << c.seconds << " s)";
}

// Serves both TEST_P and TEST_F. GetParam() may be called only in the former, since a TEST_F body
// has no parameter.
class AccessTimeTest : public ModuleTest, public ::testing::WithParamInterface<access_time_case> {};

TEST_P(AccessTimeTest, FillsQuotientAndRemainderOfLow32Bits)
{
    const access_time_case& c = GetParam();
    const std::string file = scratch_.path("file");
    ASSERT_EQ(make_file(file), "");
    const std::string why = set_access_time(file, c.seconds);
    // A time that cannot be set skips the case instead of failing it, because the module has not
    // been asked anything yet.
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }

    // Both fields start as 2147483647, which no row expects, so a field the query leaves alone
    // fails the comparisons below.
    guarded_record guarded;
    ASSERT_EQ(query(file, guarded), 0);
    EXPECT_EQ(guarded.record.quotient, c.quotient);
    EXPECT_EQ(guarded.record.remainder, c.remainder);
    EXPECT_TRUE(guarded.canaries_intact());
}

INSTANTIATE_TEST_SUITE_P(Seconds, AccessTimeTest, ::testing::ValuesIn(access_time_cases),
                         [](const ::testing::TestParamInfo<access_time_case>& param_info) {
                             // GoogleTest needs these names to be unique and made of letters,
                             // digits or underscores, so a new row's name must be too.
                             return param_info.param.name;
                         });

TEST_F(AccessTimeTest, TheBoundRuntimeRepresentsOnlyItsDocumentedTimes)
{
    // The runtime's documentation: times from 1970-01-01 to 3000-12-31
    // 23:59:59 UTC. Outside them the suite claims nothing for the reference
    // build, and the stand-in invents no value: its call fails.
    if (!module_binds_runtime) {
        GTEST_SKIP() << "the module binds no runtime";
    }
    if (bound_runtime_is_wines()) {
        GTEST_SKIP() << "Wine's runtime reads times outside 1970..2106 wrongly rather than refusing them";
    }
    const std::string file = scratch_.path("file");
    ASSERT_EQ(make_file(file), "");
    const struct {
        std::int64_t seconds;
        bool represented;
    } cases[] = {{0, true}, {32535215999, true}, {-1, false}, {32535216000, false}};
    for (const auto& c : cases) {
        std::int64_t held = 0;
        // The time is read back because a file system may store a different one without reporting
        // an error. The write comes first, and a skip here also ends the cases still to come.
        if (!write_access_time(file, c.seconds).empty() || !read_access_time(file, held) || held != c.seconds) {
            GTEST_SKIP() << "the file system cannot hold access time " << c.seconds;
        }
        std::int64_t read = 0;
        std::string why;
        // The runtime is asked directly before the module, so a failure shows which of the two
        // departs from the expectation.
        EXPECT_EQ(runtime_access_time(file, read, why), c.represented) << c.seconds;
        // A new record for each case: the zeros checked below can then only come from this failing
        // query, not from an earlier one.
        guarded_record guarded;
        EXPECT_EQ(query(file, guarded), c.represented ? 0 : -1) << c.seconds;
        if (!c.represented) {
            EXPECT_EQ(guarded.record.quotient, 0);
            EXPECT_EQ(guarded.record.remainder, 0);
        }
    }
}

TEST_F(AccessTimeTest, AsksThePlatformAfreshOnEveryCall)
{
    const std::string file = scratch_.path("file");
    ASSERT_EQ(make_file(file), "");
    ASSERT_EQ(set_access_time(file, 100), "");
    guarded_record first;
    ASSERT_EQ(query(file, first), 0);
    // Same path, new time: an answer kept from the first call would give 0 and 100 again instead
    // of 1 and 0.
    ASSERT_EQ(set_access_time(file, 2147483647), "");
    guarded_record second;
    ASSERT_EQ(query(file, second), 0);
    // Checked after the second query, so this also shows that the later call left the earlier
    // record alone.
    EXPECT_EQ(first.record.remainder, 100);
    EXPECT_EQ(second.record.quotient, 1);
    EXPECT_EQ(second.record.remainder, 0);
}

TEST_F(AccessTimeTest, NeverWritesThroughThePath)
{
    const std::string file = scratch_.path("file");
    ASSERT_EQ(make_file(file), "");
    std::string path = file;
    guarded_record guarded;
    // Calls query_ directly, since the fixture's query() passes a copy of its own and a change to
    // that would go unseen.
    ASSERT_EQ(query_(path.data(), &guarded.record), 0);
    EXPECT_EQ(path, file);
}

} // namespace
} // namespace morvalen::test
