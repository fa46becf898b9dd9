// The mouse tools driven as a view window drives them: gestures (press,
// moves with and without Ctrl and Shift, release, double click, Escape)
// through the overlay's mouse handlers in client coordinates, and a few
// through real window messages to a view whose procedure forwards them,
// checked against the objects and the notifications that must result.
#include "ovr_fixture.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ovrtest;
namespace harness = vtsys::harness;

// Finds the module that holds an exported function of the library. Its cursors and strings have to
// be loaded from there, as the test program is a different module.
HINSTANCE libraryModule()
{
    return vtsysModuleFromAddress(reinterpret_cast<const void*>(&_InitKsOvrDLL));
}

// The library's own cursor of this resource id.
HCURSOR libraryCursor(int id)
{
    return LoadCursor(libraryModule(), MAKEINTRESOURCE(id));
}

// Answers an empty string when the resource is missing, so callers must check for that before
// comparing; otherwise two missing texts would look equal.
std::string libraryText(UINT id)
{
    char text[512];
    return LoadString(libraryModule(), id, text, sizeof text) > 0 ? std::string(text) : std::string();
}

std::vector<UINT> codesOf(const std::vector<Note>& list)
{
    std::vector<UINT> out;
    for (const Note& n : list)
        out.push_back(n.code);
    return out;
}

// The notifications about one object, in order.
std::vector<UINT> codesFor(const CkGraphObj* obj)
{
    std::vector<UINT> out;
    for (const Note& n : notes())
        if (n.obj == obj)
            out.push_back(n.code);
    return out;
}

// Counts a code over all recorded notifications, whichever object they concern, so tests clear the
// list first when earlier ones would disturb the count.
int countCode(UINT code)
{
    int n = 0;
    for (const Note& note : notes())
        n += note.code == code;
    return n;
}

class ToolTest : public OverlayTest {
protected:
    // The base class must run first, since it provides the view and the overlay used here.
    // Activating the view makes this overlay the receiver of input; without it the tools would
    // refuse every press. The list is cleared last, so a test sees only the notifications it
    // causes itself.
    void SetUp() override
    {
        OverlayTest::SetUp();
        m_overlay->OnActivateView(TRUE);
        m_overlay->SetToolSelection();
        GetClientRect(m_view, &m_client);
        notes().clear();
    }
    // Capture and key states outlive a single test, so both are reset even when a test stopped
    // halfway through a gesture. This happens before the base class tears down, and pumping lets
    // the key releases take effect.
    void TearDown() override
    {
        ReleaseCapture();
        harness::keyUp(VK_SHIFT);
        harness::keyUp(VK_CONTROL);
        harness::pumpPending();
        OverlayTest::TearDown();
    }

    // These helpers call the overlay's handlers directly, without the message queue, and hand back
    // the answer. A press adds MK_LBUTTON itself and a release leaves it out, as Windows reports
    // them. A move counts as a drag by default; pass 0 as keys for a move with the button up.
    BOOL down(int x, int y, UINT keys = 0) { return m_overlay->OnLButtonDown(MK_LBUTTON | keys, CPoint(x, y)); }
    BOOL move(int x, int y, UINT keys = MK_LBUTTON) { return m_overlay->OnMouseMove(keys, CPoint(x, y)); }
    BOOL up(int x, int y, UINT keys = 0) { return m_overlay->OnLButtonUp(keys, CPoint(x, y)); }
    BOOL dbl(int x, int y) { return m_overlay->OnLButtonDblClk(MK_LBUTTON, CPoint(x, y)); }

    // Null unless exactly one object exists, so a test that asserts a non-null result also proves
    // that no second object was left behind.
    CkGraphObj* only() { return m_overlay->GetObjCount(GO_ALL) == 1 ? m_overlay->GetObjectA(GO_ALL, 0) : nullptr; }

    RECT m_client {};
};

// ---- Choosing tools -------------------------------------------------------------------

TEST_F(ToolTest, ToolSelectionFollowsTheCurrentToolAndTheReceivingOverlay)
{
    // The queries are static and take a toolbar id, because a toolbar asks about whichever overlay
    // currently receives input, not about a particular one.
    const int id = m_overlay->GetToolbarID();
    const CRuntimeClass* rect = RUNTIME_CLASS(CkGraphObjRect);
    EXPECT_TRUE(CkGraphOverlay::IsToolSelected_Selection(id));
    EXPECT_FALSE(CkGraphOverlay::IsToolSelected(id, rect, 0));

    // Choosing a creating tool empties the selection (102 for each), then says so (120).
    CkGraphObjRect* a = add<CkGraphObjRect>(CPoint(20, 20), CSize(30, 30));
    CkGraphObjRect* b = add<CkGraphObjRect>(CPoint(100, 20), CSize(30, 30));
    m_overlay->Select(a, TRUE);
    m_overlay->Select(b, TRUE);
    notes().clear();
    m_overlay->SetTool(rect, 0);
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_DESELECTED, OVN_DESELECTED, OVN_TOOLCHANGED}));
    EXPECT_TRUE(m_overlay->GetSelList().empty());
    EXPECT_TRUE(CkGraphOverlay::IsToolSelected(id, rect, 0));
    EXPECT_TRUE(CkGraphOverlay::IsToolSelected_Any(id));
    EXPECT_FALSE(CkGraphOverlay::IsToolSelected_Selection(id));
    // A selected tool is told apart by all three arguments: another number, another class or
    // another toolbar id each answers FALSE.
    EXPECT_FALSE(CkGraphOverlay::IsToolSelected(id, rect, 1));
    EXPECT_FALSE(CkGraphOverlay::IsToolSelected(id, RUNTIME_CLASS(CkGraphObjEllipse), 0));
    EXPECT_FALSE(CkGraphOverlay::IsToolSelected(id + 1, rect, 0));

    // The view deactivated: nobody receives input, so nothing is selected.
    m_overlay->OnActivateView(FALSE);
    EXPECT_FALSE(CkGraphOverlay::IsToolSelected(id, rect, 0));
    EXPECT_FALSE(CkGraphOverlay::IsToolSelected_Any(id));
    EXPECT_FALSE(down(10, 10));
    m_overlay->OnActivateView(TRUE);
    // The choice survived the deactivation: the rectangle tool is current again without a new
    // SetTool.
    EXPECT_TRUE(CkGraphOverlay::IsToolSelected(id, rect, 0));

    m_overlay->SetToolSelection();
    EXPECT_FALSE(CkGraphOverlay::IsToolSelected(id, rect, 0));
    EXPECT_TRUE(CkGraphOverlay::IsToolSelected_Selection(id));
}

TEST_F(ToolTest, FindCurrentToolMakesOneBuiltInToolPerClass)
{
    struct Row {
        const CRuntimeClass* cls;
        bool polygon;
    };
    // polygon names the kind of tool expected: the polygon class gets a CkGraphToolPoly, every
    // other class in the table a CkGraphToolRect.
    const Row rows[] = {{RUNTIME_CLASS(CkGraphObjLine), false}, {RUNTIME_CLASS(CkGraphObjRect), false},
        {RUNTIME_CLASS(CkGraphObjRRect), false}, {RUNTIME_CLASS(CkGraphObjEllipse), false},
        {RUNTIME_CLASS(CkGraphObjText), false}, {RUNTIME_CLASS(CkGraphObjCircle2Point), false},
        {RUNTIME_CLASS(CkGraphObjPoint), false}, {RUNTIME_CLASS(CkGraphObjPoly), true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cls->name);
        m_overlay->SetTool(row.cls, 0);
        CkGraphTool* tool = m_overlay->FindCurrentTool();
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetKind(), 2);
        EXPECT_STREQ(tool->GetClass()->name, row.cls->name);
        // The two casts are checked against opposite values, so each tool has to be exactly one of
        // the two types.
        EXPECT_EQ(dynamic_cast<CkGraphToolPoly*>(tool) != nullptr, row.polygon);
        EXPECT_EQ(dynamic_cast<CkGraphToolRect*>(tool) != nullptr, !row.polygon);
        EXPECT_EQ(m_overlay->FindCurrentTool(), tool); // found again, not made twice
    }
    // The select tool and one tool per class.
    EXPECT_EQ(CkGraphOverlay::c_arOvrTools.size(), 1u + sizeof rows / sizeof rows[0]);
    m_overlay->SetToolSelection();
    EXPECT_EQ(m_overlay->FindCurrentTool(), CkGraphTool::c_pSelectTool);
}

TEST_F(ToolTest, AddToolRefusesASecondCreatingToolOfAClass)
{
    const CRuntimeClass* line = RUNTIME_CLASS(CkGraphObjLine);
    // A tool DLL's own line tool, added before the built-in one is made,
    // serves the class from then on.
    auto* own = new CkGraphToolRect(line);
    EXPECT_TRUE(CkGraphOverlay::AddTool(own));
    // A refused tool stays with the caller, hence the unique_ptr, which is never released. The
    // accepted one is passed as a bare pointer and not deleted here, since the list keeps using
    // it.
    auto second = std::make_unique<CkGraphToolRect>(line);
    EXPECT_FALSE(CkGraphOverlay::AddTool(second.get()));
    m_overlay->SetTool(line, 0);
    EXPECT_EQ(m_overlay->FindCurrentTool(), own);
    // Select tools are not compared by class.
    EXPECT_FALSE(CkGraphOverlay::AddTool(nullptr));
}

TEST_F(ToolTest, AfterSetToolUnknownEveryHandlerAnswersFalseAndChangesNothing)
{
    CkGraphObjRect* a = add<CkGraphObjRect>(CPoint(20, 20), CSize(40, 30));
    // This leaves no overlay receiving input, which is why c_pOverlay is null and each handler
    // below answers FALSE. The window procedure of a view can then treat the message as its own.
    m_overlay->SetToolUnknown();
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_TOOLCHANGED}));
    EXPECT_EQ(CkGraphTool::c_pOverlay, nullptr);
    notes().clear();
    EXPECT_FALSE(down(30, 30));
    EXPECT_FALSE(move(50, 50));
    EXPECT_FALSE(up(50, 50));
    EXPECT_FALSE(dbl(50, 50));
    EXPECT_FALSE(m_overlay->OnSetCursor(m_view, HTCLIENT, WM_MOUSEMOVE));
    EXPECT_FALSE(m_overlay->OnEscButton());
    EXPECT_TRUE(notes().empty());
    // The press at (30, 30) lay inside the rectangle and the move would have dragged it, so an
    // unchanged position, selection and capture show that the gesture had no effect.
    EXPECT_EQ(a->GetPosition(), CPoint(20, 20));
    EXPECT_FALSE(m_overlay->IsSelected(a));
    EXPECT_EQ(GetCapture(), nullptr);
    // The tools themselves refuse too, with nobody receiving input.
    for (CkGraphTool* tool : CkGraphOverlay::c_arOvrTools) {
        EXPECT_FALSE(tool->OnLButtonDown(MK_LBUTTON, CPoint(30, 30)));
        EXPECT_FALSE(tool->OnLButtonUp(0, CPoint(30, 30)));
        EXPECT_FALSE(tool->OnLButtonDblClk(0, CPoint(30, 30)));
    }
}

TEST_F(ToolTest, OnSetCursorClaimsOnlyTheViewsClientAreaWithATool)
{
    // FALSE leaves the cursor to the default handling. That is needed over the caption and for a
    // window that is not the view, where the tool's cursor would be wrong.
    EXPECT_TRUE(m_overlay->OnSetCursor(m_view, HTCLIENT, WM_MOUSEMOVE));
    EXPECT_FALSE(m_overlay->OnSetCursor(m_view, HTCAPTION, WM_MOUSEMOVE));
    // The casts choose between the overload that takes a window handle and the one that takes a
    // CWnd pointer; both have to answer FALSE for null.
    EXPECT_FALSE(m_overlay->OnSetCursor(static_cast<HWND>(nullptr), HTCLIENT, WM_MOUSEMOVE));
    EXPECT_FALSE(m_overlay->OnSetCursor(static_cast<CWnd*>(nullptr), HTCLIENT, WM_MOUSEMOVE));
    // With the view inactive there is no tool to supply a cursor, so even the client area is no
    // longer claimed.
    m_overlay->OnActivateView(FALSE);
    EXPECT_FALSE(m_overlay->OnSetCursor(m_view, HTCLIENT, WM_MOUSEMOVE));
}

// A creating class that no tool serves: the first press says so once per
// choice of the tool, and input is not taken.
TEST_F(ToolTest, ToolWithoutAServingClassTellsTheUserOncePerChoice)
{
    const std::string text = libraryText(IDS_OVR_TOOL_UNAVAILABLE);
    // If the string were missing, the comparison of the message text further down would prove
    // nothing, so the test stops here.
    ASSERT_FALSE(text.empty());
    // The harness keeps a running list of message boxes, so it is emptied before the counts below.
    harness::clearShownMessageBoxes();
    m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjRectBase), 0);
    EXPECT_EQ(m_overlay->FindCurrentTool(), nullptr);
    EXPECT_TRUE(harness::shownMessageBoxes().empty()); // choosing alone says nothing
    EXPECT_FALSE(down(30, 30));
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(harness::shownMessageBoxes()[0].text, text);
    EXPECT_EQ(harness::shownMessageBoxes()[0].owner, m_view);
    EXPECT_FALSE(up(30, 30));
    // The second press with the same choice stays silent: the count of boxes remains 1 after it.
    EXPECT_FALSE(down(40, 40));
    EXPECT_FALSE(move(50, 50));
    EXPECT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(m_overlay->GetObjCount(GO_ALL), 0);
    // Chosen again: told again at the next press.
    m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjRectBase), 0);
    EXPECT_FALSE(down(30, 30));
    EXPECT_EQ(harness::shownMessageBoxes().size(), 2u);
    // A tool that exists tells nothing.
    m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjRect), 0);
    EXPECT_TRUE(down(30, 30));
    EXPECT_TRUE(up(30, 30));
    EXPECT_EQ(harness::shownMessageBoxes().size(), 2u);
}

// ---- The box tool ------------------------------------------------------------------------

// Press at (20, 20), moves to (40, 30) and (60, 50), release there: the
// object of each box class spans the drag with its default handle, and
// the notifications follow the press (moved, selected), each move (the
// handle moving, for a marker the marker itself), the release (created,
// the final handle move).
TEST_F(ToolTest, BoxToolCreatesEachClassByDraggingItsDefaultHandle)
{
    // handle is the one the drag pulls: 5, the corner opposite the press, for the box shapes, 2,
    // the end point, for the line and the circle, and 1 for the marker, which is moved as a whole.
    struct Row {
        const CRuntimeClass* cls;
        int handle;
        UINT moving, moved; // what one step of the drag and its end say
    };
    const Row rows[] = {
        {RUNTIME_CLASS(CkGraphObjRect), 5, OVN_HANDLEMOVING, OVN_HANDLEMOVED},
        {RUNTIME_CLASS(CkGraphObjEllipse), 5, OVN_HANDLEMOVING, OVN_HANDLEMOVED},
        {RUNTIME_CLASS(CkGraphObjRRect), 5, OVN_HANDLEMOVING, OVN_HANDLEMOVED},
        {RUNTIME_CLASS(CkGraphObjLine), 2, OVN_HANDLEMOVING, OVN_HANDLEMOVED},
        {RUNTIME_CLASS(CkGraphObjCircle2Point), 2, OVN_HANDLEMOVING, OVN_HANDLEMOVED},
        {RUNTIME_CLASS(CkGraphObjPoint), 1, OVN_MOVING, OVN_MOVED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cls->name);
        m_overlay->SetTool(row.cls, 0);
        notes().clear();
        EXPECT_TRUE(down(20, 20));
        EXPECT_EQ(GetCapture(), m_view);
        // Mode 3 is the dragging of a handle. Creating an object reuses it: the press places an
        // empty object and the moves pull its default handle.
        EXPECT_EQ(CkGraphTool::c_nSelectMode, 3);
        EXPECT_TRUE(move(40, 30));
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_CROSS));
        EXPECT_TRUE(move(60, 50));
        EXPECT_TRUE(up(60, 50));
        EXPECT_EQ(GetCapture(), nullptr);
        CkGraphObj* obj = only();
        // One object only, although the drag had two moves: the press creates it and the moves
        // change it.
        ASSERT_NE(obj, nullptr);
        EXPECT_STREQ(obj->GetRuntimeClass()->name, row.cls->name);
        EXPECT_TRUE(obj->IsCreationDone());
        EXPECT_TRUE(m_overlay->IsSelected(obj));
        EXPECT_EQ(obj->GetDefaultDragHandle(), row.handle);
        EXPECT_EQ(obj->GetHandlePoint(row.handle), CPoint(60, 50));
        // The marker follows the mouse as a whole, so its position does not stay at the point of
        // the press.
        if (row.handle != 1) {
            EXPECT_EQ(obj->GetPosition(), CPoint(20, 20));
        }
        // Two moves give two codes of the moving kind. OVN_CREATED has to come before the final
        // moved code, so a listener learns of the finished object before its last change.
        EXPECT_EQ(codesOf(notes()),
            std::vector<UINT>({OVN_MOVED, OVN_SELECTED, row.moving, row.moving, OVN_CREATED, row.moved}));
        // The value of a handle notification is the number of the handle; the marker's OVN_MOVED
        // carries 0.
        EXPECT_EQ(notes().back().value, row.moving == OVN_MOVING ? 0 : row.handle);
        // The box tool stays for the next object.
        EXPECT_EQ(CkGraphTool::c_nTool, 2);
        EXPECT_TRUE(CkGraphOverlay::IsToolSelected(m_overlay->GetToolbarID(), row.cls, 0));
        // A null argument removes every object, so that only() finds a single one again in the
        // next row.
        m_overlay->RemoveObj(nullptr);
    }
}

TEST_F(ToolTest, BoxToolCreatesATextBox)
{
    m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjText), 0);
    EXPECT_TRUE(down(20, 20));
    EXPECT_TRUE(move(120, 60));
    EXPECT_TRUE(up(120, 60));
    auto* text = dynamic_cast<CkGraphObjText*>(only());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->IsCreationDone());
    EXPECT_EQ(text->GetPosition(), CPoint(20, 20));
    // The size is the distance dragged: 120 - 20 = 100 wide and 60 - 20 = 40 high.
    EXPECT_EQ(text->GetSize(), CSize(100, 40));
    EXPECT_EQ(countCode(OVN_CREATED), 1);
}

// A click with the box tool makes an empty object: it is removed (203),
// the tool returns to select (120) and the click reaches the select tool,
// which selects what lies under it.
TEST_F(ToolTest, BoxToolClickRemovesTheEmptyObjectAndSelects)
{
    struct Row {
        const char* what;
        bool objectUnderClick;
    };
    // The click is at (30, 30). In the second row a rectangle from (10, 10) to (70, 70) lies below
    // that point and should end up selected; in the first there is nothing to select.
    for (const Row row : {Row {"on empty space", false}, Row {"on an object", true}}) {
        SCOPED_TRACE(row.what);
        CkGraphObjRect* below = row.objectUnderClick ? add<CkGraphObjRect>(CPoint(10, 10), CSize(60, 60)) : nullptr;
        m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjRect), 0);
        notes().clear();
        EXPECT_TRUE(down(30, 30));
        // SetTool has emptied the selection, so the first selected object after the press is the
        // one being created. The release removes it; from then on the pointer serves only to be
        // compared with the recorded ones and must not be followed.
        CkGraphObj* made = m_overlay->GetObjectA(GO_SELECTED, 0);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(up(30, 30));
        EXPECT_EQ(m_overlay->GetObjCount(GO_ALL), row.objectUnderClick ? 1 : 0);
        EXPECT_EQ(codesFor(made), std::vector<UINT>({OVN_MOVED, OVN_SELECTED, OVN_REMOVED}));
        // Notifications without an object are those of the overlay itself. They are gathered
        // apart, since the object below sends its own selection code.
        std::vector<UINT> overlayCodes;
        for (const Note& n : notes())
            if (n.obj == nullptr)
                overlayCodes.push_back(n.code);
        EXPECT_EQ(overlayCodes, std::vector<UINT>({OVN_TOOLCHANGED}));
        // 120 comes right after 203.
        for (size_t i = 0; i + 1 < notes().size(); ++i)
            if (notes()[i].code == OVN_REMOVED) {
                EXPECT_EQ(notes()[i + 1].code, static_cast<UINT>(OVN_TOOLCHANGED));
            }
        // Tool 1 is the select tool. The switch has to be complete before the click is passed on,
        // or nothing would select the object below.
        EXPECT_EQ(CkGraphTool::c_nTool, 1);
        EXPECT_TRUE(CkGraphOverlay::IsToolSelected_Selection(m_overlay->GetToolbarID()));
        EXPECT_EQ(GetCapture(), nullptr);
        if (below != nullptr) {
            EXPECT_TRUE(m_overlay->IsSelected(below));
            // The rectangle below hears of the click once, and it is selected rather than moved.
            EXPECT_EQ(codesFor(below), std::vector<UINT>({OVN_SELECTED}));
        } else {
            EXPECT_TRUE(m_overlay->GetSelList().empty());
        }
        m_overlay->RemoveObj(nullptr);
    }
}

TEST_F(ToolTest, BoxToolKeepsAZeroSizeObjectWhenEmptyShapesAreAllowed)
{
    m_overlay->SetAllowEmpty(TRUE);
    m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjRect), 0);
    notes().clear();
    EXPECT_TRUE(down(30, 30));
    EXPECT_TRUE(up(30, 30));
    auto* obj = dynamic_cast<CkGraphObjRect*>(only());
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->IsEmpty());
    EXPECT_TRUE(obj->IsCreationDone());
    // A plain click gives no moving codes and no final handle move, since the handle never left
    // the press point. OVN_CREATED ends the list where the default setting would send OVN_REMOVED.
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_MOVED, OVN_SELECTED, OVN_CREATED}));
    EXPECT_EQ(CkGraphTool::c_nTool, 2);
}

TEST_F(ToolTest, BoxToolKeepsAnEmptyObjectWhoseStyleKeepsEmpty)
{
    // ModifyStyle takes the styles to remove first and those to add second. The change is made on
    // the class's default object before the press, because new objects take their style from it.
    m_overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjEllipse), 0)->ModifyStyle(0, GOS_KEEPEMPTY);
    m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjEllipse), 0);
    notes().clear();
    EXPECT_TRUE(down(30, 30));
    EXPECT_TRUE(up(30, 30));
    CkGraphObj* obj = only();
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->IsCreationDone());
    EXPECT_EQ(countCode(OVN_CREATED), 1);
    // The overlay itself does not allow empty shapes here, so the object's own style has to be
    // enough to keep it.
    EXPECT_EQ(countCode(OVN_REMOVED), 0);
}

// Dragged back to nothing and released elsewhere: the empty object goes,
// and the box tool stays for the next try (only a click returns to select).
TEST_F(ToolTest, BoxToolDraggedBackToNothingStaysCurrent)
{
    m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjRect), 0);
    notes().clear();
    EXPECT_TRUE(down(30, 30));
    EXPECT_TRUE(move(60, 60));
    EXPECT_TRUE(move(30, 30));
    // The release is two pixels away from the press, so it does not count as a click even though
    // the box has shrunk to nothing.
    EXPECT_TRUE(up(32, 30));
    EXPECT_EQ(m_overlay->GetObjCount(GO_ALL), 0);
    EXPECT_EQ(countCode(OVN_REMOVED), 1);
    EXPECT_EQ(countCode(OVN_TOOLCHANGED), 0);
    EXPECT_EQ(CkGraphTool::c_nTool, 2);
    EXPECT_EQ(GetCapture(), nullptr);
    // The next drag makes the next object.
    EXPECT_TRUE(down(40, 40));
    EXPECT_TRUE(move(70, 80));
    EXPECT_TRUE(up(70, 80));
    ASSERT_NE(only(), nullptr);
    EXPECT_EQ(only()->GetHandlePoint(5), CPoint(70, 80));
}

TEST_F(ToolTest, BoxToolDoubleClickReturnsToSelect)
{
    // Without this the first click would remove its empty box and return to select by itself, and
    // the double click would have nothing left to show.
    m_overlay->SetAllowEmpty(TRUE);
    m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjRect), 0);
    EXPECT_TRUE(down(30, 30));
    EXPECT_TRUE(up(30, 30));
    notes().clear();
    // Windows sends press, release, double click for two fast clicks, so the double click takes
    // the place of the second press. It must not start another box.
    EXPECT_TRUE(dbl(30, 30));
    EXPECT_EQ(CkGraphTool::c_nTool, 1);
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_TOOLCHANGED}));
}

// The square constraint of a box: the longer side is cut to the shorter
// one at the dragged corner, the first corner stays.  Shift held, or the
// object's square flag (taken from the class's default), constrain it.
TEST_F(ToolTest, BoxToolDragHonoursShiftAndTheSquareFlag)
{
    struct Row {
        const char* what;
        bool shift;
        bool squareFlag;
        CSize size;
    };
    // The drag from (20, 20) to (80, 50) spans 60 by 30. Constrained, the longer side is cut to
    // 30, so the corner ends at (50, 50) instead of under the mouse.
    const Row rows[] = {
        {"free", false, false, CSize(60, 30)},
        {"Shift held", true, false, CSize(30, 30)},
        {"square flag", false, true, CSize(30, 30)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Set in every row, also to false, because the default object outlives a row and would
        // pass an earlier flag on.
        static_cast<CkGraphObjRectBase*>(m_overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjRect), 0))
            ->SetSquare(row.squareFlag);
        if (row.shift)
            harness::keyDown(VK_SHIFT);
        // Shift is given twice, as a key state and as MK_SHIFT in the mouse flags, as happens with
        // a real keyboard. Pumping makes the key state current before the press.
        harness::pumpPending();
        m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjRect), 0);
        EXPECT_TRUE(down(20, 20, row.shift ? MK_SHIFT : 0));
        EXPECT_TRUE(move(80, 50, MK_LBUTTON | (row.shift ? MK_SHIFT : 0)));
        EXPECT_TRUE(up(80, 50, row.shift ? MK_SHIFT : 0));
        // The key has to be up before the next row, or that row would be constrained as well.
        harness::keyUp(VK_SHIFT);
        harness::pumpPending();
        auto* box = dynamic_cast<CkGraphObjRect*>(only());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetPosition(), CPoint(20, 20));
        EXPECT_EQ(box->GetSize(), row.size);
        m_overlay->RemoveObj(nullptr);
    }
}

TEST_F(ToolTest, EscapeDuringABoxDragRemovesTheObjectAndReturnsToSelect)
{
    m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjRect), 0);
    EXPECT_TRUE(down(20, 20));
    EXPECT_TRUE(move(60, 50));
    // Drops the codes of the press and the move, so what follows is due to Escape alone.
    notes().clear();
    EXPECT_TRUE(m_overlay->OnEscButton());
    EXPECT_EQ(m_overlay->GetObjCount(GO_ALL), 0);
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_REMOVED, OVN_TOOLCHANGED}));
    EXPECT_EQ(CkGraphTool::c_nTool, 1);
    // The rest of the gesture selects nothing and moves nothing.
    EXPECT_TRUE(move(70, 60));
    EXPECT_TRUE(up(70, 60));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(m_overlay->GetObjCount(GO_ALL), 0);
}

// ---- The select tool ----------------------------------------------------------------------

TEST_F(ToolTest, ClicksSelectAndCtrlClicksToggle)
{
    CkGraphObjRect* a = add<CkGraphObjRect>(CPoint(20, 20), CSize(30, 30));
    CkGraphObjRect* b = add<CkGraphObjRect>(CPoint(100, 20), CSize(30, 30));
    struct Step {
        const char* what;
        int x, y;
        UINT keys;
        bool a, b;
    };
    // The steps build on one another: each starts with the selection the previous one left. A
    // plain click replaces the selection, while Ctrl changes only the object that was hit.
    const Step steps[] = {
        {"click a", 30, 30, 0, true, false},
        {"click b", 110, 30, 0, false, true},
        {"Ctrl+click a adds it", 30, 30, MK_CONTROL, true, true},
        {"Ctrl+click b removes it", 110, 30, MK_CONTROL, true, false},
        {"Ctrl+click on empty space keeps the selection", 200, 150, MK_CONTROL, true, false},
        {"click on empty space clears it", 200, 150, 0, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_TRUE(down(s.x, s.y, s.keys));
        EXPECT_TRUE(up(s.x, s.y, s.keys));
        // Comparing with FALSE turns the BOOL into a bool, so any non-zero answer counts as
        // selected.
        EXPECT_EQ(m_overlay->IsSelected(a) != FALSE, s.a);
        EXPECT_EQ(m_overlay->IsSelected(b) != FALSE, s.b);
        // A press and release on the same point must not move anything, even though a press on an
        // object prepares a drag.
        EXPECT_EQ(a->GetPosition(), CPoint(20, 20));
        EXPECT_EQ(b->GetPosition(), CPoint(100, 20));
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST_F(ToolTest, ClickOnEmptySpaceKeepsTheSelectionInTheOverlaysSelectMode)
{
    CkGraphObjRect* a = add<CkGraphObjRect>(CPoint(20, 20), CSize(30, 30));
    m_overlay->Select(a, FALSE);
    // This is the overlay's own setting. It is separate from CkGraphTool::c_nSelectMode, which
    // tells what the current gesture is doing and is read below.
    m_overlay->SetSelectMode(1);
    notes().clear();
    EXPECT_TRUE(down(200, 150));
    // Mode 0 means that no gesture was started: neither a rubber band (1), a move (2) nor a handle
    // drag (3). The move that follows therefore has no effect.
    EXPECT_EQ(CkGraphTool::c_nSelectMode, 0);
    EXPECT_TRUE(move(250, 200));
    EXPECT_TRUE(up(250, 200));
    EXPECT_TRUE(m_overlay->IsSelected(a));
    EXPECT_EQ(a->GetPosition(), CPoint(20, 20));
    EXPECT_TRUE(notes().empty());
}

// Two movable objects and a fixed one selected, dragged by one of them:
// 206 for both movable ones at every move, 204 for both at the release.
TEST_F(ToolTest, DragMovesTheMovableSelectedObjects)
{
    CkGraphObjRect* a = add<CkGraphObjRect>(CPoint(20, 20), CSize(30, 30));
    CkGraphObjEllipse* b = add<CkGraphObjEllipse>(CPoint(100, 20), CSize(30, 30));
    CkGraphObjRect* fixed = add<CkGraphObjRect>(CPoint(20, 100), CSize(30, 30));
    // Takes the movable style away; the object can still be selected but has to stay behind in the
    // drag.
    fixed->ModifyStyle(GOS_MOVABLE, 0);
    m_overlay->Select(a, TRUE);
    m_overlay->Select(b, TRUE);
    m_overlay->Select(fixed, TRUE);
    notes().clear();
    // The press hits an object that is already selected, so the selection of three is kept and not
    // replaced by this one.
    EXPECT_TRUE(down(30, 30));
    EXPECT_EQ(CkGraphTool::c_nSelectMode, 2);
    EXPECT_TRUE(move(40, 35));
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_MOVING, OVN_MOVING}));
    // The objects are told in the order in which they were selected.
    EXPECT_EQ(notes()[0].obj, a);
    EXPECT_EQ(notes()[1].obj, b);
    EXPECT_TRUE(move(50, 40));
    EXPECT_TRUE(up(50, 40));
    EXPECT_EQ(codesFor(a), std::vector<UINT>({OVN_MOVING, OVN_MOVING, OVN_MOVED}));
    EXPECT_EQ(codesFor(b), std::vector<UINT>({OVN_MOVING, OVN_MOVING, OVN_MOVED}));
    EXPECT_TRUE(codesFor(fixed).empty());
    // Both moved by the whole way of the mouse, (50, 40) - (30, 30) = (20, 10): a from (20, 20) to
    // (40, 30), b from (100, 20) to (120, 30).
    EXPECT_EQ(a->GetPosition(), CPoint(40, 30));
    EXPECT_EQ(b->GetPosition(), CPoint(120, 30));
    EXPECT_EQ(fixed->GetPosition(), CPoint(20, 100));
    EXPECT_EQ(a->GetSize(), CSize(30, 30));
    EXPECT_EQ(GetCapture(), nullptr);
}

// Dragged out of the view: the point is held at the client rectangle's
// edge, so objects stop where the mouse left the window.
TEST_F(ToolTest, DragIsClampedToTheViewsClientRectangle)
{
    CkGraphObjRect* a = add<CkGraphObjRect>(CPoint(60, 60), CSize(30, 30));
    m_overlay->Select(a, FALSE);
    EXPECT_TRUE(down(70, 70));
    EXPECT_TRUE(move(-500, -300));
    // The press is 10 pixels inside the object's corner and that distance is kept. With the mouse
    // held at client x = 0, the object's left edge is at 60 + 0 - 70 = -10.
    EXPECT_EQ(a->GetPosition(), CPoint(60 + m_client.left - 70, 60 + m_client.top - 70));
    EXPECT_TRUE(move(5000, 4000));
    // The right and bottom of a client rectangle lie just outside it, so the last point the mouse
    // can be held at is one less in each direction.
    EXPECT_EQ(a->GetPosition(), CPoint(60 + m_client.right - 1 - 70, 60 + m_client.bottom - 1 - 70));
    EXPECT_TRUE(up(5000, 4000));
}

TEST_F(ToolTest, DragsAreInImageCoordinatesAtTheViewsZoom)
{
    // The zoom used by the fixture and the one stored in the overlay are set to the same value, so
    // that conversion and overlay agree on it.
    viewZoom() = 200;
    m_overlay->SetZoom(200, TRUE);
    CkGraphObjRect* a = add<CkGraphObjRect>(CPoint(20, 20), CSize(30, 30));
    m_overlay->Select(a, FALSE);
    // Client (70, 70) is image (35, 35), inside a; 20 client pixels are 10 image pixels.
    EXPECT_TRUE(down(70, 70));
    EXPECT_TRUE(move(90, 110));
    EXPECT_TRUE(up(90, 110));
    // The mouse went 20 and 40 client pixels, which is 10 and 20 in the image: (20, 20) becomes
    // (30, 40).
    EXPECT_EQ(a->GetPosition(), CPoint(30, 40));
}

// The handle of the only selected object: dragged when it is resizable,
// else the press moves the object.
TEST_F(ToolTest, PressOnAHandleResizesOnlyResizableObjects)
{
    struct Row {
        const char* what;
        bool resizable;
        CPoint position;
        CSize size;
        std::vector<UINT> codes;
    };
    // The same gesture, from (88, 78) to (98, 88), has two meanings. As a resize the corner jumps
    // to the mouse, so the size is 98 - 50 = 48 by 88 - 50 = 38 and the two pixels between press
    // and corner are not kept. As a move the object shifts by the distance of 10 in each
    // direction.
    const Row rows[] = {
        {"resizable", true, CPoint(50, 50), CSize(48, 38), {OVN_HANDLEMOVING, OVN_HANDLEMOVED}},
        {"not resizable", false, CPoint(60, 60), CSize(40, 30), {OVN_MOVING, OVN_MOVED}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CkGraphObjRect* a = add<CkGraphObjRect>(CPoint(50, 50), CSize(40, 30));
        if (!row.resizable)
            a->ModifyStyle(GOS_RESIZABLE, 0);
        m_overlay->Select(a, FALSE);
        notes().clear();
        // Inside handle 5 (the 7 x 7 square round the second corner) and
        // inside the object.
        EXPECT_TRUE(down(88, 78));
        // The mode is already settled at the press: 3 drags the handle, 2 moves the object.
        EXPECT_EQ(CkGraphTool::c_nSelectMode, row.resizable ? 3 : 2);
        EXPECT_TRUE(move(98, 88));
        if (row.resizable) {
            EXPECT_EQ(GetCursor(), a->GetHandleCursor(5));
        }
        EXPECT_TRUE(up(98, 88));
        EXPECT_EQ(a->GetPosition(), row.position);
        EXPECT_EQ(a->GetSize(), row.size);
        EXPECT_EQ(codes(), row.codes);
        m_overlay->RemoveObj(nullptr);
    }
}

// A band drawn from empty space selects what it meets (toggling what was
// selected when Ctrl keeps the selection), and what it drew on the window
// is gone when the button comes up.
TEST_F(ToolTest, RubberBandTogglesTheObjectsItMeetsAndLeavesNoTrace)
{
    struct Row {
        const char* what;
        UINT keys;
        bool aBefore, a, b, c;
    };
    // The band runs from (40, 40) to (130, 100) and meets a and b but not c. Without Ctrl the
    // press first clears the selection, so a is toggled from off to on. With Ctrl a is still
    // selected when the band reaches it and is toggled off.
    const Row rows[] = {
        {"plain band", 0, true, true, true, false},
        {"band with Ctrl toggles", MK_CONTROL, true, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CkGraphObjRect* a = add<CkGraphObjRect>(CPoint(50, 50), CSize(20, 20));
        CkGraphObjEllipse* b = add<CkGraphObjEllipse>(CPoint(90, 60), CSize(20, 20));
        CkGraphObjRect* c = add<CkGraphObjRect>(CPoint(200, 150), CSize(20, 20));
        if (row.aBefore)
            m_overlay->Select(a, FALSE);
        // Outstanding painting is done now, so it cannot show up later as a difference between the
        // images.
        UpdateWindow(m_view);
        std::vector<uint32_t> before, during, after;
        int w = 0, h = 0;
        ASSERT_TRUE(harness::windowImageBGRA(m_view, before, w, h));
        EXPECT_TRUE(down(40, 40, row.keys));
        EXPECT_EQ(CkGraphTool::c_nSelectMode, 1);
        // Unlike the moves of an object drag, those that draw the band answer FALSE.
        EXPECT_FALSE(move(80, 70));
        EXPECT_FALSE(move(130, 100));
        ASSERT_TRUE(harness::windowImageBGRA(m_view, during, w, h));
        EXPECT_NE(during, before); // the band shows
        // Nothing moved while the band was drawn.
        EXPECT_EQ(a->GetPosition(), CPoint(50, 50));
        EXPECT_EQ(b->GetPosition(), CPoint(90, 60));
        EXPECT_TRUE(up(130, 100, row.keys));
        ASSERT_TRUE(harness::windowImageBGRA(m_view, after, w, h));
        // The whole window image has to be as before, so the band is fully taken back, including
        // what its first position at (80, 70) drew.
        EXPECT_EQ(after, before);
        EXPECT_EQ(m_overlay->IsSelected(a) != FALSE, row.a);
        EXPECT_EQ(m_overlay->IsSelected(b) != FALSE, row.b);
        EXPECT_EQ(m_overlay->IsSelected(c) != FALSE, row.c);
        EXPECT_EQ(GetCapture(), nullptr);
        m_overlay->RemoveObj(nullptr);
    }
}

TEST_F(ToolTest, CursorShowsWhatAPressWouldDo)
{
    CkGraphObjRect* a = add<CkGraphObjRect>(CPoint(50, 50), CSize(40, 30));
    CkGraphObjRect* b = add<CkGraphObjRect>(CPoint(150, 50), CSize(40, 30));
    m_overlay->Select(a, FALSE);
    // With no button held a move only sets the cursor and answers FALSE, so nothing is selected or
    // dragged by hovering.
    EXPECT_FALSE(move(70, 60, 0));
    EXPECT_EQ(GetCursor(), libraryCursor(2002)); // the hand over a selected object
    EXPECT_FALSE(move(160, 60, 0));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW)); // not selected
    // This point is the second corner of a, where handle 5 and the object meet; the handle has to
    // win, as it does for a press.
    EXPECT_FALSE(move(90, 80, 0));
    EXPECT_EQ(GetCursor(), a->GetHandleCursor(5)); // its handle
    EXPECT_FALSE(move(300, 200, 0));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
    (void)b;
}

// A release that no press of the view began (the button went down in
// another window) repeats none of the last drag's final moves.
TEST_F(ToolTest, StrayReleaseAfterADragSendsNothing)
{
    CkGraphObjRect* a = add<CkGraphObjRect>(CPoint(50, 50), CSize(40, 30));
    m_overlay->Select(a, FALSE);
    EXPECT_TRUE(down(60, 60));
    EXPECT_TRUE(move(70, 70));
    EXPECT_TRUE(up(70, 70));
    notes().clear();
    // A move with the button up must not carry the finished drag on: the rectangle stays at (60,
    // 60), where the 10 pixel drag left it.
    EXPECT_FALSE(move(75, 75, 0));
    // The release is answered with TRUE although it ends nothing; what counts is that no second
    // OVN_MOVED follows.
    EXPECT_TRUE(up(75, 75));
    EXPECT_TRUE(notes().empty());
    EXPECT_EQ(a->GetPosition(), CPoint(60, 60));
}

// ---- The polygon tool ---------------------------------------------------------------------

TEST_F(ToolTest, PolygonToolClicksAndADoubleClickMakeAPolyline)
{
    struct Row {
        const char* what;
        bool movesBetween; // the button-up moves of a real mouse between the clicks
    };
    for (const Row row : {Row {"clicks only", false}, Row {"with moves between", true}}) {
        SCOPED_TRACE(row.what);
        m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjPoly), 0);
        notes().clear();
        const CPoint pts[] = {CPoint(20, 20), CPoint(80, 20), CPoint(80, 70)};
        for (const CPoint& p : pts) {
            if (row.movesBetween) {
                // Moves with the button up go on being taken while the polygon is open, but they
                // must not add points of their own. The first one stops beside the next point on
                // purpose, so a stray vertex would show in the list.
                EXPECT_TRUE(move(p.x - 7, p.y + 3, 0));
                EXPECT_TRUE(move(p.x, p.y, 0));
            }
            EXPECT_TRUE(down(p.x, p.y));
            EXPECT_EQ(GetCapture(), m_view);
            EXPECT_TRUE(up(p.x, p.y));
            // The capture has to last over the release, since a polygon is made by several clicks
            // and the moves between them belong to it.
            EXPECT_EQ(GetCapture(), m_view); // held between the clicks
        }
        // The third click was already made at (80, 70), so the double click comes as its
        // repetition. It ends the polygon and must not add the point a second time.
        EXPECT_TRUE(dbl(80, 70));
        EXPECT_TRUE(up(80, 70));
        EXPECT_EQ(GetCapture(), nullptr);
        auto* poly = dynamic_cast<CkGraphObjPoly*>(only());
        ASSERT_NE(poly, nullptr);
        EXPECT_TRUE(poly->IsCreationDone());
        // The double click leaves the polygon open: the last point is not joined to the first.
        EXPECT_FALSE(poly->GetConnect());
        std::vector<CPoint> got;
        poly->GetPointArray(got);
        // Three clicks, three points, in the order of clicking; the rows with and without moves
        // have to agree.
        EXPECT_EQ(got, std::vector<CPoint>(std::begin(pts), std::end(pts)));
        EXPECT_EQ(countCode(OVN_CREATED), 1);
        EXPECT_EQ(countCode(OVN_REMOVED), 0);
        EXPECT_EQ(CkGraphTool::c_nTool, 2); // stays for the next polygon
        m_overlay->RemoveObj(nullptr);
    }
}

TEST_F(ToolTest, PolygonToolDrawsFreeHandWhileTheButtonIsHeld)
{
    m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjPoly), 0);
    EXPECT_TRUE(down(20, 20));
    // With the button held, each move to a new place adds a point, where a move with the button up
    // adds none.
    EXPECT_TRUE(move(30, 25));
    EXPECT_EQ(GetCursor(), libraryCursor(2001)); // the pencil
    EXPECT_TRUE(move(40, 40));
    EXPECT_TRUE(move(40, 60));
    // Neither the release nor the double click at the last point may repeat it, so the press and
    // three moves give four points.
    EXPECT_TRUE(up(40, 60));
    EXPECT_TRUE(dbl(40, 60));
    EXPECT_TRUE(up(40, 60));
    auto* poly = dynamic_cast<CkGraphObjPoly*>(only());
    ASSERT_NE(poly, nullptr);
    std::vector<CPoint> got;
    poly->GetPointArray(got);
    EXPECT_EQ(got, std::vector<CPoint>({CPoint(20, 20), CPoint(30, 25), CPoint(40, 40), CPoint(40, 60)}));
    EXPECT_TRUE(poly->IsCreationDone());
}

TEST_F(ToolTest, PolygonOfOnePointIsRemovedAndTheToolReturnsToSelect)
{
    m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjPoly), 0);
    notes().clear();
    EXPECT_TRUE(down(50, 50));
    // Taken while the polygon is still selected from the press; after its removal the pointer is
    // used only to pick out its notifications.
    CkGraphObj* made = m_overlay->GetObjectA(GO_SELECTED, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(up(50, 50));
    // The double click finds a single point, too few for a line, so finishing turns into removing.
    EXPECT_TRUE(dbl(50, 50));
    EXPECT_TRUE(up(50, 50));
    EXPECT_EQ(m_overlay->GetObjCount(GO_ALL), 0);
    // The polygon tool sends no OVN_MOVED at the press, unlike the box tool, and there is no
    // OVN_CREATED for an object that was never finished.
    EXPECT_EQ(codesFor(made), std::vector<UINT>({OVN_SELECTED, OVN_REMOVED}));
    EXPECT_EQ(codes().back(), static_cast<UINT>(OVN_TOOLCHANGED));
    EXPECT_EQ(countCode(OVN_CREATED), 0);
    EXPECT_EQ(CkGraphTool::c_nTool, 1);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ToolTest, EscapeCancelsAPolygonInCreation)
{
    m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjPoly), 0);
    EXPECT_TRUE(down(20, 20));
    EXPECT_TRUE(up(20, 20));
    EXPECT_TRUE(down(60, 20));
    EXPECT_TRUE(up(60, 20));
    // What the two clicks sent is dropped, so the list below is that of Escape alone.
    notes().clear();
    EXPECT_TRUE(m_overlay->OnEscButton());
    EXPECT_EQ(m_overlay->GetObjCount(GO_ALL), 0);
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_REMOVED, OVN_TOOLCHANGED}));
    EXPECT_EQ(CkGraphTool::c_nTool, 1);
    // No button is down at this point, so no release would come to free the capture; Escape has to
    // do it.
    EXPECT_EQ(GetCapture(), nullptr);
    // Chosen again, the tool starts a new polygon.
    m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjPoly), 0);
    // The cancelled points (20, 20) and (60, 20) must not turn up again: the new polygon starts at
    // (10, 10) and has two vertices.
    for (const CPoint p : {CPoint(10, 10), CPoint(50, 10)}) {
        EXPECT_TRUE(down(p.x, p.y));
        EXPECT_TRUE(up(p.x, p.y));
    }
    EXPECT_TRUE(dbl(50, 10));
    EXPECT_TRUE(up(50, 10));
    auto* poly = dynamic_cast<CkGraphObjPoly*>(only());
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->GetPosition(), CPoint(10, 10));
    EXPECT_EQ(poly->GetVertexCount(), 2);
}

// The polygon under construction removed by someone else, or its overlay
// destroyed: the tool forgets it instead of adding to a deleted object.
TEST_F(ToolTest, PolygonRemovedDuringCreationIsForgotten)
{
    m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjPoly), 0);
    EXPECT_TRUE(down(20, 20));
    EXPECT_TRUE(up(20, 20));
    // The tool object is kept so that its pointer to the unfinished polygon can be watched
    // directly while the overlay changes around it.
    auto* tool = dynamic_cast<CkGraphToolPoly*>(m_overlay->FindCurrentTool());
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->GetPoly(), nullptr);
    // A tool DLL switches tools and removes it.
    m_overlay->SetToolSelection();
    m_overlay->RemoveObj(m_overlay->GetObjectA(GO_ALL, 0));
    // The tool is no longer the current one, yet it has to hear of the removal, because it would
    // otherwise go on with this pointer when chosen again.
    EXPECT_EQ(tool->GetPoly(), nullptr);
    m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjPoly), 0);
    // A whole polygon made with the same tool shows that it starts afresh, at (30, 30) and not at
    // the removed (20, 20).
    EXPECT_TRUE(down(30, 30));
    EXPECT_TRUE(up(30, 30));
    EXPECT_TRUE(down(70, 30));
    EXPECT_TRUE(up(70, 30));
    EXPECT_TRUE(dbl(70, 30));
    EXPECT_TRUE(up(70, 30));
    ASSERT_NE(only(), nullptr);
    EXPECT_EQ(only()->GetPosition(), CPoint(30, 30));

    // Started in a second overlay that is then destroyed.
    CkGraphOverlay* second = new CkGraphOverlay("OVR=1", nullptr);
    second->OnInitialUpdate(m_view, &convertAtZoom);
    // The first overlay gives up the input before the second takes it, since both are attached to
    // the same view and one overlay receives input at a time.
    m_overlay->OnActivateView(FALSE);
    second->OnActivateView(TRUE);
    second->SetTool(RUNTIME_CLASS(CkGraphObjPoly), 0);
    EXPECT_TRUE(second->OnLButtonDown(MK_LBUTTON, CPoint(20, 20)));
    EXPECT_TRUE(second->OnLButtonUp(0, CPoint(20, 20)));
    // The tool found through the first overlay now holds a polygon of the second: tools are shared
    // by the overlays.
    EXPECT_NE(tool->GetPoly(), nullptr);
    // Destroyed in the middle of the creation. The tool's pointer and the mouse capture both have
    // to be given up with the overlay.
    delete second;
    EXPECT_EQ(tool->GetPoly(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    m_overlay->OnActivateView(TRUE);
    m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjPoly), 0);
    EXPECT_TRUE(down(40, 40));
    EXPECT_TRUE(up(40, 40));
    EXPECT_TRUE(dbl(40, 40));
    EXPECT_TRUE(up(40, 40));
    // The one object is the finished polygon from (30, 30). The one begun at (40, 40) had a single
    // point and was removed by its double click.
    EXPECT_EQ(m_overlay->GetObjCount(GO_ALL), 1);
}

// ---- Real window messages -----------------------------------------------------------------

// A view window as a tool DLL makes it: its procedure forwards the mouse
// messages to the overlay and records the notifications.
CkGraphOverlay* g_forwardTo = nullptr;

// Mouse messages go to the overlay while g_forwardTo is set and are then finished with 0.
// Everything else ends in the fixture's viewProc, as do all messages while the pointer is null,
// which is the case during the creation and destruction of the window.
LRESULT CALLBACK forwardingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The halves are read as signed shorts because a captured mouse can be left of or above the
    // client area: 0xFFFB has to become -5, not 65531. The point is meaningful only for mouse
    // messages; WM_SETCURSOR packs other values into lParam.
    const CPoint pt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    const UINT keys = static_cast<UINT>(wParam);
    if (g_forwardTo != nullptr) {
        switch (msg) {
        case WM_LBUTTONDOWN:
            g_forwardTo->OnLButtonDown(keys, pt);
            return 0;
        case WM_LBUTTONUP:
            g_forwardTo->OnLButtonUp(keys, pt);
            return 0;
        case WM_MOUSEMOVE:
            g_forwardTo->OnMouseMove(keys, pt);
            return 0;
        case WM_LBUTTONDBLCLK:
            g_forwardTo->OnLButtonDblClk(keys, pt);
            return 0;
        case WM_SETCURSOR:
            // Here wParam holds the window under the cursor, and lParam the hit-test code in its
            // low and the mouse message in its high half. TRUE tells Windows that the cursor is
            // set; on FALSE the message goes on to viewProc.
            if (g_forwardTo->OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam)))
                return TRUE;
            break;
        default:
            break;
        }
    }
    return viewProc(hwnd, msg, wParam, lParam);
}

// A fixture with a window of its own, since these tests need a window procedure that forwards
// messages. It does without the helpers of ToolTest, so gestures are made through the harness.
class ToolMessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc {};
        // Windows sends WM_LBUTTONDBLCLK only to classes with this style; without it a polygon
        // could not be finished here.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = forwardingProc;
        wc.lpszClassName = "ToolTestView";
        // This runs for every test, and from the second on the class is already registered and the
        // call fails. The result is left unread because the existing class serves as well; the
        // check of the window below shows whether it can be used.
        RegisterClass(&wc);
        m_view = CreateWindowEx(
            0, "ToolTestView", "View", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_view, nullptr);
        viewZoom() = 100;
        m_overlay = new CkGraphOverlay("OVR=7", nullptr);
        m_overlay->OnInitialUpdate(m_view, &convertAtZoom);
        // Set only after OnInitialUpdate, so no message reaches an overlay that does not know its
        // view yet.
        g_forwardTo = m_overlay;
        m_overlay->OnActivateView(TRUE);
        m_overlay->SetToolSelection();
        // Handles what the creation and activation left in the queue; the notifications from it
        // are then cleared together with those of the setup.
        harness::pumpPending();
        notes().clear();
    }
    void TearDown() override
    {
        harness::keyUp(VK_CONTROL);
        harness::keyUp(VK_SHIFT);
        harness::pumpPending();
        // The forwarding ends before the overlay is deleted, because the window still receives
        // messages until DestroyWindow has finished and would pass them to a deleted object.
        g_forwardTo = nullptr;
        delete m_overlay;
        DestroyWindow(m_view);
    }

    HWND m_view = nullptr;
    CkGraphOverlay* m_overlay = nullptr;
};

TEST_F(ToolMessageTest, MouseMessagesCreateABoxAndMoveIt)
{
    // The moves with MK_LBUTTON are the drag; the first one, without it, only brings the mouse to
    // the starting point.
    m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjEllipse), 0);
    harness::mouseMove(m_view, 20, 20);
    harness::mouseDown(m_view, 20, 20);
    harness::mouseMove(m_view, 50, 40, MK_LBUTTON);
    harness::mouseMove(m_view, 80, 60, MK_LBUTTON);
    harness::mouseUp(m_view, 80, 60);
    // Pumping comes before the checks, so that messages still waiting in the queue have reached
    // the overlay.
    harness::pumpPending();
    ASSERT_EQ(m_overlay->GetObjCount(GO_ALL), 1);
    auto* e = dynamic_cast<CkGraphObjEllipse*>(m_overlay->GetObjectA(GO_ALL, 0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetPosition(), CPoint(20, 20));
    // From (20, 20) to (80, 60) makes 60 by 40, the same result as calling the handlers directly
    // would give.
    EXPECT_EQ(e->GetSize(), CSize(60, 40));
    EXPECT_TRUE(e->IsCreationDone());
    EXPECT_EQ(GetCapture(), nullptr);

    // The select tool drags it by its middle.
    m_overlay->SetToolSelection();
    // (50, 40) is the centre of the ellipse. Going to (60, 45) shifts it by (10, 5), so the
    // position becomes (30, 25) and the size stays.
    harness::mouseDown(m_view, 50, 40);
    harness::mouseMove(m_view, 60, 45, MK_LBUTTON);
    harness::mouseUp(m_view, 60, 45);
    harness::pumpPending();
    EXPECT_EQ(e->GetPosition(), CPoint(30, 25));
    EXPECT_EQ(e->GetSize(), CSize(60, 40));
}

TEST_F(ToolMessageTest, ShiftHeldMakesTheBoxSquare)
{
    m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjRect), 0);
    harness::keyDown(VK_SHIFT);
    // The key has to count as held before the press arrives, which is why the queue is emptied in
    // between.
    harness::pumpPending();
    harness::mouseDown(m_view, 10, 10);
    harness::mouseMove(m_view, 90, 40, MK_LBUTTON);
    harness::mouseUp(m_view, 90, 40);
    harness::pumpPending();
    auto* r = dynamic_cast<CkGraphObjRect*>(m_overlay->GetObjectA(GO_ALL, 0));
    ASSERT_NE(r, nullptr);
    // The drag spans 80 by 30 and is cut to the shorter side.
    EXPECT_EQ(r->GetSize(), CSize(30, 30));
}

TEST_F(ToolMessageTest, CtrlClickMessagesToggleTheSelection)
{
    // The objects are built by hand, as this fixture has no add helper: create, hand to the
    // overlay, place the first corner, then pull handle 5 to the second. The position comes first
    // because the handle is given as a point and not as a size.
    auto* a = static_cast<CkGraphObjRect*>(m_overlay->CreateObj(RUNTIME_CLASS(CkGraphObjRect), 0, FALSE));
    m_overlay->AddObj(a);
    a->MoveObjTo(CPoint(10, 10), FALSE, FALSE);
    a->MoveHandleTo(5, CPoint(40, 40), FALSE, FALSE);
    auto* b = static_cast<CkGraphObjRect*>(m_overlay->CreateObj(RUNTIME_CLASS(CkGraphObjRect), 0, FALSE));
    m_overlay->AddObj(b);
    b->MoveObjTo(CPoint(100, 10), FALSE, FALSE);
    b->MoveHandleTo(5, CPoint(130, 40), FALSE, FALSE);
    harness::click(m_view, 20, 20);
    harness::pumpPending();
    EXPECT_TRUE(m_overlay->IsSelected(a));
    // Ctrl stays down for both clicks that follow; TearDown lets it go.
    harness::keyDown(VK_CONTROL);
    harness::pumpPending();
    harness::click(m_view, 110, 20);
    harness::pumpPending();
    EXPECT_TRUE(m_overlay->IsSelected(a));
    EXPECT_TRUE(m_overlay->IsSelected(b));
    // The second click on a takes it out again and leaves b alone, so Ctrl toggles through real
    // messages too.
    harness::click(m_view, 20, 20);
    harness::pumpPending();
    EXPECT_FALSE(m_overlay->IsSelected(a));
    EXPECT_TRUE(m_overlay->IsSelected(b));
}

TEST_F(ToolMessageTest, ClicksAndADoubleClickMakeAPolygon)
{
    m_overlay->SetTool(RUNTIME_CLASS(CkGraphObjPoly), 0);
    harness::click(m_view, 20, 20);
    harness::mouseMove(m_view, 100, 20);
    harness::click(m_view, 100, 20);
    harness::mouseMove(m_view, 100, 90);
    // There is no separate click at (100, 90): the first press of the double click adds the third
    // point and the second one ends the polygon, without adding it again.
    harness::doubleClick(m_view, 100, 90);
    harness::pumpPending();
    auto* poly = dynamic_cast<CkGraphObjPoly*>(m_overlay->GetObjectA(GO_ALL, 0));
    ASSERT_NE(poly, nullptr);
    std::vector<CPoint> got;
    poly->GetPointArray(got);
    EXPECT_EQ(got, std::vector<CPoint>({CPoint(20, 20), CPoint(100, 20), CPoint(100, 90)}));
    EXPECT_TRUE(poly->IsCreationDone());
    EXPECT_EQ(GetCapture(), nullptr);
}

} // namespace
