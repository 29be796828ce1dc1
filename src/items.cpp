#include "morvalen.h"

// Constant-initialised, so loading the module runs no initialiser for it.
int nmorvalen = 0;

Cmorvalen::Cmorvalen() = default;

// There is no state to copy, so self-assignment needs no care either.
// NOLINTNEXTLINE(bugprone-unhandled-self-assignment,cert-oop54-cpp)
Cmorvalen& Cmorvalen::operator=(const Cmorvalen& /*other*/)
{
    return *this;
}
