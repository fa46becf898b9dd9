// The overlay: notifications, selection, drawing order, keys, destruction.
#include "ovr_fixture.h"

using namespace ovrtest;

namespace {

// The name decides the ID: a second overlay named like the fixture's shares its ID, while a new
// name gets the size the dictionary has after adding it. That check holds only while
// "OverlayTestOther" is the last name registered; any name added after it would make the size
// larger than its ID.
TEST_F(OverlayTest, ToolbarIdsFollowFirstUse)
{
    CkGraphOverlay same("OVR=1", nullptr);
    EXPECT_EQ(same.GetToolbarID(), m_overlay->GetToolbarID());
    CkGraphOverlay other("OverlayTestOther", nullptr);
    EXPECT_EQ(other.GetToolbarID(), static_cast<int>(CkGraphOverlay::c_ToolbarDict.size()));
    CString name;
    EXPECT_FALSE(CkGraphOverlay::FindToolbar(name, 9999));
    EXPECT_TRUE(name.empty());
    EXPECT_TRUE(m_overlay->IsOvrKindOf(1));
    // Names are compared with regard to case.
    EXPECT_FALSE(m_overlay->IsOvrKindOf("ovr=1"));
}

TEST_F(OverlayTest, SelectDeselectsTheOthersThenSelects)
{
    CkGraphObjRect* a = add<CkGraphObjRect>(CPoint(0, 0), CSize(5, 5));
    CkGraphObjRect* b = add<CkGraphObjRect>(CPoint(10, 0), CSize(5, 5));
    CkGraphObjRect* c = add<CkGraphObjRect>(CPoint(20, 0), CSize(5, 5));
    // TRUE adds to the selection, FALSE replaces it. After these two calls a and b are both
    // selected, so selecting c alone has to deselect two objects first.
    m_overlay->Select(a, TRUE);
    m_overlay->Select(b, TRUE);
    notes().clear();
    m_overlay->Select(c, FALSE);
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_DESELECTED, OVN_DESELECTED, OVN_SELECTED}));
    EXPECT_EQ(notes()[0].obj, b); // the last selected goes first
    EXPECT_EQ(notes()[2].obj, c);
    // With null the question is whether anything is selected at all.
    EXPECT_TRUE(m_overlay->IsSelected(nullptr));
    // Labels are never selected.
    c->ModifyStyle(0, GOS_LABEL_TOPLEFT);
    notes().clear();
    // The label object comes into being with the label style set just above, so it can be fetched
    // here.
    m_overlay->Select(c->GetLabelObj(), TRUE);
    EXPECT_TRUE(notes().empty());
}

TEST_F(OverlayTest, RubberBandTogglesWhatItTouches)
{
    CkGraphObjRect* a = add<CkGraphObjRect>(CPoint(10, 10), CSize(10, 10));
    CkGraphObjRect* b = add<CkGraphObjRect>(CPoint(30, 10), CSize(10, 10));
    m_overlay->Select(a, FALSE);
    notes().clear();
    // The rectangle covers both boxes, yet only b ends up selected: each touched object has its
    // state flipped, so a, selected before, drops out. The codes come in list order, a first.
    m_overlay->SelectWithinRect(CRect(0, 0, 50, 50));
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_DESELECTED, OVN_SELECTED}));
    EXPECT_FALSE(m_overlay->IsSelected(a));
    EXPECT_TRUE(m_overlay->IsSelected(b));
}

TEST_F(OverlayTest, GetObjectFindsTheTopmostWithinFiveUnits)
{
    CkGraphObjRect* a = add<CkGraphObjRect>(CPoint(10, 10), CSize(20, 20));
    CkGraphObjRect* b = add<CkGraphObjRect>(CPoint(15, 15), CSize(20, 20));
    // The point lies in both boxes, and the one added later is on top. At (10, 10) the five units
    // reach just to 15, where b begins, and b is not hit.
    EXPECT_EQ(m_overlay->GetObjectA(CPoint(20, 20)), b);
    EXPECT_EQ(m_overlay->GetObjectA(CPoint(10, 10)), a);
    // The box reaches right and down only: an object ending left of the point is missed.
    CkGraphObjRect* c = add<CkGraphObjRect>(CPoint(100, 100), CSize(10, 10));
    // From 96 the box reaches past 100, the left and top edge of c, so c is found from outside. At
    // x = 111 the box starts beyond c's right edge at 110.
    EXPECT_EQ(m_overlay->GetObjectA(CPoint(96, 96)), c);
    EXPECT_EQ(m_overlay->GetObjectA(CPoint(111, 105)), nullptr);
    EXPECT_EQ(m_overlay->GetObjCount(GO_ALL), 3);
    EXPECT_EQ(m_overlay->GetObjCount(GO_NOORDINARY), 0);
    // The index counts from 0 among the objects of the given class, so 1 is the second rectangle.
    // A class with no object in the list gives null.
    EXPECT_EQ(m_overlay->GetObjectA(GO_ALL, 1, RUNTIME_CLASS(CkGraphObjRect), -1), b);
    EXPECT_EQ(m_overlay->GetObjectA(GO_ALL, 0, RUNTIME_CLASS(CkGraphObjLine), -1), nullptr);
}

TEST_F(OverlayTest, DrawingOrderMovesSkipSystemObjects)
{
    CkGraphObjRect* a = add<CkGraphObjRect>(CPoint(0, 0), CSize(5, 5));
    CkGraphObj* def = m_overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjLine), 0);
    CkGraphObjRect* b = add<CkGraphObjRect>(CPoint(0, 0), CSize(5, 5));
    // A reference, not a copy, so each comparison below sees the list as the last move left it.
    const auto& list = m_overlay->GetObjList();
    ASSERT_EQ(list, std::vector<CkGraphObj*>({a, def, b}));
    // The move commands act on the selected object, b here.
    m_overlay->Select(b, FALSE);
    {
        // Starting from a cleared flag, the IsModified check after MoveBackward tells about the
        // move alone.
        std::vector<uint8_t> scratch; // storing clears the modified flag
        appfw::Archive out(scratch);
        m_overlay->Serialize(out);
    }
    EXPECT_TRUE(m_overlay->MoveBackward_OnUpdate());
    EXPECT_FALSE(m_overlay->MoveForward_OnUpdate());
    notes().clear();
    // b steps over the next drawn object below it, not over one list place: swapping it with the
    // default object alone would change nothing on screen. It therefore passes both def and a in
    // one move, without a notification and without marking the overlay modified.
    m_overlay->MoveBackward();
    EXPECT_EQ(list, std::vector<CkGraphObj*>({b, a, def}));
    EXPECT_TRUE(notes().empty());
    EXPECT_FALSE(m_overlay->IsModified());
    m_overlay->MoveBackward(); // already first
    EXPECT_EQ(list, std::vector<CkGraphObj*>({b, a, def}));
    // Going forward, b lands right behind a and stays before def, as no drawn object follows.
    m_overlay->MoveForward();
    EXPECT_EQ(list, std::vector<CkGraphObj*>({a, b, def}));
    m_overlay->MoveToBack();
    EXPECT_EQ(list.front(), b);
    m_overlay->MoveToFront();
    EXPECT_EQ(list.back(), b);
}

// The ends of the drawing order are those of the drawn objects: a default
// object before or after them does not make the backmost or the topmost
// object movable further.
TEST_F(OverlayTest, AnObjectAtAnEndOfTheDrawnObjectsCannotMovePastIt)
{
    // The two default objects are of different classes, so each request adds one of its own,
    // before and after the drawn pair.
    CkGraphObj* before = m_overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjLine), 0);
    CkGraphObjRect* a = add<CkGraphObjRect>(CPoint(0, 0), CSize(5, 5));
    CkGraphObjRect* b = add<CkGraphObjRect>(CPoint(10, 0), CSize(5, 5));
    CkGraphObj* after = m_overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjRect), 0);
    ASSERT_EQ(m_overlay->GetObjList(), std::vector<CkGraphObj*>({before, a, b, after}));
    struct Case {
        CkGraphObj* selected;
        bool backward, forward;
    };
    // Selecting with FALSE replaces the selection of the previous round, so one object is selected
    // at a time. The bottom object a may only go forward and the top object b only backward,
    // though each has a default object beyond it.
    for (const Case& c : {Case {a, false, true}, Case {b, true, false}}) {
        m_overlay->Select(c.selected, FALSE);
        EXPECT_EQ(m_overlay->MoveBackward_OnUpdate() != FALSE, c.backward) << c.selected->GetID();
        EXPECT_EQ(m_overlay->MoveToBack_OnUpdate() != FALSE, c.backward) << c.selected->GetID();
        EXPECT_EQ(m_overlay->MoveForward_OnUpdate() != FALSE, c.forward) << c.selected->GetID();
        EXPECT_EQ(m_overlay->MoveToFront_OnUpdate() != FALSE, c.forward) << c.selected->GetID();
    }
}

class OverlayToolTest : public OverlayTest {
protected:
    // The base set-up must run first, as it creates the overlay. Activating the view and choosing
    // the selection tool gives the keys a current tool; without one they return FALSE.
    // Notifications from these steps are dropped.
    void SetUp() override
    {
        OverlayTest::SetUp();
        m_overlay->OnActivateView(TRUE);
        m_overlay->SetToolSelection();
        notes().clear();
    }
};

TEST_F(OverlayToolTest, DelKeyRemovesDeletableAndTellsAboutTheRest)
{
    CkGraphObjRect* a = add<CkGraphObjRect>(CPoint(0, 0), CSize(5, 5));
    CkGraphObjRect* b = add<CkGraphObjRect>(CPoint(10, 0), CSize(5, 5));
    b->ModifyStyle(GOS_DELETABLE, 0);
    m_overlay->Select(a, TRUE);
    m_overlay->Select(b, TRUE);
    notes().clear();
    // The key is announced for each selected object before its style is looked at: a gives
    // OVN_DELKEY and then OVN_REMOVED, b only OVN_DELKEY, since it lost the deletable bit. b also
    // stays selected.
    EXPECT_TRUE(m_overlay->OnDelButton());
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_DELKEY, OVN_REMOVED, OVN_DELKEY}));
    EXPECT_EQ(notes()[2].obj, b);
    EXPECT_EQ(m_overlay->GetObjCount(GO_ALL), 1);
    EXPECT_TRUE(m_overlay->IsSelected(b));
}

TEST_F(OverlayToolTest, EscRemovesAnObjectInCreation)
{
    // The helper does not call CreationDone, so the object still counts as in creation. Esc then
    // takes it out with OVN_REMOVED alone, and tool 1 is the current one afterwards.
    CkGraphObjRect* a = add<CkGraphObjRect>(CPoint(0, 0), CSize(5, 5));
    m_overlay->Select(a, FALSE);
    notes().clear();
    EXPECT_TRUE(m_overlay->OnEscButton());
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_REMOVED}));
    EXPECT_EQ(m_overlay->GetObjCount(GO_ALL), 0);
    EXPECT_EQ(CkGraphTool::c_nTool, 1);
}

TEST_F(OverlayTest, KeysDoNothingWithoutACurrentTool)
{
    add<CkGraphObjRect>(CPoint(0, 0), CSize(5, 5));
    // The plain fixture chooses no tool, so both keys report that they did nothing although an
    // object exists.
    EXPECT_FALSE(m_overlay->OnDelButton());
    EXPECT_FALSE(m_overlay->OnEscButton());
}

TEST_F(OverlayTest, NotificationRules)
{
    CkGraphObjRect* a = add<CkGraphObjRect>(CPoint(0, 0), CSize(5, 5));
    a->SetUserData(77);
    m_overlay->SetUserData(5);
    // The notification carries the object's own user data, 77, and not the overlay's 5. The
    // toolbar ID travels in the header's idFrom field, hence the cast to UINT_PTR.
    m_overlay->NotifyOwner(a, OVN_MOVED, 3);
    ASSERT_EQ(notes().size(), 1u);
    EXPECT_EQ(notes()[0].userData, 77u);
    EXPECT_EQ(notes()[0].value, 3);
    EXPECT_EQ(notes()[0].toolbarId, static_cast<UINT_PTR>(m_overlay->GetToolbarID()));
    CkGraphObj* def = m_overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjRect), 0);
    notes().clear();
    // A new overlay starts unmodified, so a set flag could only come from the call below. It is
    // attached to the same view, so a notification it sent would be recorded; without that the
    // empty list would prove nothing.
    CkGraphOverlay fresh("OVR=1", nullptr);
    fresh.OnInitialUpdate(m_view, &convertAtZoom);
    fresh.NotifyOwner(def, OVN_REMOVED, 0); // a system object: nothing at all
    EXPECT_TRUE(notes().empty());
    EXPECT_FALSE(fresh.IsModified());
}

TEST_F(OverlayTest, EditPropertiesWithoutOneSelectionShowsTheMessage)
{
    // The harness keeps the record of message boxes between calls, so it is emptied before
    // counting.
    vtsys::harness::clearShownMessageBoxes();
    m_overlay->EditProperties();
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_FALSE(vtsys::harness::shownMessageBoxes()[0].text.empty());
    EXPECT_FALSE(m_overlay->EditProperties_OnUpdate());
}

// A plain TEST, because the fixture keeps an overlay of its own alive until TearDown and the
// instance count could not reach 0 here.
TEST(OverlayLifetime, DestructionSendsDestroyedThenRemovedForEachObject)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = viewProc;
    wc.lpszClassName = "OverlayLifetimeView";
    RegisterClass(&wc);
    HWND view = CreateWindowEx(
        0, "OverlayLifetimeView", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    auto* overlay = new CkGraphOverlay(2, nullptr);
    overlay->OnInitialUpdate(view, &convertAtZoom);
    for (int i = 0; i < 3; ++i)
        overlay->AddObj(overlay->CreateObj(RUNTIME_CLASS(CkGraphObjRect), 0, TRUE));
    overlay->GetObjectA(GO_ALL, 0)->ModifyStyle(0, GOS_LABEL_TOPLEFT);
    // The label gets the notify bit so that its removal is reported too: three rectangles and one
    // label give the four OVN_REMOVED after the single OVN_DESTROYED.
    overlay->GetObjectA(GO_ALL, 0)->GetLabelObj()->ModifyStyle(0, GOS_NOTIFY);
    notes().clear();
    // The window must outlive the overlay, as it receives the notifications sent during
    // destruction.
    delete overlay;
    EXPECT_EQ(codes(), std::vector<UINT>({OVN_DESTROYED, OVN_REMOVED, OVN_REMOVED, OVN_REMOVED, OVN_REMOVED}));
    EXPECT_EQ(CkGraphOverlay::c_nInstance, 0);
    EXPECT_TRUE(CkGraphOverlay::c_arOvrTools.empty());
    DestroyWindow(view);
}

} // namespace

// Objects labelled and relabelled while the overlay updates end with the
// labels, sizes and places they get when made one by one; the view is
// invalidated once, whole, when the outermost update ends.
TEST_F(OverlayTest, AnUpdateSizesLabelsOnceAndInvalidatesTheViewOnce)
{
    // What is compared between the two runs for each label: its text and its normalized rectangle.
    struct Made {
        CString text;
        CRect label;
    };
    const DWORD styles[]
        = {GOS_LABEL_TOPLEFT, GOS_LABEL_TOPRIGHT, GOS_LABEL_BOTTOMLEFT, GOS_LABEL_BOTTOMRIGHT, GOS_LABEL_CENTER};
    // Builds the same ten labelled boxes in an overlay of its own, inside a nested update or
    // without one, and returns the labels in creation order. Both runs must take identical steps,
    // or the comparison at the end would mean nothing.
    const auto make = [&](bool updating) {
        CkGraphOverlay overlay("OVR=1", nullptr);
        overlay.OnInitialUpdate(m_view, &convertAtZoom);
        // Clears any paint still pending on the shared view, so that the check after the inner
        // EndUpdate sees only what this overlay invalidates.
        ValidateRect(m_view, nullptr);
        if (updating) {
            overlay.BeginUpdate();
            overlay.BeginUpdate();
        }
        std::vector<CkGraphObj*> objects;
        for (int i = 0; i < 10; ++i) {
            auto* box = static_cast<CkGraphObjRect*>(overlay.CreateObj(RUNTIME_CLASS(CkGraphObjRect), 0, FALSE));
            overlay.AddObj(box);
            box->MoveObjTo(CPoint(20 * i, 10 + i), FALSE, FALSE);
            box->MoveHandleTo(box->GetDefaultDragHandle(), CPoint(20 * i + 12, 30 + i), FALSE, FALSE);
            // i % 5 picks the label place and i % 3 the text: 0, 3, 6 and 9 keep the text they
            // got, 1, 4 and 7 become "L1" and so on, 2, 5 and 8 get the wide text. Ten boxes use
            // each place twice.
            box->ModifyStyle(0, styles[i % 5]);
            if (i % 3 != 0) {
                // Given a text of its own, as a tool names what it measures.
                box->GetLabelObj()->SetText(
                    i % 3 == 1 ? "L" + std::to_string(i) : "Wide label " + std::to_string(i), TRUE);
                box->GetLabelObj()->RectAutoSize(nullptr, TRUE);
                box->RepositionLabel();
            }
            if (i == 4)
                box->MoveObjTo(CPoint(150, 60), FALSE, FALSE); // moved with its label after it was named
            // The text changes after the box was sized, so a size put off to the end of the update
            // must not be worked out from this later text.
            if (i == 7)
                box->GetLabelObj()->SetText("A text the box was not sized to", TRUE);
            if (i == 8) {
                // A larger font the box was not sized to, then placed.
                LOGFONT font {};
                box->GetLabelObj()->GetLogfont(font);
                font.lfHeight *= 2;
                box->GetLabelObj()->SetLogfont(font);
                box->RepositionLabel();
            }
            objects.push_back(box);
        }
        RECT pending {};
        if (updating) {
            // Two BeginUpdate calls need two EndUpdate calls; only the second brings the nesting
            // to zero and invalidates the view.
            overlay.EndUpdate();
            EXPECT_FALSE(GetUpdateRect(m_view, &pending, FALSE)) << "the inner end leaves the view alone";
            overlay.EndUpdate();
            RECT client {};
            GetClientRect(m_view, &client);
            EXPECT_TRUE(GetUpdateRect(m_view, &pending, FALSE));
            EXPECT_TRUE(EqualRect(&pending, &client)) << "the whole view is painted again";
            EXPECT_FALSE(overlay.IsUpdating());
        }
        std::vector<Made> made;
        for (CkGraphObj* obj : objects) {
            CkGraphObjText* label = obj->GetLabelObj();
            // ASSERT needs a function returning void and cannot stand in this lambda. A missing
            // label is skipped instead, which also shows up as a size difference if just one run
            // lacks it.
            EXPECT_NE(label, nullptr);
            if (label) {
                CRect r = label->GetBoundRect();
                // A rectangle with swapped corners would give a negative width and fail the width
                // checks below.
                r.NormalizeRect();
                made.push_back({label->GetText(), r});
            }
        }
        return made;
    };
    const std::vector<Made> oneByOne = make(false);
    const std::vector<Made> updated = make(true);
    ASSERT_EQ(oneByOne.size(), updated.size());
    for (size_t i = 0; i < oneByOne.size(); ++i) {
        EXPECT_EQ(updated[i].text, oneByOne[i].text) << i;
        EXPECT_EQ(updated[i].label, oneByOne[i].label) << i << " " << oneByOne[i].text;
        EXPECT_GT(oneByOne[i].label.Width(), 0) << i;
    }
    // Guards the comparison itself: if sizing did nothing in either run, all labels could still
    // agree. "Wide label 2" has to come out wider than "L1".
    EXPECT_GT(oneByOne[2].label.Width(), oneByOne[1].label.Width()) << "labels are sized to their texts";
}
