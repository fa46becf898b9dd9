// A small tool-style library for the module loading tests: one plain
// export, one that a decorated name must bind, and a string table that it
// registers when loaded.
#include "vtsys/winbase.h"

namespace {
const VtStringEntry kStrings[] = {
    {100, "Loaded from the test module"},
    {101, "Second text"},
};

struct RegisterStrings {
    RegisterStrings() { vtsysRegisterStringTable(kStrings, kStrings, sizeof kStrings / sizeof kStrings[0]); }
} g_register;
} // namespace

extern "C" __attribute__((visibility("default"))) int TestProc(int a, int b)
{
    return a * 100 + b;
}
extern "C" __attribute__((visibility("default"))) const char* TestName()
{
    return "vttestmod";
}
