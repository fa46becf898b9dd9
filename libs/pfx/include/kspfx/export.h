// The guard of a tool library's exported functions: no exception leaves
// the library (its callers are the main program, other libraries and
// macros); whatever is thrown inside is said on the error output and the
// function answers its refusal.  Header only, so that a library that needs
// nothing else of the kit (kspfx/tool.h) declares its exports the same way.
#ifndef KSPFX_EXPORT_H
#define KSPFX_EXPORT_H

#include "vtsys/wintypes.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace pfx {

// Says on the error output that `entry` of the tool library stopped on an
// exception (`what`: its text, null when it has none).
inline void SayRefused(const char* entry, const char* what)
{
    std::fprintf(stderr, "Vistrel Prime: %s: stopped by an unexpected failure (%s)\n", entry ? entry : "tool entry",
        what && *what ? what : "no description");
}

// Runs `body`; an exception it throws is said (SayRefused) and answered
// with `refusal`.
template<typename Result, typename Body> Result Guarded(const char* entry, Result refusal, Body&& body) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& e) {
        SayRefused(entry, e.what());
    } catch (...) {
        SayRefused(entry, nullptr);
    }
    return refusal;
}

} // namespace pfx

// Any other export of a tool library (a function other libraries or macros
// call by name): `params` is its parameter list in parentheses, `args` the
// same names in parentheses, `refusal` its answer after an exception.  The
// function's body follows the macro:
//
//     PFX_EXPORT(int, FftCoreRecordCount, (), (), -1)
//     {
//         return RecordCount();
//     }
#define PFX_EXPORT(ResultType, Name, params, args, refusal)                                                            \
    static ResultType Name##_body params;                                                                              \
    VT_EXPORT ResultType WINAPI Name params                                                                            \
    {                                                                                                                  \
        return ::pfx::Guarded(#Name, static_cast<ResultType>(refusal), [&] { return Name##_body args; });              \
    }                                                                                                                  \
    static ResultType Name##_body params

// An exported dialog procedure (parameters dialog, message, wParam,
// lParam); FALSE after an exception.  Its body follows the macro.
#define PFX_DIALOG_PROC(Name)                                                                                          \
    PFX_EXPORT(INT_PTR, Name, (HWND dialog, UINT message, WPARAM wParam, LPARAM lParam),                               \
        (dialog, message, wParam, lParam), FALSE)

// An exported dialog procedure that hands every message to `procedure`,
// after the arguments given before the message's (FALSE after an
// exception):
//
//     PFX_DIALOG_EXPORT(dlgStatsList, statsListProcedure)
//     PFX_DIALOG_EXPORT(SelectSize, ModalProcedure, kResizeDialog)
#define PFX_DIALOG_EXPORT(Name, procedure, ...)                                                                        \
    PFX_DIALOG_PROC(Name)                                                                                              \
    {                                                                                                                  \
        return procedure(__VA_ARGS__ __VA_OPT__(, ) dialog, message, wParam, lParam);                                  \
    }

// An exported function that answers the address of `table`, a table of
// the library's entries of type Type (null after an exception).
#define PFX_TABLE_EXPORT(Type, Name, table)                                                                            \
    PFX_EXPORT(const Type*, Name, (), (), nullptr)                                                                     \
    {                                                                                                                  \
        return &(table);                                                                                               \
    }

// PFX_EXPORT of a function that answers nothing.
#define PFX_EXPORT_VOID(Name, params, args)                                                                            \
    static void Name##_body params;                                                                                    \
    VT_EXPORT void WINAPI Name params                                                                                  \
    {                                                                                                                  \
        ::pfx::Guarded(#Name, 0, [&] {                                                                                 \
            Name##_body args;                                                                                          \
            return 0;                                                                                                  \
        });                                                                                                            \
    }                                                                                                                  \
    static void Name##_body params

// An exported client procedure of the tool protocol (parameters window,
// slot, flag, event, wParam, lParam); 0 after an exception.  Its body
// follows the macro.
#define PFX_CLIENT_PROC_BODY(Name)                                                                                     \
    PFX_EXPORT(int, Name,                                                                                              \
        (HWND window, [[maybe_unused]] int slot, [[maybe_unused]] int flag, UINT event, WPARAM wParam, LPARAM lParam), \
        (window, slot, flag, event, wParam, lParam), 0)

#endif // KSPFX_EXPORT_H
