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

// What the README's row promises on Windows, where it is not the status
// that the case expects natively.
enum class on_windows : std::uint8_t { same_status, no_status_promised };

struct bad_input_case {
    const char* name;
    // The row of the README's table "What each input gets" that it stands for.
    const char* readme_row;
    make_input make;
    std::int32_t status;
    on_windows windows = on_windows::same_status;
    // Why the platform's tests cannot make this kind of input, if they can't.
    std::string (*unavailable)() = nullptr;
};

std::string with_chosen_time(const std::string& path, const std::string& made)
{
    return made.empty() ? set_access_time(path, chosen_time) : made;
}

const bad_input_case bad_input_cases[] = {
    {"EmptyPath", "an empty path, a missing file, a missing folder on the way",
     [](const scratch_dir&, std::string& path) {
         path.clear();
         return std::string();
     },
     -1},
    {"MissingFile", "an empty path, a missing file, a missing folder on the way",
     [](const scratch_dir& scratch, std::string& path) {
         path = scratch.path("missing");
         return std::string();
     },
     -1},
    {"MissingDirectoryOnTheWay", "an empty path, a missing file, a missing folder on the way",
     [](const scratch_dir& scratch, std::string& path) {
         path = scratch.path("missing") + separator + "file";
         return std::string();
     },
     -1},
    {"DanglingSymlink", "a dangling symbolic link, a loop of links",
     [](const scratch_dir& scratch, std::string& path) {
         path = scratch.path("dangling");
         return make_symlink(scratch.path("missing"), path);
     },
     -1, on_windows::no_status_promised, why_no_symlinks},
    {"SymlinkLoop", "a dangling symbolic link, a loop of links",
     [](const scratch_dir& scratch, std::string& path) {
         path = scratch.path("loop-a");
         const std::string made = make_symlink(scratch.path("loop-b"), path);
         return made.empty() ? make_symlink(path, scratch.path("loop-b")) : made;
     },
     -1, on_windows::no_status_promised, why_no_symlinks},
    {"TrailingSeparatorOnAFile", "a file's name with a separator after it (`file/`)",
     [](const scratch_dir& scratch, std::string& path) {
         path = scratch.path("file");
         std::string made = make_file(path);
         path += separator;
         return made;
     },
     -1},
    {"LongerThanThePathLimit", "a path longer than the system's limit",
     [](const scratch_dir& scratch, std::string& path) {
         path = scratch.root();
         while (path.size() <= 8192) {
             path += separator;
             path += "d";
         }
         return std::string();
     },
     -1},
    {"Directory", "an existing file or directory, a file over 4 GiB",
     [](const scratch_dir& scratch, std::string& path) {
         path = scratch.path("directory");
         return with_chosen_time(path, make_directory(path));
     },
     0},
    {"FifoDoesNotBlock", "a FIFO",
     [](const scratch_dir& scratch, std::string& path) {
         path = scratch.path("fifo");
         return with_chosen_time(path, make_fifo(path));
     },
     0, on_windows::no_status_promised, why_no_fifos},
    {"SymlinkToAFileIsFollowed", "a symbolic link",
     [](const scratch_dir& scratch, std::string& path) {
         const std::string target = scratch.path("target");
         path = scratch.path("link");
         std::string made = make_file(target);
         made = made.empty() ? set_access_time(target, chosen_time) : made;
         return made.empty() ? make_symlink(target, path) : made;
     },
     0, on_windows::no_status_promised, why_no_symlinks},
    {"NameNotValidUtf8", "a name that is not valid UTF-8",
     [](const scratch_dir& scratch, std::string& path) {
         path = scratch.path("not-utf8-\xC3\x28\xFF");
         return with_chosen_time(path, make_file(path));
     },
     0},
    {"FileOverFourGiB", "an existing file or directory, a file over 4 GiB",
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

// The line that --gtest_list_tests gives the case, which ties it to the
// README's row.
void PrintTo(const bad_input_case& c, std::ostream* os)
{
    *os << c.name << " | row: " << c.readme_row << " | status: " << c.status
        << " | Windows: " << (c.windows == on_windows::same_status ? std::to_string(c.status) : "none promised");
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

// The null arguments, whose checks are their own: each names its README row
// as the table's cases do.
struct null_argument_case {
    const char* name;
    const char* readme_row;
    void (*check)(host::query_fn query_, const scratch_dir& scratch_);
};

const null_argument_case null_argument_cases[] = {
    {"NullPathFailsWithoutReachingThePlatform", "a null `path`",
     [](host::query_fn query_, const scratch_dir&) {
         // A runtime given a null path ends the process; the module must not
         // hand it one.
         guarded_record guarded;
         EXPECT_EQ(query_(nullptr, &guarded.record), -1);
         EXPECT_EQ(guarded.record.quotient, 0);
         EXPECT_EQ(guarded.record.remainder, 0);
         EXPECT_TRUE(guarded.canaries_intact());
     }},
    {"NullRecordStillGetsTheStatus", "a null `out`",
     [](host::query_fn query_, const scratch_dir& scratch_) {
         std::string file = scratch_.path("file");
         ASSERT_EQ(make_file(file), "");
         std::string missing = scratch_.path("missing");
         EXPECT_EQ(query_(file.data(), nullptr), 0);
         EXPECT_EQ(query_(missing.data(), nullptr), -1);
         EXPECT_EQ(query_(nullptr, nullptr), -1);
     }},
};

void PrintTo(const null_argument_case& c, std::ostream* os)
{
    *os << c.name << " | row: " << c.readme_row;
}

class NullArgumentTest : public ModuleTest, public ::testing::WithParamInterface<null_argument_case> {};

TEST_P(NullArgumentTest, GetsTheReadmesAnswer)
{
    const null_argument_case& c = GetParam();
    c.check(query_, scratch_);
}

INSTANTIATE_TEST_SUITE_P(Inputs, NullArgumentTest, ::testing::ValuesIn(null_argument_cases),
                         [](const ::testing::TestParamInfo<null_argument_case>& param_info) {
                             return param_info.param.name;
                         });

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
