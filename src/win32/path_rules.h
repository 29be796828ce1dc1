// A rule of the platform runtime's _stat family that the runtime-free build
// keeps too, so that a host sees the same status from either flavour: a
// directory's path cannot end in a separator, except a root's. Written
// without the C library, which the module does not have.
#ifndef MORVALEN_WIN32_PATH_RULES_H
#define MORVALEN_WIN32_PATH_RULES_H

namespace morvalen::win32 {

constexpr bool is_separator(char c) noexcept
{
    return c == '\\' || c == '/';
}

// Whether `path` ends in a separator and is not a root: "X:\", "X:/", "\" or
// "/". A doubled separator ("X:\\") is no root's name.
constexpr bool ends_in_separator_past_root(const char* path) noexcept
{
    unsigned length = 0;
    while (path[length] != '\0') {
        ++length;
    }
    if (length == 0 || !is_separator(path[length - 1])) {
        return false;
    }
    const bool root = length == 1 || (length == 3 && path[1] == ':');
    return !root;
}

} // namespace morvalen::win32

#endif
