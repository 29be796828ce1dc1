// The memory functions that the compiler may call on its own, for a
// zero-initialised record or a copied one, where no C runtime supplies them.
// They live in a static library of their own, so the linker takes them only
// where a build calls one (an unoptimised one does); an optimised build that
// calls none has the same bytes as before. None is exported: the export
// table is the .def file's alone.
//
// The module is compiled freestanding, so the compiler never turns these
// loops back into calls to the functions they define.
#include <cstddef>

// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
extern "C" {

void* memset(void* destination, int value, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*>(destination);
    for (std::size_t index = 0; index < size; ++index) {
        bytes[index] = static_cast<unsigned char>(value);
    }
    return destination;
}

void* memcpy(void* destination, const void* source, std::size_t size)
{
    auto* to = static_cast<unsigned char*>(destination);
    const auto* from = static_cast<const unsigned char*>(source);
    for (std::size_t index = 0; index < size; ++index) {
        to[index] = from[index];
    }
    return destination;
}

void* memmove(void* destination, const void* source, std::size_t size)
{
    auto* to = static_cast<unsigned char*>(destination);
    const auto* from = static_cast<const unsigned char*>(source);
    if (to < from) {
        for (std::size_t index = 0; index < size; ++index) {
            to[index] = from[index];
        }
    } else {
        for (std::size_t index = size; index > 0; --index) {
            to[index - 1] = from[index - 1];
        }
    }
    return destination;
}

int memcmp(const void* left, const void* right, std::size_t size)
{
    const auto* a = static_cast<const unsigned char*>(left);
    const auto* b = static_cast<const unsigned char*>(right);
    for (std::size_t index = 0; index < size; ++index) {
        if (a[index] != b[index]) {
            return a[index] < b[index] ? -1 : 1;
        }
    }
    return 0;
}

} // extern "C"
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
