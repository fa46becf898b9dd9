// The own formats by the handler flag of their registry rows.
#include "formats.h"

#include "stdformat.h"

namespace vtfmt {

namespace {

// Ties handler flags to the functions that read, describe, preview and sometimes save a format. A
// caller passes a row's handler flags to readerFor and gets back the matching set of function
// pointers. Each entry is filled by position, so functions must stay in the order of
// FormatReaderSet; a null pointer in the save place means the set offers no save function, and
// callers have to test for it.
constexpr FormatReaderSet kReaders[] = {
    {FF_AVI, LoadAviFile, GetAviFileInfo, LoadAviPreview, IsAviMultiFrame, SaveAviFile, true},
    {FF_AUTOQUANT_DEB, LoadAutoQuantFile, GetAutoQuantFileInfo, LoadAutoQuantPreview, IsAutoQuantMultiFrame, nullptr,
        true},
    {FF_BIORAD_PIC, LoadBioRadPicFile, GetBioRadPicFileInfo, LoadBioRadPicPreview, IsBioRadPicMultiFrame, nullptr,
        true},
    {FF_FUJI_INF, LoadFujiInfFile, GetFujiInfFileInfo, LoadFujiInfPreview, IsFujiInfMultiFrame, nullptr, false},
    {FF_AUTOQUANT_HDR, LoadAutoQuantHdrFile, GetAutoQuantHdrFileInfo, LoadAutoQuantHdrPreview, IsAutoQuantHdrMultiFrame,
        nullptr, true},
    {FF_JPEG2000, LoadJp2File, GetJp2FileInfo, LoadJp2Preview, IsJp2MultiFrame, SaveJp2File, false},
    {FF_FITS, LoadFitsFile, GetFitsFileInfo, LoadFitsPreview, IsFitsMultiFrame, SaveFitsFile, false},
    {FF_DELTAVISION, LoadDeltaVisionFile, GetDeltaVisionFileInfo, LoadDeltaVisionPreview, IsDeltaVisionMultiFrame,
        nullptr, false},
    {FF_DM3, LoadDm3File, GetDm3FileInfo, LoadDm3Preview, IsDm3MultiFrame, nullptr, false},
    {FF_ICS, LoadIcsFile, GetIcsFileInfo, LoadIcsPreview, IsIcsMultiFrame, nullptr, false},
    {FF_LEICA_LEI, LoadLeicaLeiFile, GetLeicaLeiFileInfo, LoadLeicaLeiPreview, IsLeicaLeiMultiFrame, nullptr, false},
    {FF_TIM, LoadTimFile, GetTimFileInfo, LoadTimPreview, IsTimMultiFrame, nullptr, false},
    {FF_QED, LoadQedFile, GetQedFileInfo, LoadQedPreview, IsQedMultiFrame, nullptr, false},
    {FF_OLYMPUS_OIB, LoadOlympusOifFile, GetOlympusOifFileInfo, LoadOlympusOifPreview, IsOlympusOifMultiFrame, nullptr,
        false},
};

} // namespace

// Returns a pointer into the constant table, so it stays valid for the whole run and must not be
// freed; null means that no entry matched.
const FormatReaderSet* readerFor(DWORD handlerFlags)
{
    // Bits outside the reader mask are dropped first, so other handler flags cannot select a
    // reader. If several reader bits are set, the earliest table entry wins.
    const DWORD own = handlerFlags & FF_READER_MASK;
    for (const FormatReaderSet& r : kReaders)
        if (own & r.flag)
            return &r;
    return nullptr;
}

} // namespace vtfmt
