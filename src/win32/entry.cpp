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
BOOL __stdcall DllMain(HINSTANCE /*module*/, DWORD /*reason*/, LPVOID /*reserved*/)
{
    return TRUE;
}

// The linker's default entry name.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" BOOL __stdcall _DllMainCRTStartup(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    return DllMain(module, reason, reserved);
}
