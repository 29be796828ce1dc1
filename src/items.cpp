#include "morvalen.h"

// Constant-initialised, so loading the module runs no initialiser for it.
std::int32_t nmorvalen = 0;

Cmorvalen::Cmorvalen() = default;

// NOLINTNEXTLINE(bugprone-unhandled-self-assignment,cert-oop54-cpp): there is no state to copy.
Cmorvalen& Cmorvalen::operator=(const Cmorvalen& /*other*/)
{
    return *this;
}
