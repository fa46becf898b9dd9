/* C functions that the engine's tests declare and call from BASIC. */
#include <stdint.h>
#include <string.h>

/* The bit pattern of a float exactly as it arrived. */
int32_t BengSingleBits(float f)
{
    int32_t bits;
    memcpy(&bits, &f, sizeof bits);
    return bits;
}

/* Sums n Longs from p: an array element passed ByRef is its contiguous memory. */
int32_t BengSumLongs(const int32_t* p, int32_t n)
{
    int32_t s = 0;
    for (int32_t k = 0; k < n; ++k)
        s += p[k];
    return s;
}

/* Writes 10, 20, ... into n Longs. */
void BengFillLongs(int32_t* p, int32_t n)
{
    for (int32_t k = 0; k < n; ++k)
        p[k] = (k + 1) * 10;
}

/* Copies the bytes of p into out (at least 3 * n ints): the bytes seen. */
int32_t BengAdd(int32_t a, int32_t b)
{
    return a + b;
}

double BengScale(double x, int16_t k)
{
    return x * k;
}

/* Writes text into a fixed-length output buffer of size n. */
int32_t BengGetText(char* buf, int32_t n)
{
    const char* t = "from C";
    if (n < 7)
        return 0;
    memcpy(buf, t, 7);
    return 6;
}

/* A record of the tests: Type Pt: x As Long: y As Long: v As Double: tag As String * 4: End Type */
typedef struct {
    int32_t x, y;
    double v;
    char tag[4];
} Pt;

int32_t BengMovePt(Pt* p, int32_t dx)
{
    p->x += dx;
    p->y *= 2;
    p->v += 0.5;
    memcpy(p->tag, "done", 4);
    return (int32_t)sizeof(Pt);
}

void BengIncr(int32_t* p)
{
    ++*p;
}

int16_t BengNegInt(int16_t v)
{
    return (int16_t)-v;
}

/* Calls back into the host while the macro waits here. */
typedef int32_t (*BengCallback)(int32_t);
static BengCallback g_callback;
void BengSetCallback(BengCallback cb)
{
    g_callback = cb;
}
int32_t BengCallHost(int32_t v)
{
    return g_callback ? g_callback(v) : -1;
}

/* The room the engine reports behind p (-1: not an argument of the call);
 * asked by name, as a command library does. */
#include <dlfcn.h>
int32_t BengArgRoom(const void* p)
{
    typedef int64_t (*Room)(const void*);
    Room room = (Room)dlsym(RTLD_DEFAULT, "vtbengArgCapacity");
    return room ? (int32_t)room(p) : -100;
}

/* The same for an address the function makes itself. */
int32_t BengOwnRoom(const void* p)
{
    int32_t local = 0;
    (void)p;
    typedef int64_t (*Room)(const void*);
    Room room = (Room)dlsym(RTLD_DEFAULT, "vtbengArgCapacity");
    return room ? (int32_t)room(&local) : -100;
}

/* A list that later calls extend, as a point list does: BengKeepList keeps
 * the macro's array behind p (the id, 0 when none) and writes first into
 * its first Long; BengKeptPut writes value as the Long at index of the kept
 * array in a later call (the engine's answer: 0 or -1). */
static uint32_t g_keptList = 0;

int32_t BengKeepList(int32_t* p, int32_t first)
{
    typedef uint32_t (*Keep)(const void*);
    typedef void (*Release)(uint32_t);
    Keep keep = (Keep)dlsym(RTLD_DEFAULT, "vtbengArgKeep");
    Release release = (Release)dlsym(RTLD_DEFAULT, "vtbengKeptRelease");
    if (!keep || !release)
        return -100;
    release(g_keptList);
    g_keptList = keep(p);
    *p = first;
    return (int32_t)g_keptList;
}

int32_t BengKeptPut(int32_t index, int32_t value)
{
    typedef int (*Write)(uint32_t, size_t, const void*, size_t);
    Write write = (Write)dlsym(RTLD_DEFAULT, "vtbengKeptWrite");
    if (!write)
        return -100;
    return write(g_keptList, (size_t)index * sizeof value, &value, sizeof value);
}

/* Int32 signatures of every count, each argument weighed by its place so
 * that an argument in the wrong place or with the wrong sign shows. */
int32_t BengNone(void)
{
    return 42;
}
int32_t BengOne(int32_t a)
{
    return -a;
}
int32_t BengThree(int32_t a, int32_t b, int32_t c)
{
    return a * 100 + b * 10 + c;
}
int32_t BengFour(int32_t a, int32_t b, int32_t c, int32_t d)
{
    return a * 1000 + b * 100 + c * 10 + d;
}
int32_t BengFive(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e)
{
    return a * 10000 + b * 1000 + c * 100 + d * 10 + e;
}
static int32_t g_noted;
void BengNote(int32_t a, int32_t b)
{
    g_noted = a - b;
}
int32_t BengNoted(void)
{
    return g_noted;
}

/* A quiet NaN, which no BASIC expression makes. */
double BengNaN(void)
{
    return __builtin_nan("");
}
