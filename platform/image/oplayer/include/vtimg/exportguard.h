// The guard on every exported C function of the image libraries: no
// exception crosses a library edge (callers are C code, tools loaded by name
// and callbacks); whatever is thrown inside becomes the export's documented
// error code.  The body becomes a function try block, so it keeps its shape:
//
//     VT_EXPORT CORIMG CorCnvToType(CORAREA area, int type, void* progress)
//     try {
//         ...
//     }
//     VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
//
// `code` is what the function returns after an exception: a negative code,
// or nullptr / 0 for exports that answer with a handle or an address.
// Expected failures are not exceptions: they are returned as codes.
// Row kernels that work on the caller's buffers and allocate nothing
// (CorCnvRow..., CorXfmScaleRow...) and plain table look-ups cannot throw
// and carry no guard.
#pragma once

#define VT_EXPORT_GUARD(code)                                                                                          \
    catch (...)                                                                                                        \
    {                                                                                                                  \
        return (code);                                                                                                 \
    }
