// One table of the ways a path can be written, and the status each build of
// the module gives for each: natively, the reference Windows build (the
// runtime's documented rules, which the stand-in keeps and Wine's own
// runtime shows where it can), and the runtime-free build, which gives the
// reference build's status wherever the runtime documents one.
#include "module_test.h"

#include <filesystem>
#include <functional>

namespace morvalen::test {
namespace {

// The expected status where no rule of the runtime's is documented: what
// the system's own call says, whichever flavour.
constexpr int system_says = 2;
// A form that means nothing on this platform.
constexpr int no_such_form = 3;

// The reference build's status is the platform runtime's; Wine's own
// runtime, its independent witness here, gives the same where it can.
constexpr int as_the_reference = 4;

struct expected_status {
    int native;
    int reference;
    int runtime_free;
    // Where Wine's runtime is kinder than the platform's, what it gives.
    int wines_runtime = as_the_reference;
};

// Builds the path from the scratch folder, which holds the file "f" and the
// directory "d" with the file "g" in it, and is the working directory.
using path_form = std::function<std::string(const std::string& root)>;

struct path_case {
    const char* name;
    path_form form;
    expected_status expected;
    // The row of the README's table "What each input gets" that the form
    // stands for, if it stands for one.
    const char* readme_row = nullptr;
};

std::string drive_of(const std::string& root)
{
    return root.substr(0, 2);
}

std::string padded_to(const std::string& root, std::size_t length)
{
    std::string path = root + separator + "p";
    path.append(length > path.size() ? length - path.size() : 0, 'x');
    return path;
}

const path_case path_cases[] = {
    {"File",
     [](const std::string& r) { return r + separator + "f"; },
     {0, 0, 0},
     "an existing file or directory, a file over 4 GiB"},
    {"FileTrailingBackslash", [](const std::string& r) { return r + separator + "f\\"; }, {-1, -1, -1}},
    {"FileTrailingSlash",
     [](const std::string& r) { return r + separator + "f/"; },
     {-1, -1, -1},
     "a file's name with a separator after it (`file/`)"},
    {"Directory", [](const std::string& r) { return r + separator + "d"; }, {0, 0, 0}},
    // A directory named with a trailing separator: the runtime refuses it.
    {"DirectoryTrailingBackslash", [](const std::string& r) { return r + separator + "d\\"; }, {-1, -1, -1}},
    {"DirectoryTrailingSlash",
     [](const std::string& r) { return r + separator + "d/"; },
     {0, -1, -1},
     "a directory's name with a separator after it (`dir/`, not a root)"},
    {"DirectoryDoubledSeparator",
     [](const std::string& r) { return r + separator + "d" + separator + separator; },
     {0, -1, -1}},
    {"ForwardSlashes", [](const std::string& r) { return r + "/d/g"; }, {0, 0, 0}},
    {"MixedSlashes", [](const std::string& r) { return r + "\\d/g"; }, {no_such_form, 0, 0}},
    // A root keeps its separator.
    {"DriveRoot", [](const std::string& r) { return drive_of(r) + "\\"; }, {no_such_form, 0, 0}},
    {"DriveRootSlash", [](const std::string& r) { return drive_of(r) + "/"; }, {no_such_form, 0, 0}},
    {"RootOfTheCurrentDrive", [](const std::string&) { return std::string(1, separator); }, {0, 0, 0}},
    {"DriveRootDoubledSeparator", [](const std::string& r) { return drive_of(r) + "\\\\"; }, {no_such_form, -1, -1}},
    // The runtime refuses a bare drive; its documentation says nothing of
    // one, and the runtime-free build gives the system's answer.
    {"BareDrive", [](const std::string& r) { return drive_of(r); }, {no_such_form, -1, system_says}},
    {"Relative", [](const std::string&) { return std::string("f"); }, {0, 0, 0}},
    {"DotThenName", [](const std::string&) { return std::string(".") + separator + "f"; }, {0, 0, 0}},
    {"Dot", [](const std::string&) { return std::string("."); }, {0, system_says, system_says}},
    {"DotDot", [](const std::string&) { return std::string(".."); }, {0, system_says, system_says}},
    {"UpAndBack", [](const std::string&) { return std::string("d") + separator + ".." + separator + "f"; }, {0, 0, 0}},
    // Wildcards: the runtime never lets the system expand them.
    {"Star", [](const std::string& r) { return r + separator + "f*"; }, {-1, -1, -1}},
    {"QuestionMark", [](const std::string& r) { return r + separator + "?"; }, {-1, -1, -1}},
    {"CaseVariant", [](const std::string& r) { return r + separator + "F"; }, {-1, 0, 0}},
    {"TrailingDot", [](const std::string& r) { return r + separator + "f."; }, {-1, system_says, system_says}},
    {"TrailingSpace", [](const std::string& r) { return r + separator + "f "; }, {-1, system_says, system_says}},
    // Device names and the long-path prefix: no documented rule, and the
    // runtime's wildcard rule takes "\\?\" for one.
    {"DeviceNul", [](const std::string&) { return std::string("NUL"); }, {no_such_form, system_says, system_says}},
    {"DeviceCon", [](const std::string&) { return std::string("CON"); }, {no_such_form, system_says, system_says}},
    {"DeviceCom1", [](const std::string&) { return std::string("COM1"); }, {no_such_form, system_says, system_says}},
    {"DeviceInADirectory",
     [](const std::string& r) { return r + "\\d\\NUL"; },
     {no_such_form, system_says, system_says}},
    // Wine's runtime lets the system read it.
    {"LongPathPrefix",
     [](const std::string& r) { return "\\\\?\\" + r + "\\f"; },
     {no_such_form, -1, system_says, system_says}},
    {"PathOf259Characters", [](const std::string& r) { return padded_to(r, 259); }, {0, system_says, system_says}},
    {"PathOf261Characters", [](const std::string& r) { return padded_to(r, 261); }, {0, system_says, system_says}},
    {"HighBytes", [](const std::string& r) { return r + separator + "h\xA0\xE9\xFF"; }, {0, 0, 0}},
};

// The line that --gtest_list_tests gives the form; one that stands for a
// row of the README's table names it, with its status on each side where
// both Windows builds agree on one.
void PrintTo(const path_case& c, std::ostream* os)
{
    *os << c.name;
    if (c.readme_row != nullptr) {
        const bool one_windows_status = c.expected.reference == c.expected.runtime_free && c.expected.reference <= 0;
        *os << " | row: " << c.readme_row << " | status: " << c.expected.native
            << " | Windows: " << (one_windows_status ? std::to_string(c.expected.reference) : "none promised");
    }
}

class PathFormTest : public ModuleTest, public ::testing::WithParamInterface<path_case> {
protected:
    void TearDown() override
    {
        if (!previous_.empty()) {
            std::error_code ignored;
            std::filesystem::current_path(previous_, ignored);
        }
        ModuleTest::TearDown();
    }

    std::filesystem::path previous_;
};

TEST_P(PathFormTest, GivesTheFlavoursStatus)
{
    const path_case& c = GetParam();
    const bool windows = separator == '\\';
    int expected =
        !windows ? c.expected.native : (module_binds_runtime ? c.expected.reference : c.expected.runtime_free);
    if (expected == no_such_form) {
        GTEST_SKIP() << "no such form of path on this platform";
    }
    const std::string& root = scratch_.root();
    ASSERT_EQ(make_file(scratch_.path("f")), "");
    ASSERT_EQ(make_directory(scratch_.path("d")), "");
    ASSERT_EQ(make_file(scratch_.path("d") + separator + "g"), "");
    // The files whose names are forms of their own, where the system takes them.
    (void)make_file(padded_to(root, 259));
    (void)make_file(padded_to(root, 261));
    (void)make_file(scratch_.path("h\xA0\xE9\xFF"));
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(root);

    if (bound_runtime_is_wines() && c.expected.wines_runtime != as_the_reference) {
        expected = c.expected.wines_runtime;
    }
    const std::string path = c.form(root);
    const int wanted = expected == system_says ? system_status(path) : expected;
    guarded_record guarded;
    EXPECT_EQ(query(path, guarded), wanted) << path << (bound_runtime_is_wines() ? " (Wine's runtime)" : "");
    EXPECT_TRUE(guarded.written());
    EXPECT_TRUE(guarded.canaries_intact());
    if (wanted != 0) {
        EXPECT_EQ(guarded.record.quotient, 0);
        EXPECT_EQ(guarded.record.remainder, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, PathFormTest, ::testing::ValuesIn(path_cases),
                         [](const ::testing::TestParamInfo<path_case>& param_info) { return param_info.param.name; });

} // namespace
} // namespace morvalen::test
