// The request builder of the generated macro command stubs.  A stub fills
// one slot per argument in order, as the vocabulary's notation says, and
// sends the request to the serving module's entry.  The library exports it
// for the stubs of modules with a vocabulary of their own.
#ifndef MACROSTUB_H
#define MACROSTUB_H

#include "capacity.h"
#include "vtmcall32.h"

class __attribute__((visibility("default"))) MacroStub {
public:
    MacroStub(const char* module, const char* entry);
    MacroStub(const MacroStub&) = delete;
    MacroStub& operator=(const MacroStub&) = delete;

    // I (already sign-extended), L and the stub's own constants: size 0.
    void value(LONG v) { add(v, MACRO_ARG_VALUE, 0); }
    // F: the Single's 32 bits unchanged.
    void single(float v);
    // S: a text the tool reads, measured by the transport.
    void text(const char* s) { add(pointer(s), MACRO_ARG_IN_TEXT, -1); }
    // A block the tool reads: one known to be smaller than n is refused too.
    void input(const void* p, LONG n) { addBlock(p, 0x4000, n); }
    // Blocks the tool writes: a caller's buffer known to be smaller than n
    // makes send() answer -7 without a request.
    void output(void* p, LONG n) { addBlock(p, MACRO_ARG_OUT, n); }
    void inOut(void* p, LONG n) { addBlock(p, 0x6000, n); }
    // Texts the tool writes: n is the capacity including the NUL.  When the
    // caller's buffer is known to be smaller, the tool writes into one of
    // this stub, and the text goes to the caller only if it fits there.
    void outputText(char* p, LONG n) { addText(p, MACRO_ARG_OUT_TEXT, n); }
    void inOutText(char* p, LONG n) { addText(p, 0x7000, n); }

    // Sends the request; a failure this library decides, or one the server
    // leaves unsaid, is said on the error output headless under `name`.
    LONG send(WORD command, const char* name = __builtin_FUNCTION());

private:
    static LONG_PTR pointer(const void* p) { return reinterpret_cast<LONG_PTR>(p); }
    void add(LONG_PTR value, DWORD flags, LONG size);
    void addBlock(const void* p, DWORD flags, LONG n);
    void addText(char* p, DWORD flags, LONG n);

    vtmcall::CallerTexts m_texts;
    bool m_tooSmall = false;
    MacroRequest m_request {};
    const char* m_module;
    const char* m_entry;
};

// The point list of the process that VtListPts starts and VtMorePts
// extends; VtProfSetAttr(attribute, 1018) sends it.  Before the first
// VtListPts the list is empty and has no array.
struct MacroPointList {
    LONG* write = nullptr;       // where the next point goes
    const LONG* start = nullptr; // the array given to VtListPts
    LONG total = 0;              // points collected since then
};
MacroPointList& macroPointList();

#endif // MACROSTUB_H
