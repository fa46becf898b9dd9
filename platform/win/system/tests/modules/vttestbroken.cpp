// A library that cannot be bound: it calls a function no library defines,
// as a tool built against another version of a library it needs would.
extern "C" int VtTestNowhere(int value);

extern "C" __attribute__((visibility("default"))) int BrokenProc(int a)
{
    return VtTestNowhere(a);
}
