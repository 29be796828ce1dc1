// The module frame and the exported data item and class, reached as a host
// reaches them: by decorated symbol, and by ordinal where there are ordinals.
#include "module_test.h"

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace morvalen::test {

namespace {

#if defined(_WIN32)
constexpr int reload_cycles = 300;
#else
constexpr int reload_cycles = 3000;
#endif

// Adds a lookup of the exported data item to the shared fixture. The address it returns lies
// inside the mapped module, so it dangles once the module's last reference is closed, and each
// test that reloads must look the item up again.
class ItemsTest : public ModuleTest {
protected:
    std::int32_t* data_item() const { return module_->find_as<std::int32_t*>(host::symbols.data); }
};

TEST_F(ItemsTest, DataItemStartsAtZeroAndNoQueryChangesIt)
{
    const std::int32_t* item = data_item();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(*item, 0);
    guarded_record guarded;
    const std::string file = scratch_.path("file");
    // The file helpers return an empty string on success and the reason otherwise, so comparing
    // with "" prints that reason when the setup fails.
    ASSERT_EQ(make_file(file), "");
    // Alternates a query that can succeed with one on a path that was never created, so both
    // outcomes get ten chances to disturb the item.
    for (int i = 0; i < 10; ++i) {
        query(file, guarded);
        query(scratch_.path("missing"), guarded);
    }
    EXPECT_EQ(*item, 0);
}

TEST_F(ItemsTest, DataItemKeepsWhatTheHostWritesUntilUnloadAndIsZeroAfterReload)
{
    std::int32_t* item = data_item();
    ASSERT_NE(item, nullptr);
    *item = -123456789;
    guarded_record guarded;
    query(scratch_.path("missing"), guarded);
    EXPECT_EQ(*item, -123456789);

    const std::string path = module_under_test();
    // From here on item must not be dereferenced. The module has to be really unmapped before the
    // reload: with a reference left over, loading again would find the same image, and -123456789
    // would still be there.
    ASSERT_TRUE(module_->close());
    ASSERT_FALSE(host::is_loaded(path)) << "the module stayed mapped after its last reference was closed";

    const host::module again(path);
    ASSERT_TRUE(again.loaded()) << again.error();
    auto* reloaded = again.find_as<std::int32_t*>(host::symbols.data);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(*reloaded, 0);
}

TEST_F(ItemsTest, LoadingAndUnloadingWithNoCallLeavesNoTrace)
{
    const std::string path = module_under_test();
    ASSERT_TRUE(module_->close());
    for (int i = 0; i < 50; ++i) {
        // Not const, because the reference is closed by hand and the result checked; waiting for
        // the destructor would leave the module mapped during the is_loaded check.
        host::module idle(path);
        ASSERT_TRUE(idle.loaded()) << idle.error();
        ASSERT_TRUE(idle.close());
        ASSERT_FALSE(host::is_loaded(path));
    }
    const host::module after(path);
    ASSERT_TRUE(after.loaded()) << after.error();
    auto* item = after.find_as<std::int32_t*>(host::symbols.data);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(*item, 0);
}

TEST_F(ItemsTest, EveryReloadStartsTheDataItemAtZero)
{
    const std::string path = module_under_test();
    ASSERT_TRUE(module_->close());
    for (int cycle = 0; cycle < reload_cycles; ++cycle) {
        // Declared inside the loop so that its reference is dropped at the end of each cycle. Each
        // cycle leaves cycle + 1 behind, never 0: if the image survived cycle 4, which writes 5,
        // cycle 5 would read 5 and fail.
        const host::module fresh(path);
        ASSERT_TRUE(fresh.loaded()) << fresh.error();
        auto* item = fresh.find_as<std::int32_t*>(host::symbols.data);
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(*item, 0) << "cycle " << cycle;
        *item = cycle + 1;
    }
}

TEST_F(ItemsTest, PlainNamesDoNotResolve)
{
    EXPECT_EQ(module_->find("fnmorvalen"), nullptr);
    EXPECT_EQ(module_->find("Cmorvalen"), nullptr);
    EXPECT_EQ(module_->find("DllMain"), nullptr);
    // These lookups show that find works on this module, so the nulls above mean absent names and
    // not a lookup that always fails.
    EXPECT_NE(module_->find(host::symbols.constructor), nullptr);
    EXPECT_NE(module_->find(host::symbols.assignment), nullptr);
}

TEST_F(ItemsTest, EveryItemResolvesByOrdinalInTableOrder)
{
    if (!host::has_ordinals) {
        GTEST_SKIP() << "this platform's export table has no ordinals";
    }
    // Ordinals start at 1 and the array at 0, so ordinal 3 is checked against by_ordinal[2], the
    // query. The order of the entries is the expected export order.
    const char* by_ordinal[] = {host::symbols.constructor, host::symbols.assignment, host::symbols.query,
                                host::symbols.data};
    for (unsigned ordinal = 1; ordinal <= 4; ++ordinal) {
        EXPECT_EQ(module_->find(ordinal), module_->find(by_ordinal[ordinal - 1])) << "ordinal " << ordinal;
        // Needed beside the equality, which two failed lookups would also satisfy with null on
        // both sides.
        EXPECT_NE(module_->find(ordinal), nullptr) << "ordinal " << ordinal;
    }
    // The ordinals just outside 1 to 4. The U suffix keeps 0 an ordinal, since a bare 0 is also a
    // null pointer constant and could match a lookup by name.
    EXPECT_EQ(module_->find(0U), nullptr);
    EXPECT_EQ(module_->find(5U), nullptr);
}

TEST_F(ItemsTest, ConstructorAndAssignmentTouchNoBytes)
{
    const auto construct = module_->find_as<host::constructor_fn>(host::symbols.constructor);
    const auto assign = module_->find_as<host::assignment_fn>(host::symbols.assignment);
    ASSERT_NE(construct, nullptr);
    ASSERT_NE(assign, nullptr);
    // Nor the data item: a class that counted its objects there would.
    const std::int32_t* item = data_item();
    ASSERT_NE(item, nullptr);
    const std::int32_t item_before = *item;

    // The objects sit inside patterned buffers; nothing may change a byte.
    unsigned char left[16];
    unsigned char right[16];
    std::memset(left, 0xA5, sizeof left);
    std::memset(right, 0x3C, sizeof right);
    // Leaves 8 patterned bytes before each object and 8 from its address on, so a stray write on
    // either side shows. The two patterns differ, so an assignment that copied even one byte would
    // turn an 0xA5 into 0x3C or the reverse.
    void* lhs = left + 8;
    void* rhs = right + 8;

    construct(lhs);
    construct(rhs);
    EXPECT_EQ(assign(lhs, rhs), lhs);
    EXPECT_EQ(assign(rhs, lhs), rhs);
    // Self-assignment must return the same address too.
    EXPECT_EQ(assign(lhs, lhs), lhs);
    for (std::size_t i = 0; i < sizeof left; ++i) {
        EXPECT_EQ(left[i], 0xA5) << "byte " << i;
        EXPECT_EQ(right[i], 0x3C) << "byte " << i;
    }
    EXPECT_EQ(*item, item_before) << "the constructor or the assignment wrote nmorvalen";
}

TEST_F(ItemsTest, ThreadsStartingAndStoppingChangeNothing)
{
    // On platforms with an entry callback each thread is announced to it.
    const std::int32_t* item = data_item();
    ASSERT_NE(item, nullptr);
    // Ten rounds of eight empty threads give 80 starts and 80 stops, with each round joined before
    // the next begins.
    for (int round = 0; round < 10; ++round) {
        std::vector<std::thread> threads;
        threads.reserve(8);
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([] {});
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    EXPECT_EQ(*item, 0);
    const std::string file = scratch_.path("file");
    ASSERT_EQ(make_file(file), "");
    // 42 is below the divisor 2147483647, so the quotient is 0 and the remainder 42, which shows
    // that queries still answer after the threads have gone.
    ASSERT_EQ(set_access_time(file, 42), "");
    guarded_record guarded;
    ASSERT_EQ(query(file, guarded), 0);
    EXPECT_EQ(guarded.record.remainder, 42);
}

TEST_F(ItemsTest, RuntimeIsBoundThroughTheModulesManifestOrNotAtAll)
{
    // Only the side-by-side assembly that the manifest names holds the
    // runtime; nothing else on the search path does. The runtime-free
    // module brings no runtime into the process.
    std::string why;
    const std::string runtime = bound_runtime_path(why);
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    // A module that binds the runtime must get it from the assembly's own folder, so a copy found
    // elsewhere fails here even if it would work.
    if (module_binds_runtime) {
        EXPECT_NE(runtime.find("\\Microsoft.VC80.DebugCRT\\"), std::string::npos) << runtime;
    } else {
        EXPECT_EQ(runtime, "(not loaded)");
    }
}

TEST_F(ItemsTest, EntryCallbackSucceedsForEveryReasonAndDoesNothing)
{
    std::int32_t* item = data_item();
    ASSERT_NE(item, nullptr);
    *item = 77;
    // Thread attach and detach, in any number and order, then the process
    // reasons, and codes no loader sends.
    const std::uint32_t reasons[] = {2, 3, 3, 2, 2, 3, 1, 0, 4, 0xFFFFFFFFU};
    for (const std::uint32_t reason : reasons) {
        std::string why;
        // Calls the entry point directly on the handle the fixture holds. The module stays mapped
        // throughout, even after the process detach reason, so item and the query remain usable
        // below.
        const int result = call_entry_point(module_->native_handle(), reason, why);
        if (!why.empty()) {
            GTEST_SKIP() << why;
        }
        EXPECT_EQ(result, 1) << "reason " << reason;
    }
    EXPECT_EQ(*item, 77);
    const std::string file = scratch_.path("file");
    ASSERT_EQ(make_file(file), "");
    // Exactly the divisor, so the quotient is 1 and the remainder 0; one second less would give
    // quotient 0.
    ASSERT_EQ(set_access_time(file, 2147483647), "");
    guarded_record guarded;
    ASSERT_EQ(query(file, guarded), 0);
    EXPECT_EQ(guarded.record.quotient, 1);
}

} // namespace
} // namespace morvalen::test
