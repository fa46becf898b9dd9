// The object base: defaults, setters, style and labels, parameter copies.
#include "ovr_fixture.h"

#include <functional>
#include <string>

using namespace ovrtest;

namespace {

TEST(GraphObjDefaults, NewObjectHasTheDocumentedParameters)
{
    // The object stands alone, outside any overlay, which is why it has no owner and its id is
    // still 0.
    CkGraphObj obj;
    EXPECT_EQ(obj.GetStyle(), 0x3F03u);
    EXPECT_EQ(obj.GetCategory(), 256u);
    EXPECT_EQ(obj.GetShape(), 0);
    EXPECT_EQ(obj.GetOwner(), nullptr);
    EXPECT_FALSE(obj.IsCreationDone());
    EXPECT_EQ(obj.GetPosition(), CPoint(0, 0));
    EXPECT_EQ(obj.GetID(), 0);
    EXPECT_EQ(obj.GetLabelID(), 0);
    EXPECT_EQ(obj.GetLabelOffset(), CSize(1, 1));
    EXPECT_TRUE(obj.IsOutline());
    EXPECT_TRUE(obj.IsFill());
    EXPECT_EQ(obj.GetPenStyle(), PS_SOLID);
    // The width is kept in both fields of the pen's point, though GDI itself reads only x; other
    // tests here expect the two to stay equal.
    EXPECT_EQ(obj.GetLogPen().lopnWidth.x, 1);
    EXPECT_EQ(obj.GetLogPen().lopnWidth.y, 1);
    EXPECT_EQ(obj.GetPenColor(), 0u);
    EXPECT_EQ(obj.GetLogBrush().lbStyle, static_cast<UINT>(BS_SOLID));
    EXPECT_EQ(obj.GetBrushColor(), 0x80FFFFu);
    EXPECT_EQ(obj.GetLineEnding(0), 3);
    EXPECT_EQ(obj.GetLineEnding(1), 2);
    // Index 0 is the start and 1 the end of a line; another index answers -1 instead of an ending.
    EXPECT_EQ(obj.GetLineEnding(2), -1);
    EXPECT_TRUE(obj.GetZoomFlag());
    EXPECT_EQ(obj.GetStartPage(), 0);
    EXPECT_EQ(obj.GetUserData(), 0u);
    EXPECT_EQ(obj.GetRectStyle(), 1);
}

// One row per setter: a valid value with its notification, an invalid
// value with the setter's answer; the field must be unchanged after it.
struct SetterCase {
    const char* field;
    std::function<BOOL(CkGraphObj&, int)> set;
    std::function<int(const CkGraphObj&)> get;
    int defaultValue;
    int valid;
    UINT code;
    int invalid;    // the value given
    BOOL answer;    // what the setter answers for it
    int afterwards; // the field after the invalid call
};

class GraphObjSetters : public OverlayTest, public ::testing::WithParamInterface<SetterCase> { };

// Takes one row through four steps: the default, a valid change with exactly one notification, the
// same value again, and the refused value. The object is new for each row, so rows do not affect
// each other.
TEST_P(GraphObjSetters, ValidValueNotifiesInvalidValueChangesNothing)
{
    const SetterCase& c = GetParam();
    CkGraphObjRect* obj = add<CkGraphObjRect>(CPoint(10, 10), CSize(20, 20));
    EXPECT_EQ(c.get(*obj), c.defaultValue) << c.field;
    EXPECT_TRUE(c.set(*obj, c.valid)) << c.field;
    EXPECT_EQ(c.get(*obj), c.valid) << c.field;
    ASSERT_EQ(codes(), std::vector<UINT>({c.code})) << c.field;
    EXPECT_EQ(notes()[0].obj, obj);
    // The current value again: no notification.
    notes().clear();
    // Setting the current value again still answers TRUE, but it is no change, so nobody is told.
    EXPECT_TRUE(c.set(*obj, c.valid)) << c.field;
    EXPECT_TRUE(notes().empty()) << c.field;
    // The answer and the field are checked apart because they need not agree: an unknown pen style
    // is accepted and yet stored as something else, solid.
    EXPECT_EQ(c.set(*obj, c.invalid), c.answer) << c.field;
    EXPECT_EQ(c.get(*obj), c.afterwards) << c.field;
}

// Limits are tried from both sides: a pen width of 0 or 100 is refused, as is a rectangle style of
// -1 or 4. In the "ending index" row the number picks the index, not the ending: 1 sets the end, 2
// asks for an index that does not exist. Its getter then answers 1 only if the end has ending 1.
const SetterCase kSetters[] = {
    {"pen width", [](CkGraphObj& o, int v) { return o.SetPenWidth(v); },
        [](const CkGraphObj& o) { return o.GetPenWidth(); }, 1, 99, OVN_PENWIDTH, 100, FALSE, 99},
    {"pen width 0", [](CkGraphObj& o, int v) { return o.SetPenWidth(v); },
        [](const CkGraphObj& o) { return o.GetPenWidth(); }, 1, 7, OVN_PENWIDTH, 0, FALSE, 7},
    {"rect style", [](CkGraphObj& o, int v) { return o.SetRectStyle(v); },
        [](const CkGraphObj& o) { return o.GetRectStyle(); }, 1, 2, OVN_RECTSTYLE, 4, FALSE, 2},
    {"rect style -1", [](CkGraphObj& o, int v) { return o.SetRectStyle(v); },
        [](const CkGraphObj& o) { return o.GetRectStyle(); }, 1, 3, OVN_RECTSTYLE, -1, FALSE, 3},
    {"start ending", [](CkGraphObj& o, int v) { return o.SetLineEnding(0, v); },
        [](const CkGraphObj& o) { return o.GetLineEnding(0); }, 3, 7, OVN_STARTENDING, 8, FALSE, 7},
    {"end ending", [](CkGraphObj& o, int v) { return o.SetLineEnding(1, v); },
        [](const CkGraphObj& o) { return o.GetLineEnding(1); }, 2, 0, OVN_ENDENDING, -1, FALSE, 0},
    {"ending index", [](CkGraphObj& o, int v) { return o.SetLineEnding(v == 1 ? 1 : 2, 1); },
        [](const CkGraphObj& o) { return o.GetLineEnding(1) == 1 ? 1 : 0; }, 0, 1, OVN_ENDENDING, 2, FALSE, 1},
    // An unknown pen style means solid.
    {"pen style",
        [](CkGraphObj& o, int v) {
            // The setter's own result is not used, so the row answers TRUE itself; only the stored
            // value tells what became of the 9.
            o.SetPenStyle(v);
            return TRUE;
        },
        [](const CkGraphObj& o) { return o.GetPenStyle(); }, PS_SOLID, PS_DOT, OVN_PENSTYLE, 9, TRUE, PS_SOLID},
    {"pen colour",
        [](CkGraphObj& o, int v) {
            // No colour is refused in this table, so the row's last value is the valid one again
            // and the field has to stay as it is.
            o.SetPenColor(static_cast<COLORREF>(v));
            return TRUE;
        },
        [](const CkGraphObj& o) { return static_cast<int>(o.GetPenColor()); }, 0, 0x0000FF, OVN_PENCOLOR, 0x0000FF,
        TRUE, 0x0000FF},
    {"brush colour",
        [](CkGraphObj& o, int v) {
            o.SetBrushColor(static_cast<COLORREF>(v));
            return TRUE;
        },
        [](const CkGraphObj& o) { return static_cast<int>(o.GetBrushColor()); }, 0x80FFFF, 0x123456, OVN_BRUSHCOLOR,
        0x123456, TRUE, 0x123456},
    {"zoom flag",
        [](CkGraphObj& o, int v) {
            // The flag is stored as a truth value, and the getter turns it into 1 or 0 so that it
            // compares with the numbers in the row.
            o.SetZoomFlag(v);
            return TRUE;
        },
        [](const CkGraphObj& o) { return o.GetZoomFlag() ? 1 : 0; }, 1, 0, OVN_ZOOMFLAG, 0, TRUE, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, GraphObjSetters, ::testing::ValuesIn(kSetters));

// GDI draws simple dashed and dotted pens only at a width of 1, so choosing such a style overrides
// the 5 set before it, in both fields of the pen.
TEST_F(OverlayTest, NonSolidPenStyleForcesWidthOne)
{
    CkGraphObjRect* obj = add<CkGraphObjRect>(CPoint(0, 0), CSize(5, 5));
    ASSERT_TRUE(obj->SetPenWidth(5));
    obj->SetPenStyle(PS_DOT);
    EXPECT_EQ(obj->GetPenWidth(), 1);
    EXPECT_EQ(obj->GetLogPen().lopnWidth.y, 1);
}

TEST_F(OverlayTest, SetterWithoutNotifyStyleSetsModifiedButSendsNothing)
{
    CkGraphObjRect* obj = add<CkGraphObjRect>(CPoint(0, 0), CSize(5, 5));
    // ModifyStyle takes the bits to remove first and those to add second. Without GOS_NOTIFY only
    // the message is held back; the overlay still counts as modified.
    obj->ModifyStyle(GOS_NOTIFY, 0);
    EXPECT_TRUE(obj->SetPenWidth(4));
    EXPECT_TRUE(notes().empty());
    EXPECT_TRUE(m_overlay->IsModified());
}

TEST_F(OverlayTest, LabelIsCreatedHiddenWithTheIdAndRemovedAgain)
{
    CkGraphObjRect* obj = add<CkGraphObjRect>(CPoint(10, 10), CSize(40, 20));
    // Adding a label style is what creates the label, a text object of its own in the overlay. It
    // starts with no style bits, so it is not visible yet.
    obj->ModifyStyle(0, GOS_LABEL_TOPRIGHT);
    CkGraphObjText* label = obj->GetLabelObj();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetCategory(), 768u);
    EXPECT_EQ(label->GetStyle(), 0u);
    EXPECT_EQ(label->GetText(), std::to_string(obj->GetID()));
    EXPECT_EQ(obj->GetLabelID(), label->GetID());
    // Replacing the label bit keeps exactly the new one.
    obj->ModifyStyle(0, GOS_LABEL_BOTTOMRIGHT);
    EXPECT_EQ(obj->GetStyle() & GOS_LABEL_MASK, static_cast<DWORD>(GOS_LABEL_BOTTOMRIGHT));
    EXPECT_EQ(obj->GetLabelObj(), label);
    // Bottom-right of the box (50, 30) plus the offset (1, 1).
    EXPECT_EQ(label->GetPosition(), CPoint(51, 31));
    // The id is saved first, because removing the label styles takes the label out of the overlay
    // and its pointer must not be used after that.
    const long labelId = label->GetID();
    obj->ModifyStyle(GOS_LABEL_MASK, 0);
    EXPECT_EQ(obj->GetLabelID(), 0);
    EXPECT_EQ(m_overlay->GetObjectA(labelId), nullptr);
}

TEST_F(OverlayTest, LabelHiddenStyleHidesAndShowsTheLabel)
{
    CkGraphObjRect* obj = add<CkGraphObjRect>(CPoint(10, 10), CSize(40, 20));
    obj->ModifyStyle(0, GOS_LABEL_TOPLEFT);
    // Finishing the creation is what makes the label visible; until then it has no style at all.
    // From here on, GOS_LABELHIDDEN switches only the label's visibility, and the label object
    // stays.
    obj->CreationDone(TRUE);
    CkGraphObjText* label = obj->GetLabelObj();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->IsStyle(GOS_VISIBLE));
    obj->ModifyStyle(0, GOS_LABELHIDDEN);
    EXPECT_FALSE(label->IsStyle(GOS_VISIBLE));
    obj->ModifyStyle(GOS_LABELHIDDEN, 0);
    EXPECT_TRUE(label->IsStyle(GOS_VISIBLE));
}

TEST_F(OverlayTest, LabelOffsetOfOnePixelStaysOnePixelAtZoom400)
{
    CkGraphObjRect* obj = add<CkGraphObjRect>(CPoint(10, 10), CSize(40, 20));
    obj->ModifyStyle(0, GOS_LABEL_BOTTOMRIGHT);
    // Converted at this zoom, an offset of 1 would truncate to 0 and the label would land on the
    // corner (50, 30) itself.
    m_overlay->SetZoom(400.0, FALSE);
    obj->RepositionLabel();
    EXPECT_EQ(obj->GetLabelObj()->GetPosition(), CPoint(51, 31));
}

TEST_F(OverlayTest, CopyParamTakesWidthAndFillOnlyStyle)
{
    CkGraphObjRect* model = add<CkGraphObjRect>(CPoint(0, 0), CSize(5, 5));
    ASSERT_TRUE(model->SetPenWidth(7));
    ASSERT_TRUE(model->SetRectStyle(2));
    // Adding this object also empties the list of notifications, so those from changing the model
    // do not show up in the check below.
    CkGraphObjRect* obj = add<CkGraphObjRect>(CPoint(0, 0), CSize(5, 5));
    obj->CopyParam(model);
    EXPECT_EQ(obj->GetLogPen().lopnWidth.x, 7);
    EXPECT_EQ(obj->GetLogPen().lopnWidth.y, 7);
    EXPECT_EQ(obj->GetRectStyle(), 2);
    // The pen width is copied too, but without a notification of its own; only the rectangle style
    // reports.
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_RECTSTYLE}));
    EXPECT_TRUE(obj->IsParamEqual(model));
}

TEST_F(OverlayTest, UseAsDefaultMakesAUserDefault)
{
    const CRuntimeClass* cls = RUNTIME_CLASS(CkGraphObjRect);
    CkGraphObj* builtIn = m_overlay->GetDefaultObj(cls, 0);
    // The built-in default is made when asked for and then kept: the second request answers the
    // same object. Categories 17 and 33 tell a built-in default from a user's.
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(builtIn->GetCategory(), 17u);
    EXPECT_EQ(m_overlay->GetDefaultObj(cls, 0), builtIn);
    CkGraphObjRect* obj = add<CkGraphObjRect>(CPoint(0, 0), CSize(5, 5));
    EXPECT_TRUE(obj->IsParamDefault());
    obj->SetPenColor(RGB(255, 0, 0));
    EXPECT_FALSE(obj->IsParamDefault());
    notes().clear();
    // The object's parameters go into a separate default, which is found from now on in place of
    // the built-in one. The red object therefore counts as default again without having changed
    // itself.
    obj->UseAsDefault();
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_USEASDEFAULT}));
    CkGraphObj* user = m_overlay->GetDefaultObj(cls, 0);
    ASSERT_NE(user, builtIn);
    EXPECT_EQ(user->GetCategory(), 33u);
    EXPECT_EQ(user->GetPenColor(), RGB(255, 0, 0));
    EXPECT_TRUE(obj->IsParamDefault());
}

TEST_F(OverlayTest, BuiltInDefaultTakesTheBaseClassShapeMinusOneDefault)
{
    CkGraphObj* base = m_overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObj), -1);
    ASSERT_NE(base, nullptr);
    // The base default is coloured before the ellipse's default is first asked for, so that the
    // new default starts out blue.
    base->SetPenColor(RGB(0, 0, 255));
    CkGraphObj* def = m_overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjEllipse), 0);
    EXPECT_EQ(def->GetPenColor(), RGB(0, 0, 255));
    // TRUE has the new object take over the parameters of its class's default, here the blue
    // inherited from the base.
    CkGraphObj* made = m_overlay->CreateObj(RUNTIME_CLASS(CkGraphObjEllipse), 0, TRUE);
    EXPECT_EQ(made->GetPenColor(), RGB(0, 0, 255));
    // The object was never added to the overlay, so the test has to delete it.
    delete made;
}

// The overlay has a runtime class too, so having one is not enough: it must derive from the object
// base. A null class is refused the same way, with a null result.
TEST_F(OverlayTest, CreateObjRefusesAClassNotDerivedFromTheObjectBase)
{
    EXPECT_EQ(m_overlay->CreateObj(RUNTIME_CLASS(CkGraphOverlay), 0, FALSE), nullptr);
    EXPECT_EQ(m_overlay->CreateObj(nullptr, 0, FALSE), nullptr);
}

} // namespace
