// The table of the tool's inner operations that the in-process tests call
// (FltTestEntries, exported by the library).
#ifndef VTFLT32_TESTENTRIES_H
#define VTFLT32_TESTENTRIES_H

#include "flt.h"

namespace flt {

// Lets the in-process tests reach the tool's inner functions through a single exported pointer
// instead of one export per function. The table in testentries.cpp is filled by position, so a new
// member must go at the same place in both lists. The compiler catches a mix-up only where the
// signatures differ: destroyOptions and resetObjectWidthMax could be swapped unnoticed. An entry
// left off the end of the table would be a null pointer.
struct TestEntries {
    FilterToolState* (*findState)(HWND app);
    FilterToolState* (*getOrCreateState)(HWND app);
    void (*releaseState)(HWND app);
    void (*setCreationDefaults)(FilterToolState&);
    const FilterInfo* (*findFilter)(int id);
    // Returns a reference, so a test that wants its own copy must not bind the result with auto&.
    const std::vector<FilterInfo>& (*catalogue)();
    std::string (*progressText)(const FilterParams&, const FilterToolState&);
    const char* (*shapeName)(int code);
    // The 3 is not enforced, as the parameter is really an int pointer; the caller must provide
    // room for three values.
    int (*buildStructuringElement)(int code, int out[3]);
    void (*applyFilter)(HWND page, const FilterParams&, ProgressCallback, FilterToolState&);
    void (*recordStatement)(const FilterParams&, HWND app, const char* extra, const FilterToolState&);
    // Takes the parameters by non-const reference, unlike applyFilter, so pass a copy if the test
    // compares them afterwards.
    int (*runOperation)(CORAREA, FilterParams&, FilterToolState&, const OPXPROGRESS*, CORIMG*, const RunOptions&);
    int (*convolveKernelFile)(CORAREA, const char*, const FilterParams&, ProgressCallback, FilterToolState&);
    std::string (*kernelFolder)(const FilterToolState&, int filterId);
    std::string (*nativePath)(const std::string&);
    std::vector<int> (*gaussWeights)(int size);
    int (*combineAreas)(CORAREA target, CORAREA source, const double* values, int code, void* progress);
    void (*readSettings)(FilterToolState&, FilterParams&, HWND app);
    void (*writeSettings)(HWND app, const FilterParams&, FilterToolState&);
    bool (*createSheet)(HWND app, HINSTANCE, FilterToolState&);
    void (*closeSheet)(FilterToolState&);
    void (*selectFilter)(HWND page, FilterParams&, FilterToolState&);
    void (*updateUndoButton)(FilterToolState&);
    void (*applyFromPage)(HWND page, FilterToolState&);
    void (*showOptions)(FilterParams&, HWND page, FilterToolState&);
    void (*destroyOptions)(FilterToolState&);
    void (*resetObjectWidthMax)(FilterToolState&);
    int (*editKernelFile)(HINSTANCE, FilterToolState&, const char* name, bool morph);
    int (*newKernel)(HINSTANCE, FilterToolState&, bool morph);
    int (*checkKernelValues)(const OpxFltKernel&, bool morph);
    void (*fillKernelList)(HWND page, FilterToolState&);
    void (*resetPreview)(HWND page, FilterToolState&, bool reset);
    void (*renderPreview)(HWND page, const FilterParams&, FilterToolState&);
    void (*clearPreview)(HWND page, FilterToolState&);
    void (*freePreview)(FilterToolState&);
    bool (*previewMouse)(HWND page, UINT, WPARAM, LPARAM, FilterToolState&);
    void (*paintPreview)(HWND page, HDC, FilterToolState&);
    int (*openRstrDilateTool)(HWND app, ProgressCallback);
};

} // namespace flt

// The table is const, so tests can call the entries but not replace them.
VT_EXPORT const flt::TestEntries* FltTestEntries(void);

#endif // VTFLT32_TESTENTRIES_H
