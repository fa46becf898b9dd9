// The tool's inner operations for the in-process tests, in one table
// (FltTestEntries): the tests drive the parts as the program and the sheet
// drive them.
#include "flt.h"
#include "kspfx/export.h"
#include "testentries.h"

namespace {

const flt::TestEntries kEntries = {
    &flt::FindFilterState,
    &flt::GetOrCreateFilterState,
    &flt::ReleaseFilterState,
    &flt::SetCreationDefaults,
    &flt::FindFilter,
    &flt::Catalogue,
    &flt::FilterProgressText,
    &flt::MorphoShapeName,
    &flt::BuildStructuringElement,
    &flt::ApplyFilter,
    &flt::RecordFilterStatement,
    &flt::RunFilterOperation,
    &flt::ConvolveKernelFile,
    &flt::KernelFolder,
    &flt::NativePath,
    &flt::GaussWeights,
    &flt::CombineAreas,
    &flt::ReadFilterSettings,
    &flt::WriteFilterSettings,
    &flt::CreateFilterSheet,
    &flt::CloseFilterSheet,
    &flt::SelectFilter,
    &flt::UpdateUndoButton,
    &flt::ApplyFromPage,
    &flt::ShowFilterOptions,
    &flt::DestroyFilterOptions,
    &flt::ResetObjectWidthMax,
    &flt::EditKernelFile,
    &flt::NewKernel,
    &flt::CheckKernelValues,
    &flt::FillKernelList,
    &flt::ResetPreview,
    &flt::RenderPreview,
    &flt::ClearPreview,
    &flt::FreePreview,
    &flt::PreviewMouse,
    &flt::PaintPreview,
    &flt::OpenRstrDilateTool,
};

} // namespace

PFX_TABLE_EXPORT(flt::TestEntries, FltTestEntries, kEntries)
