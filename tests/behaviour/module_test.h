// What every behaviour test starts from: the module loaded as a host loads
// it, its query resolved by decorated symbol, and a scratch directory.
#ifndef MORVALEN_TEST_MODULE_TEST_H
#define MORVALEN_TEST_MODULE_TEST_H

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "module_loader.h"
#include "platform.h"
#include "scratch.h"

namespace morvalen::test {

constexpr std::int32_t divisor = 2147483647;

// Values the query can never write, so a field that still holds one was not
// written: the quotient is -1, 0 or 1 and the remainder is below 2^31 - 1 in
// magnitude.
constexpr std::int32_t unwritten = 2147483647;
constexpr std::uint32_t canary = 0xC0FFEE11U;

// A TD1 with canary words on both sides, to show that the query writes the
// record's two fields and nothing beside them.
struct guarded_record {
    std::uint32_t before[4] = {canary, canary, canary, canary};
    TD1 record = {unwritten, unwritten};
    std::uint32_t after[4] = {canary, canary, canary, canary};

    bool canaries_intact() const
    {
        for (int i = 0; i < 4; ++i) {
            if (before[i] != canary || after[i] != canary) {
                return false;
            }
        }
        return true;
    }
    bool written() const { return record.quotient != unwritten && record.remainder != unwritten; }
};

// The path of the module under test: MORVALEN_MODULE if set, else the module
// built beside the test program.
std::string module_under_test();

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        module_ = std::make_unique<host::module>(module_under_test());
        ASSERT_TRUE(module_->loaded()) << module_->error();
        query_ = module_->find_as<host::query_fn>(host::symbols.query);
        ASSERT_NE(query_, nullptr) << "no " << host::symbols.query;
    }

    std::int32_t query(const std::string& path, guarded_record& guarded) const
    {
        std::string copy = path;
        return query_(copy.data(), &guarded.record);
    }

    std::unique_ptr<host::module> module_;
    host::query_fn query_ = nullptr;
    scratch_dir scratch_;
};

} // namespace morvalen::test

#endif
