// Feeds arbitrary bytes to the query as a path. Whatever the bytes, the
// status is 0 or -1, the words beside the record are untouched, and a
// success reports the access time that stat reads for the same path.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "morvalen.h"

namespace {

constexpr std::uint32_t canary = 0xC0FFEE11U;

struct guarded_record {
    std::uint32_t before[4] = {canary, canary, canary, canary};
    TD1 record = {0, 0};
    std::uint32_t after[4] = {canary, canary, canary, canary};
};

bool canaries_intact(const guarded_record& guarded)
{
    for (int i = 0; i < 4; ++i) {
        if (guarded.before[i] != canary || guarded.after[i] != canary) {
            return false;
        }
    }
    return true;
}

// Whether the record holds the access time that stat reports now.
bool matches_stat(const std::string& path, const TD1& record)
{
    struct stat status{};
    if (stat(path.c_str(), &status) != 0) {
        return false;
    }
    const auto t = static_cast<std::int32_t>(static_cast<std::uint32_t>(status.st_atim.tv_sec));
    return record.quotient == t / 2147483647 && record.remainder == t % 2147483647;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The module sees the bytes up to the first zero, as any C string.
    std::string path(reinterpret_cast<const char*>(data), size);
    guarded_record guarded;
    const std::int32_t status = fnmorvalen(path.data(), &guarded.record);
    if ((status != 0 && status != -1) || !canaries_intact(guarded)) {
        std::abort();
    }
    if (status == 0 && !matches_stat(path, guarded.record)) {
        // Another process may have read the file in between: ask again once.
        guarded_record again;
        if (fnmorvalen(path.data(), &again.record) == 0 && !matches_stat(path, again.record)) {
            std::abort();
        }
    }
    return 0;
}
