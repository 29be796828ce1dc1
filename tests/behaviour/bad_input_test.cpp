// What each awkward input gets: the platform's status, a record written from
// defined content, and nothing written beside the record.
#include "module_test.h"

#include <cerrno>
#include <functional>

namespace morvalen::test {
namespace {

// An access time whose low half is negative as a 32-bit number.
constexpr std::int64_t chosen_time = 3000000000;
constexpr std::int32_t chosen_quotient = 0;
constexpr std::int32_t chosen_remainder = -1294967296;

// Makes the input in `scratch` and stores its path; returns why it cannot.
using make_input = std::function<std::string(const scratch_dir& scratch, std::string& path)>;

struct bad_input_case {
    const char* name;
    make_input make;
    std::int32_t status;
    // Why the platform's tests cannot make this kind of input, if they can't.
    std::string (*unavailable)() = nullptr;
};

std::string with_chosen_time(const std::string& path, const std::string& made)
{
    return made.empty() ? set_access_time(path, chosen_time) : made;
}

const bad_input_case bad_input_cases[] = {
    {"EmptyPath",
     [](const scratch_dir&, std::string& path) {
         path.clear();
         return std::string();
     },
     -1},
    {"MissingFile",
     [](const scratch_dir& scratch, std::string& path) {
         path = scratch.path("missing");
         return std::string();
     },
     -1},
    {"MissingDirectoryOnTheWay",
     [](const scratch_dir& scratch, std::string& path) {
         path = scratch.path("missing") + separator + "file";
         return std::string();
     },
     -1},
    {"DanglingSymlink",
     [](const scratch_dir& scratch, std::string& path) {
         path = scratch.path("dangling");
         return make_symlink(scratch.path("missing"), path);
     },
     -1, why_no_symlinks},
    {"SymlinkLoop",
     [](const scratch_dir& scratch, std::string& path) {
         path = scratch.path("loop-a");
         const std::string made = make_symlink(scratch.path("loop-b"), path);
         return made.empty() ? make_symlink(path, scratch.path("loop-b")) : made;
     },
     -1, why_no_symlinks},
    {"TrailingSeparatorOnAFile",
     [](const scratch_dir& scratch, std::string& path) {
         path = scratch.path("file");
         std::string made = make_file(path);
         path += separator;
         return made;
     },
     -1},
    {"LongerThanThePathLimit",
     [](const scratch_dir& scratch, std::string& path) {
         path = scratch.root();
         while (path.size() <= 8192) {
             path += separator;
             path += "d";
         }
         return std::string();
     },
     -1},
    {"Directory",
     [](const scratch_dir& scratch, std::string& path) {
         path = scratch.path("directory");
         return with_chosen_time(path, make_directory(path));
     },
     0},
    {"FifoDoesNotBlock",
     [](const scratch_dir& scratch, std::string& path) {
         path = scratch.path("fifo");
         return with_chosen_time(path, make_fifo(path));
     },
     0, why_no_fifos},
    {"SymlinkToAFileIsFollowed",
     [](const scratch_dir& scratch, std::string& path) {
         const std::string target = scratch.path("target");
         path = scratch.path("link");
         std::string made = make_file(target);
         made = made.empty() ? set_access_time(target, chosen_time) : made;
         return made.empty() ? make_symlink(target, path) : made;
     },
     0, why_no_symlinks},
    {"NameNotValidUtf8",
     [](const scratch_dir& scratch, std::string& path) {
         path = scratch.path("not-utf8-\xC3\x28\xFF");
         return with_chosen_time(path, make_file(path));
     },
     0},
    {"FileOverFourGiB",
     [](const scratch_dir& scratch, std::string& path) {
         path = scratch.path("large");
         return with_chosen_time(path, make_file(path, 5ULL << 30));
     },
     0},
};

// Leaves a pattern in the stack below the caller, where the query's own
// status record will lie next, so that a record read without being set
// first shows as the pattern's value.
[[gnu::noinline]] void paint_stack_below()
{
    volatile unsigned char area[65536];
    for (volatile unsigned char& byte : area) {
        byte = 0x5A;
    }
}

void PrintTo(const bad_input_case& c, std::ostream* os)
{
    *os << c.name;
}

class BadInputTest : public ModuleTest, public ::testing::WithParamInterface<bad_input_case> {
protected:
    void SetUp() override
    {
        // A kind of input that the platform's tests cannot make skips before
        // the module is loaded or anything is made.
        const bool parameterised = ::testing::UnitTest::GetInstance()->current_test_info()->value_param() != nullptr;
        if (parameterised && GetParam().unavailable != nullptr) {
            const std::string why = GetParam().unavailable();
            if (!why.empty()) {
                GTEST_SKIP() << why;
            }
        }
        ModuleTest::SetUp();
    }
};

TEST_P(BadInputTest, GetsThePlatformStatusAndWritesOnlyTheRecord)
{
    const bad_input_case& c = GetParam();
    std::string path;
    const std::string why = c.make(scratch_, path);
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }

    guarded_record guarded;
    ASSERT_EQ(query(path, guarded), c.status);
    EXPECT_TRUE(guarded.written());
    EXPECT_TRUE(guarded.canaries_intact());
    if (c.status == 0) {
        EXPECT_EQ(guarded.record.quotient, chosen_quotient);
        EXPECT_EQ(guarded.record.remainder, chosen_remainder);
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadInputTest, ::testing::ValuesIn(bad_input_cases),
                         [](const ::testing::TestParamInfo<bad_input_case>& param_info) {
                             return param_info.param.name;
                         });

TEST_F(BadInputTest, NullPathFailsWithoutReachingThePlatform)
{
    // A runtime given a null path ends the process; the module must not
    // hand it one.
    guarded_record guarded;
    EXPECT_EQ(query_(nullptr, &guarded.record), -1);
    EXPECT_EQ(guarded.record.quotient, 0);
    EXPECT_EQ(guarded.record.remainder, 0);
    EXPECT_TRUE(guarded.canaries_intact());
}

TEST_F(BadInputTest, FailedQueryReadsNothingStaleFromTheStack)
{
    // The platform need not touch the status record when it fails; what the
    // module then reads is the content it gave the record itself.
    const std::string missing = scratch_.path("missing");
    for (int i = 0; i < 3; ++i) {
        guarded_record guarded;
        std::string copy = missing;
        paint_stack_below();
        ASSERT_EQ(query_(copy.data(), &guarded.record), -1);
        EXPECT_EQ(guarded.record.quotient, 0);
        EXPECT_EQ(guarded.record.remainder, 0);
    }
}

TEST_F(BadInputTest, NullRecordStillGetsTheStatus)
{
    std::string file = scratch_.path("file");
    ASSERT_EQ(make_file(file), "");
    std::string missing = scratch_.path("missing");
    EXPECT_EQ(query_(file.data(), nullptr), 0);
    EXPECT_EQ(query_(missing.data(), nullptr), -1);
    EXPECT_EQ(query_(nullptr, nullptr), -1);
}

TEST_F(BadInputTest, ReadsNothingFromTheRecord)
{
    // Whatever the host left in the record, the answer is the same.
    const std::string file = scratch_.path("file");
    ASSERT_EQ(make_file(file), "");
    ASSERT_EQ(set_access_time(file, chosen_time), "");
    for (const std::int32_t junk : {0, -1, 1, 2147483647, -2147483647 - 1}) {
        guarded_record guarded;
        guarded.record = {junk, junk};
        ASSERT_EQ(query(file, guarded), 0);
        EXPECT_EQ(guarded.record.quotient, chosen_quotient);
        EXPECT_EQ(guarded.record.remainder, chosen_remainder);
    }
}

#ifndef _WIN32
// On Linux a failed query leaves errno as the system call set it, so a host
// can tell why; the Windows builds promise no reason of their own.
TEST_F(BadInputTest, ErrnoSaysWhyTheQueryFailed)
{
    const std::string file = scratch_.path("file");
    ASSERT_EQ(make_file(file), "");
    const std::string loop = scratch_.path("loop-a");
    ASSERT_EQ(make_symlink(scratch_.path("loop-b"), loop), "");
    ASSERT_EQ(make_symlink(loop, scratch_.path("loop-b")), "");
    std::string too_long = scratch_.root();
    while (too_long.size() <= 8192) {
        too_long += "/d";
    }
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {scratch_.path("missing"), ENOENT}, {"", ENOENT}, {file + "/", ENOTDIR}, {file + "/x", ENOTDIR}, {loop, ELOOP},
        {too_long, ENAMETOOLONG},
    };
    for (const auto& c : cases) {
        std::string copy = c.path;
        errno = 0;
        guarded_record guarded;
        EXPECT_EQ(query_(copy.data(), &guarded.record), -1) << copy;
        EXPECT_EQ(errno, c.error) << copy;
    }
    // A null path reaches no system call, so errno stays as the host left it.
    errno = EINTR;
    EXPECT_EQ(query_(nullptr, nullptr), -1);
    EXPECT_EQ(errno, EINTR);
}
#endif

} // namespace
} // namespace morvalen::test
