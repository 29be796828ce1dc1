// The platform runtime's file-status query and its record of the _stat64i32
// kind (64-bit times, 32-bit size), declared here because the module is built
// without the platform's headers.
#ifndef MORVALEN_STAT64I32_H
#define MORVALEN_STAT64I32_H

#include <cstddef>
#include <cstdint>

// The runtime's own names, reserved as they are.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
struct _stat64i32 {
    std::uint32_t st_dev;
    std::uint16_t st_ino;
    std::uint16_t st_mode;
    std::int16_t st_nlink;
    std::int16_t st_uid;
    std::int16_t st_gid;
    std::uint32_t st_rdev;
    std::int32_t st_size;
    std::int64_t st_atime;
    std::int64_t st_mtime;
    std::int64_t st_ctime;
};

// The runtime gives its function the record's name; GCC sees a shadow.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
extern "C" int __cdecl _stat64i32(const char* path, struct _stat64i32* buffer);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

static_assert(sizeof(struct _stat64i32) == 48, "the runtime's record is 48 bytes");
static_assert(offsetof(struct _stat64i32, st_size) == 20, "st_size at offset 20");
static_assert(offsetof(struct _stat64i32, st_atime) == 24, "st_atime at offset 24");
static_assert(offsetof(struct _stat64i32, st_ctime) == 40, "st_ctime at offset 40");

#endif
