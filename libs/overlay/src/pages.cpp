// The pages each object class adds to its property sheet.
#include "ovr_internal.h"

void CkGraphObjLine::AddAllPages(CkGraphPropSheet* sheet)
{
    CkGraphObj::AddAllPages(sheet);
}

void CkGraphObjCircle2Point::AddAllPages(CkGraphPropSheet* sheet)
{
    CkGraphObj::AddAllPages(sheet);
}

void CkGraphObjRect::AddAllPages(CkGraphPropSheet* sheet)
{
    CkGraphObj::AddAllPages(sheet);
}

void CkGraphObjEllipse::AddAllPages(CkGraphPropSheet* sheet)
{
    CkGraphObj::AddAllPages(sheet);
}

void CkGraphObjRRect::AddAllPages(CkGraphPropSheet* sheet)
{
    CkGraphObj::AddAllPages(sheet);
}

void CkGraphObjText::AddAllPages(CkGraphPropSheet* sheet)
{
    CkGraphObj::AddAllPages(sheet);
}
