// Settings and progress for macros: the program's folders, caption,
// version and the running system (VtAppGet), the paste, tiling, viewing and
// display settings (VtAppGet, VtAppSet), the macros' progress bar
// (VtTrackBar, VtTrackGet) and the area of interest of the active image
// window (VtAoiGet).  The settings travel as requests to the library's own
// entry (module "VTMCALL32", macroentry.cpp).
#include "failure.h"
#include "appsettings.h"
#include "appcommands.h"
#include "capacity.h"
#include "macrostub.h"
#include "state.h"

#include <sys/utsname.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns macro calls for settings, progress and the area of interest into requests, which
// ownEntry's stubs send to this library's own macro entry. A stub is filled argument by argument
// and then sent with a command number, and the entry writes straight into the buffers it was
// given. The functions with "unsaid" names do the work and return bare codes, while the exports
// run them inside sayingFailures. VtAppGet and VtAppSet first make sure that the main window is
// known, but the progress and area functions skip that step.
MacroStub ownEntry()
{
    return MacroStub("VTMCALL32", "MacroExecFunction");
}

// The running system as "name major.minor.build", the numbers the first
// three of its release ("6.1.0-18-amd64" gives 6.1.0).
std::string systemVersion()
{
    struct utsname names { };
    // The fallback has the same form as a real answer, so a macro that splits the text still finds
    // a name and three numbers.
    if (uname(&names) != 0)
        return "Unknown 0.0.0";
    long numbers[3] = {0, 0, 0};
    const char* p = names.release;
    for (long& n : numbers) {
        char* end = nullptr;
        n = std::strtol(p, &end, 10);
        // When strtol finds no number it leaves end at p and gives 0, so a short release is filled
        // up with zeros: "6.1-rc2" yields 6 and 1, then stops at "-rc2" and becomes 6.1.0.
        if (end == p)
            break;
        // Only a dot is stepped over. After any other character the next round starts on that
        // character.
        p = *end == '.' ? end + 1 : end;
    }
    char text[sizeof names.sysname + 48];
    std::snprintf(text, sizeof text, "%s %ld.%ld.%ld", names.sysname, numbers[0], numbers[1], numbers[2]);
    return text;
}

// Fetches one 16-bit setting: the stub is told that out has 2 bytes, so a caller passing a wider
// variable gets only its first two bytes written.
LONG getSetting(WORD command, void* out)
{
    MacroStub stub = ownEntry();
    stub.output(out, 2);
    return stub.send(command);
}

// The text buffer goes in first and the optional number after it. That order is part of the
// request, and size counts the terminating NUL.
LONG getText(WORD command, void* out, LONG size, const LONG* second = nullptr)
{
    MacroStub stub = ownEntry();
    stub.outputText(static_cast<char*>(out), size);
    if (second)
        stub.value(*second);
    return stub.send(command);
}

// ---- VtAoiGet --------------------------------------------------------------
// The 32-byte block of requests 2078 and 2079: 0 i32 window (0 the active
// one), 4 i16 shape, 8 the bounding rectangle (four i32), 24 i32 point
// buffer, 28 i16 point count.
struct AreaBlock {
    // Starts zeroed, so the window field at offset 0 asks for the active image window unless
    // someone fills it.
    unsigned char bytes[32] = {};
    int16_t shape() const { return at<int16_t>(4); }
    int16_t count() const { return at<int16_t>(28); }
    // Copies instead of casting, because the byte array promises no alignment for wider types. The
    // offset plus the size of T must stay within the 32 bytes, as 28 + 2 does for the count.
    template<typename T> T at(size_t offset) const
    {
        T value {};
        std::memcpy(&value, bytes + offset, sizeof value);
        return value;
    }
};

} // namespace

static LONG unsaidVtAppGet(LONG attribute, LONG parameter, void* out)
{
    HWND mainWindow = nullptr;
    if (const LONG rc = vtmcall::preludeMainWindow(&mainWindow); rc != 0)
        return rc;
    // The parameter and the attribute count with their low 16 bits only, sign-extended, so 65546
    // (65536 + 10) selects attribute 10.
    const auto second = static_cast<LONG>(static_cast<int16_t>(parameter));
    switch (static_cast<int16_t>(attribute)) {
    case 4: {
        // This attribute is answered here without a request, so the null and room checks have to
        // be made here too.
        if (!out || !vtmcall::callerHolds(out, sizeof(uint32_t)))
            return MCR_BAD_ARGUMENT;
        const uint32_t id = vtHandleId(mainWindow);
        std::memcpy(out, &id, sizeof id);
        return 0;
    }
    case 10:
        return getText(3130, out, 260, &second);
    case 11:
        return getText(3170, out, 256);
    case 12:
        return getText(3175, out, 256);
    case 13: {
        if (!out)
            return MCR_BAD_ARGUMENT;
        const std::string text = systemVersion();
        // The limit is the full length plus the NUL, so putCallerText never shortens the text: it
        // is written whole, or refused when the buffer is known to be smaller.
        return vtmcall::putCallerText(static_cast<char*>(out), text, text.size() + 1);
    }
    case 14:
        return getText(3135, out, 260);
    case 50:
        return getSetting(3176, out);
    case 51:
        return getSetting(3177, out);
    case 52:
        return getSetting(3178, out);
    case 53:
        return getSetting(3182, out);
    case 54:
        return getSetting(3184, out);
    case 55:
        return getSetting(3186, out);
    case 56:
        return getSetting(3188, out);
    case 57:
        return getSetting(3190, out);
    default:
        return MCR_UNKNOWN_ATTRIBUTE;
    }
}

VT_EXPORT LONG VtAppGet(LONG attribute, LONG parameter, void* out)
{
    return vtmcall::sayingFailures("VtAppGet", [&] { return unsaidVtAppGet(attribute, parameter, out); });
}

static LONG unsaidVtAppSet(LONG attribute, LONG value)
{
    HWND mainWindow = nullptr;
    if (const LONG rc = vtmcall::preludeMainWindow(&mainWindow); rc != 0)
        return rc;
    // Indexed by attribute - 50 and paired with the numbers in unsaidVtAppGet: 50 is read with
    // 3176 and set with 3179, 57 is read with 3190 and set with 3191. A new attribute needs an
    // entry here, a wider range check below and a case there.
    static const WORD kCommands[] = {3179, 3180, 3181, 3183, 3185, 3187, 3189, 3191};
    const int a = static_cast<int16_t>(attribute);
    if (a < 50 || a > 57)
        return MCR_UNKNOWN_ATTRIBUTE;
    MacroStub stub = ownEntry();
    // Settings travel as 16-bit values, so 70000 arrives as 4464.
    stub.value(static_cast<int16_t>(value));
    return stub.send(kCommands[a - 50]);
}

VT_EXPORT LONG VtAppSet(LONG attribute, LONG value)
{
    return vtmcall::sayingFailures("VtAppSet", [&] { return unsaidVtAppSet(attribute, value); });
}

static LONG unsaidVtTrackBar(LONG mode, LONG value, const char* text)
{
    MacroStub stub = ownEntry();
    switch (static_cast<int16_t>(mode)) {
    case 1:
        stub.value(1);
        // The entry gets the total less one: 100 is sent as 99. The subtraction follows the
        // narrowing and is done in int, so it cannot wrap.
        stub.value(static_cast<int16_t>(value) - 1);
        stub.text(text);
        return stub.send(3140);
    case 2: {
        stub.value(2);
        stub.value(static_cast<int16_t>(value));
        const LONG answer = stub.send(3140);
        // Paints what is pending in the main window at once, since a busy macro may keep its
        // message loop from doing so. Only a window already known is used; none is searched for
        // here.
        if (answer == 0)
            if (const HWND mainWindow = vtmcall::knownMainWindow())
                UpdateWindow(mainWindow);
        return answer;
    }
    case 3:
        stub.value(3);
        return stub.send(3140);
    default:
        return 0;
    }
}

VT_EXPORT LONG VtTrackBar(LONG mode, LONG value, const char* text)
{
    return vtmcall::sayingFailures("VtTrackBar", [&] { return unsaidVtTrackBar(mode, value, text); });
}

static LONG unsaidVtTrackGet(LONG_PTR* out, LONG value)
{
    if (!out)
        return MCR_NO_MAIN_WINDOW;
    if (!vtmcall::callerHolds(out, 2 * sizeof(LONG_PTR)))
        return MCR_BAD_ARGUMENT;
    if (!vtmcall::isMainProcess())
        return MCR_NOT_MAIN_PROCESS;
    // The callback is an address in the main program's memory and means nothing in another
    // process, hence the process check before it.
    out[0] = reinterpret_cast<LONG_PTR>(vtmcall::knownProgressCallback());
    out[1] = value;
    return 0;
}

VT_EXPORT LONG VtTrackGet(LONG_PTR* out, LONG value)
{
    return vtmcall::sayingFailures("VtTrackGet", [&] { return unsaidVtTrackGet(out, value); });
}

static LONG unsaidVtAoiGet(LONG attribute, LONG parameter, void* out)
{
    const int a = static_cast<int16_t>(attribute);
    // These two attributes go to the main program in a single request and never touch the area
    // block used by the others.
    if (a == 201 || a == 202) {
        MacroStub stub = ownEntry();
        stub.value(a);
        stub.value(static_cast<int16_t>(parameter));
        // A name has at most 32 characters: 33 bytes with its end.  The
        // buffer goes in as well, so that a failure leaves it as it was.
        if (a == 201)
            stub.output(out, 4);
        else
            stub.inOutText(static_cast<char*>(out), 33);
        return stub.send(2080);
    }
    if (a != 100 && a != 101 && a != 102 && a != 106)
        return MCR_UNKNOWN_ATTRIBUTE;
    // Checked before any request for the points. The other attributes check their buffer only
    // after request 2078, so its failure code comes before a bad argument.
    if (a == 102 && !out)
        return MCR_BAD_ARGUMENT;
    AreaBlock block;
    {
        MacroStub stub = ownEntry();
        stub.inOut(block.bytes, sizeof block.bytes);
        if (const LONG rc = stub.send(2078); rc != 0)
            return rc;
    }
    // Shapes 0 and 4 both count as having no area. Attributes 100, 101 and 106 still write their
    // output then, and answer -2 through base.
    const bool hasShape = block.shape() != 0 && block.shape() != 4;
    const LONG base = hasShape ? 0 : -2;
    switch (a) {
    case 100: {
        if (!out || !vtmcall::callerHolds(out, sizeof(int16_t)))
            return MCR_BAD_ARGUMENT;
        const int16_t count = block.count();
        std::memcpy(out, &count, sizeof count);
        return base;
    }
    case 101:
        if (!out || !vtmcall::callerHolds(out, 16))
            return MCR_BAD_ARGUMENT;
        std::memcpy(out, block.bytes + 8, 16);
        return base;
    case 102: {
        // Without an area the answer is 0 points, not -2, because the result of this attribute is
        // a count.
        if (!hasShape)
            return 0;
        // A negative count would make a negative buffer size below; 5 points need 5 * 8 = 40
        // bytes.
        const LONG count = block.count() > 0 ? block.count() : 0;
        MacroStub stub = ownEntry();
        // Request 2079 gets the block back as 2078 filled it, so the two must run in this order.
        stub.inOut(block.bytes, sizeof block.bytes);
        stub.output(out, 8 * count);
        if (const LONG rc = stub.send(2079); rc != 0)
            return rc;
        return count;
    }
    default: {
        if (!out || !vtmcall::callerHolds(out, sizeof(int16_t)))
            return MCR_BAD_ARGUMENT;
        // Stays 0 for shapes without a matching kind. Shape 2, for example, is written as 3 with
        // answer 0, and shape 4 as 0 with answer -2.
        int16_t kind = 0;
        switch (block.shape()) {
        case 1:
            kind = 1;
            break;
        case 2:
            kind = 3;
            break;
        case 3:
            kind = 5;
            break;
        default:
            break;
        }
        std::memcpy(out, &kind, sizeof kind);
        return base;
    }
    }
}

// -2: the window has no AOI (100-106) or the AOI manager no such entry.
static const char* areaFailure(LONG code)
{
    return code == -2 ? "the image window has no area of interest" : nullptr;
}

static const char* managerFailure(LONG code)
{
    return code == -2 ? "the AOI manager has no entry of that name or number" : nullptr;
}

VT_EXPORT LONG VtAoiGet(LONG attribute, LONG parameter, void* out)
{
    // Narrowed just as in unsaidVtAoiGet, so that the words chosen for -2 belong to the branch
    // that really ran.
    const int a = static_cast<int16_t>(attribute);
    return vtmcall::sayingFailures(
        "VtAoiGet", [&] { return unsaidVtAoiGet(attribute, parameter, out); },
        a == 201 || a == 202 ? &managerFailure : &areaFailure);
}
