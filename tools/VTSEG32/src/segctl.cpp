#include "segctl.h"

#include "seg.h"

namespace seg {

void CreateSegDrawingTools(HWND)
{
}
void DeleteSegDrawingTools()
{
}
const SegDrawingTools& DrawingTools()
{
    return tool().drawing;
}
void DrawSegButton(HWND, const DRAWITEMSTRUCT*, const CSegProp*)
{
}
void FillClassCombo(HWND, const CSegProp&)
{
}
int ChooseClassColor(HWND, CSegProp&, int)
{
    return 0;
}
void SetPreviewCombos(HWND, int, int)
{
}
void FillCursorSizeCombo(HWND, int)
{
}
void DrawPickBox(HWND, CORIMG, POINT, int, bool)
{
}
void SetEditRange(HWND, double, double, double)
{
}
const char* LoadSegText(UINT)
{
    return "";
}

} // namespace seg
