// The module's entry point. There is no C runtime start-up to run, so the
// entry point is ours and only hands over to DllMain.
#include <cstdint>

using BOOL = int;
using DWORD = std::uint32_t;
using HINSTANCE = void*;
using LPVOID = void*;

constexpr BOOL TRUE = 1;

// Succeeds for every reason code, so loading never fails on the module's
// account; nothing is set up on attach and nothing released on detach.
// NOLINTNEXTLINE(readability-identifier-naming): the platform's name.
BOOL __stdcall DllMain(HINSTANCE /*module*/, DWORD /*reason*/, LPVOID /*reserved*/)
{
    return TRUE;
}

// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): the linker's default entry name.
extern "C" BOOL __stdcall _DllMainCRTStartup(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    return DllMain(module, reason, reserved);
}
