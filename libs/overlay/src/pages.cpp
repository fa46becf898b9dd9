// The pages each object class adds to its property sheet: its own pages
// first, then the base's colour page.
#include "prop_internal.h"

namespace {

void addLinePage(CkGraphPropSheet* sheet, int kind, UINT titleId)
{
    if (sheet != nullptr)
        sheet->AddPage(new CkGraphPageLine(kind, titleId));
}

} // namespace

void CkGraphObjLine::AddAllPages(CkGraphPropSheet* sheet)
{
    addLinePage(sheet, 0, IDS_OVR_PAGE_LINE);
    CkGraphObj::AddAllPages(sheet);
}

// The circle takes a box page of its own, not the line's.
void CkGraphObjCircle2Point::AddAllPages(CkGraphPropSheet* sheet)
{
    addLinePage(sheet, 1, IDS_OVR_PAGE_CIRCLE);
    CkGraphObj::AddAllPages(sheet);
}

void CkGraphObjRect::AddAllPages(CkGraphPropSheet* sheet)
{
    addLinePage(sheet, 1, IDS_OVR_PAGE_RECT);
    CkGraphObj::AddAllPages(sheet);
}

void CkGraphObjEllipse::AddAllPages(CkGraphPropSheet* sheet)
{
    addLinePage(sheet, 1, IDS_OVR_PAGE_ELLIPSE);
    CkGraphObj::AddAllPages(sheet);
}

void CkGraphObjRRect::AddAllPages(CkGraphPropSheet* sheet)
{
    addLinePage(sheet, 1, IDS_OVR_PAGE_RRECT);
    CkGraphObj::AddAllPages(sheet);
}

void CkGraphObjText::AddAllPages(CkGraphPropSheet* sheet)
{
    if (sheet != nullptr) {
        sheet->AddPage(new CkGraphPageText);
        sheet->AddPage(new CkGraphPageFont);
    }
    CkGraphObj::AddAllPages(sheet);
}

void CkGraphObjPoly::AddAllPages(CkGraphPropSheet* sheet)
{
    addLinePage(sheet, 2, IDS_OVR_PAGE_POLY);
    CkGraphObj::AddAllPages(sheet);
}
