// What the user does to annotations, recorded as the macro statements that
// repeat it.  Most statements follow from the overlay's notifications;
// the tool window records a few of its own.
//
// A statement that carries a text of the user's (a text box's rows, a font
// face) or a value built here is recorded as it is, never as a format, so
// that a '%' in a text stays what it is.
#include "recording.h"

#include "layer.h"
#include "task.h"

#include "corimg.h"
#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "ksovr50/graphovr.h"
#include "ksovr50/graphpoly.h"
#include "ksovr50/graphrect.h"
#include "ksovr50/graphtext.h"

#include <cstdio>
#include <string>

namespace annot {
namespace {

bool isExactly(const CkGraphObj* obj, const CRuntimeClass* cls)
{
    return obj->GetRuntimeClass() == cls;
}

// The macro language's constant for the object's kind, by its exact
// class; null for a class the annotations do not make.
const char* kindName(const CkGraphObj* obj)
{
    if (isExactly(obj, RUNTIME_CLASS(CkGraphObjLine)))
        return "GO_OBJ_LINE";
    if (isExactly(obj, RUNTIME_CLASS(CkGraphObjRect)))
        return "GO_OBJ_RECT";
    if (isExactly(obj, RUNTIME_CLASS(CkGraphObjRRect)))
        return "GO_OBJ_ROUNDRECT";
    if (isExactly(obj, RUNTIME_CLASS(CkGraphObjEllipse)))
        return "GO_OBJ_ELLIPSE";
    if (isExactly(obj, RUNTIME_CLASS(CkGraphObjText)))
        return "GO_OBJ_TEXT";
    if (isExactly(obj, RUNTIME_CLASS(CkGraphObjPoly)))
        return "GO_OBJ_POLY";
    return nullptr;
}

CkGraphObjText* asText(CkGraphObj* obj)
{
    return obj && obj->IsKindOf(RUNTIME_CLASS(CkGraphObjText)) ? static_cast<CkGraphObjText*>(obj) : nullptr;
}

CkGraphObjPoly* asPoly(CkGraphObj* obj)
{
    return obj && obj->IsKindOf(RUNTIME_CLASS(CkGraphObjPoly)) ? static_cast<CkGraphObjPoly*>(obj) : nullptr;
}

std::string number(long value)
{
    return std::to_string(value);
}

// The constant of a value of a set (empty for a value outside it).
std::string named(int value, std::initializer_list<const char*> names)
{
    if (value < 0 || value >= static_cast<int>(names.size()))
        return {};
    return *(names.begin() + value);
}

const std::initializer_list<const char*> kPenStyles
    = {"GO_PENSTYLE_SOLID", "GO_PENSTYLE_DASH", "GO_PENSTYLE_DOT", "GO_PENSTYLE_DASHDOT", "GO_PENSTYLE_DASHDOTDOT"};
const std::initializer_list<const char*> kRectStyles
    = {"GO_RECTSTYLE_BORDER_NOFILL", "GO_RECTSTYLE_BORDER_FILL", "GO_RECTSTYLE_NOBORDER_FILL"};
const std::initializer_list<const char*> kLineEnds
    = {"GO_LINEEND_NOTHING", "GO_LINEEND_SMALLARROW", "GO_LINEEND_LARGEARROW", "GO_LINEEND_SMALLDIAMOND",
        "GO_LINEEND_LARGEDIAMOND", "GO_LINEEND_CIRCLE", "GO_LINEEND_SMALLTICKMARK", "GO_LINEEND_LARGETICKMARK"};

// The attribute constant and the value of a parameter notification; an
// empty value when the object's parameter has no statement.
struct Attribute {
    const char* name = nullptr;
    std::string value;
};

Attribute attribute(UINT code, CkGraphObj* obj)
{
    CkGraphObjText* text = asText(obj);
    LOGFONT font {};
    if (text)
        text->GetLogfont(font);
    switch (code) {
    case OVN_USEASDEFAULT:
        return {"GO_ATTR_USEASDEFAULT", "1"};
    case OVN_ZOOMFLAG:
        return {"GO_ATTR_ZOOM", number(obj->GetZoomFlag())};
    case OVN_PENCOLOR:
        return {"GO_ATTR_PENCOLOR", number(static_cast<long>(obj->GetPenColor()))};
    case OVN_PENWIDTH:
        return {"GO_ATTR_PENWIDTH", number(obj->GetPenWidth())};
    case OVN_PENSTYLE:
        return {"GO_ATTR_PENSTYLE", named(obj->GetPenStyle(), kPenStyles)};
    case OVN_BRUSHCOLOR:
        return {"GO_ATTR_BRUSHCOLOR", number(static_cast<long>(obj->GetBrushColor()))};
    case OVN_RECTSTYLE:
        return {"GO_ATTR_RECTSTYLE", named(obj->GetRectStyle(), kRectStyles)};
    case OVN_STARTENDING:
        return {"GO_ATTR_LINESTART", named(obj->GetLineEnding(0), kLineEnds)};
    case OVN_ENDENDING:
        return {"GO_ATTR_LINEEND", named(obj->GetLineEnding(1), kLineEnds)};
    case OVN_TEXTCOLOR:
        return {"GO_ATTR_TEXTCOLOR", text ? number(static_cast<long>(text->GetTextColor())) : std::string()};
    case OVN_WORDWRAP:
        return {"GO_ATTR_TEXTWORDWRAP", text ? number(text->GetBoolParam(BP_WORDWRAP)) : std::string()};
    case OVN_CENTERED:
        return {"GO_ATTR_TEXTCENTERED", text ? number(text->GetBoolParam(BP_CENTERED)) : std::string()};
    case OVN_AUTOSIZE:
        return {"GO_ATTR_TEXTAUTOSIZE", text ? number(text->GetBoolParam(BP_AUTOSIZE)) : std::string()};
    case OVN_FONTHEIGHT:
        return {"GO_ATTR_FONTSIZE", text ? number(font.lfHeight) : std::string()};
    case OVN_FONTWEIGHT:
        return {"GO_ATTR_FONTBOLD", text ? number(font.lfWeight) : std::string()};
    case OVN_FONTITALIC:
        return {"GO_ATTR_FONTITALIC", text ? number(font.lfItalic) : std::string()};
    case OVN_FONTUNDERLINE:
        return {"GO_ATTR_FONTUNDERLINE", text ? number(font.lfUnderline) : std::string()};
    case OVN_POLYCLOSED: {
        CkGraphObjPoly* poly = asPoly(obj);
        return {"GO_ATTR_CONNECT", poly ? number(poly->GetConnect()) : std::string()};
    }
    default:
        return {};
    }
}

bool isAttributeCode(UINT code)
{
    return code == OVN_USEASDEFAULT || (code >= OVN_ZOOMFLAG && code <= OVN_ENDENDING)
        || (code >= OVN_TEXTCOLOR && code <= OVN_AUTOSIZE) || (code >= OVN_FONTHEIGHT && code <= OVN_FONTUNDERLINE)
        || code == OVN_POLYCLOSED;
}

void recordAsIs(const std::string& statement)
{
    PfxRecordFunctionAsIs(statement.c_str());
}

void recordMove(CkGraphObj* obj)
{
    const CPoint at = obj->GetPosition();
    recordAsIs("VtAnMove(0, " + number(at.x) + ", " + number(at.y) + ")");
}

// Codes that record nothing and count as handled.
bool isQuietCode(UINT code)
{
    return code == 0 || code == OVN_DESELECTED || code == OVN_MOVING || code == OVN_HANDLEMOVING
        || code == OVN_TEXTTYPING || code == OVN_FONT;
}

// The statement of one notification of the window's annotation overlay;
// false when the code is none of the recorded ones.
bool recordCode(CkGraphOverlay* overlay, UINT code, CkGraphObj* obj, int value)
{
    if (isQuietCode(code))
        return true;
    if (code == OVN_CLEARED || code == OVN_DELKEY) {
        recordAsIs("VtAnDeleteObj()");
        return true;
    }
    if (!obj)
        return false;
    switch (code) {
    case OVN_CREATED:
        if (const char* kind = kindName(obj)) {
            PfxRecordFunction("VtAnCreateObj(%s)", kind);
            if (asPoly(obj))
                RecordVertices(obj);
            else if (obj->IsCreationDone())
                recordMove(obj);
        }
        return true;
    case OVN_SELECTED:
        overlay->SetUserData(static_cast<DWORD>(obj->GetID()));
        if (obj->IsCreationDone())
            PfxRecordFunction("VtAnActivateObjID(%d)", static_cast<int>(obj->GetID()));
        return true;
    case OVN_MOVED:
        if (obj->IsCreationDone())
            recordMove(obj);
        return true;
    case OVN_HANDLEMOVED: {
        const CPoint at = obj->GetHandlePoint(value);
        recordAsIs("VtAnMove(" + number(value) + ", " + number(at.x) + ", " + number(at.y) + ")");
        return true;
    }
    case OVN_TEXTFINAL:
        RecordText(obj);
        return true;
    case OVN_FONTFACE:
        if (CkGraphObjText* text = asText(obj)) {
            LOGFONT font {};
            text->GetLogfont(font);
            font.lfFaceName[sizeof font.lfFaceName - 1] = 0;
            recordAsIs("VtAnSetFontName(" + PfxMakeQuoteString(font.lfFaceName) + ")");
        }
        return true;
    default:
        break;
    }
    if (!isAttributeCode(code))
        return false;
    if (obj->IsCreationDone()) {
        const Attribute a = attribute(code, obj);
        if (a.name && !a.value.empty())
            recordAsIs(std::string("VtAnSet(") + a.name + ", " + a.value + ")");
    }
    return true;
}

// With "keep text" on (the text default carries the keep-text style bit)
// the newest text a user gave a text box is the one the next box starts
// with, also in the settings ("LastText").
void keepLastText(CAnnotTask& task, CkGraphOverlay* overlay, CkGraphObjText* text)
{
    if (!text)
        return;
    auto* model = static_cast<CkGraphObjText*>(overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjText), 0));
    if (!model || model == text || !model->IsStyle(GOS_KEEPEMPTY) || model->GetText() == text->GetText())
        return;
    model->SetText(text->GetText(), TRUE);
    SaveDefaults(task);
}

} // namespace

void RecordVertices(CkGraphObj* obj)
{
    CkGraphObjPoly* poly = asPoly(obj);
    if (!poly)
        return;
    const int n = poly->GetPointCount();
    // Every vertex, so that the replay draws the same shape; only a
    // polyline longer than the point array is thinned to fit it.
    const int step = n > kRecordedVertexLimit ? (n + kRecordedVertexLimit - 1) / kRecordedVertexLimit : 1;
    std::string line;
    int written = 0;
    bool first = true;
    const auto flush = [&] {
        if (line.empty())
            return;
        if (first)
            PfxRecordFunction("VtListPts(Pts(0), \"%s\")", line.c_str());
        else
            PfxRecordFunction("VtMorePts(\"%s\")", line.c_str());
        first = false;
        line.clear();
    };
    for (int i = 1; i <= n; i += step) {
        const CPoint p = poly->GetHandlePoint(i);
        if (!line.empty())
            line += ' ';
        line += number(p.x) + " " + number(p.y);
        ++written;
        if (written % 5 == 0)
            flush();
    }
    flush();
    PfxRecordFunction("VtAnPolyAddPtArray(Pts(0), %d)", written);
}

void RecordText(CkGraphObj* obj)
{
    CkGraphObjText* text = asText(obj);
    if (!text)
        return;
    const int rows = text->GetRowCount();
    if (rows <= 0)
        return;
    if (rows == 1) {
        recordAsIs("VtAnText(" + PfxMakeQuoteString(text->GetText().c_str()) + ")");
        return;
    }
    for (int i = 1; i <= rows; ++i) {
        CString row;
        text->GetRow(row, i);
        if (i == 1) {
            recordAsIs("VtAnText(" + PfxMakeQuoteString(row.c_str()) + ")");
        } else {
            PfxRecordFunction("VtAnAddText(Chr$(10))");
            recordAsIs("VtAnAddText(" + PfxMakeQuoteString(row.c_str()) + ")");
        }
    }
}

int AnnotOnNotify(CAnnotTask& task, const NMHDR& record)
{
    const auto& notice = reinterpret_cast<const OverlayNotify&>(record);
    const HWND window = task.event().window;
    if (notice.hdr.hwndFrom != window || !notice.pOverlay || notice.hdr.code == OVN_TOOLCHANGED
        || !notice.pOverlay->IsOvrKindOf(kOverlayKind))
        return kNotifyPassedOn;
    const UINT code = notice.hdr.code;
    CkGraphObj* obj = notice.pObj;
    if (code == OVN_USEASDEFAULT)
        SaveDefaults(task);
    if (code > 200) {
        const LONG image = pfx::WindowImage(task.MainWindow(), window);
        if (image < 0)
            return kNotifyPassedOn;
        CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    }
    if (code == OVN_CREATED && asText(obj))
        SaveDefaults(task);
    if (code == OVN_DESTROYED)
        return kNotifyPassedOn;
    CkGraphOverlay* overlay = FindWindowOverlay(task, window);
    if (!overlay)
        return kNotifyPassedOn;
    if (code == OVN_TEXTFINAL)
        keepLastText(task, overlay, asText(obj));
    return recordCode(overlay, code, obj, notice.nValue) ? kNotifyHandled : kNotifyPassedOn;
}

} // namespace annot
