// Undo states of image windows: the four slots, the Undo submenu, undo and
// redo of core states, frame states and tool states.
#include "aoiundo_fixture.h"

#include "model/toolevent.h"
#include "ui/undo_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises the undo slots kept in an image window's record, and the submenu that mirrors them.
// Slot 0 holds the newest state, a new state pushes the others down, and menu command 2001 + n
// acts on slot n. Core states toggle between undo and redo, frame states are used up by one undo,
// and tool states are handed back to the tool that registered them. Tests change pixels or frames
// around a save, run the command or the macro call, then compare image, slots, menu and recorded
// macro text. The limits come from the program settings, which SetUp assigns anew for each test.
class Undo : public ImageWindowFixture {
protected:
    void SetUp() override
    {
        ImageWindowFixture::SetUp();
        programSettings().prfUndoBuffers = 4;
        programSettings().prfFrameUndoBuffers = 1;
        // A main menu whose second menu starts with the Undo submenu.
        HMENU bar = CreateMenu();
        // A filler that puts the Edit menu at position 1, where undoMenu() looks for it.
        AppendMenu(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&File");
        HMENU edit = CreatePopupMenu();
        AppendMenu(edit, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&Undo");
        AppendMenu(edit, MF_STRING, 57634, "&Copy");
        AppendMenu(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(edit), "&Edit");
        // The bar is attached before the menu is built, since the Undo submenu is reached through
        // the frame's menu.
        SetMenu(frame, bar);
        BuildUndoMenu(record);
    }

    HMENU undoMenu() { return GetSubMenu(GetSubMenu(GetMenu(frame), 1), 0); }
    std::vector<std::pair<UINT, std::string>> entries()
    {
        std::vector<std::pair<UINT, std::string>> out;
        HMENU menu = undoMenu();
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            char text[128] = {};
            GetMenuString(menu, i, text, sizeof text, MF_BYPOSITION);
            out.emplace_back(GetMenuItemID(menu, i), text);
        }
        return out;
    }
    // The text pointer is null for a slot without a text, and a std::string must not be built from
    // null.
    std::string slotText(int slot) { return record->undoSlots[slot].menuText ? record->undoSlots[slot].menuText : ""; }
};

TEST_F(Undo, ANewStateOnFourUsedSlotsFreesTheOldest)
{
    const RECT area {0, 0, 9, 9};
    // The names carry what menu texts usually have: an ampersand, a shortcut after a tab, trailing
    // dots. The slots are expected to hold the bare names, so "Two\tCtrl+2" becomes "Two".
    for (const char* name : {"&One", "Two\tCtrl+2", "Three...", "Four"})
        ASSERT_EQ(SaveUndoState(record, area, 1, name), 0);
    EXPECT_EQ(slotText(0), "Four");
    EXPECT_EQ(slotText(1), "Three");
    EXPECT_EQ(slotText(3), "One");
    // The handle is noted now because the fifth save moves "Two" into slot 3 and the number of
    // "One" would be lost.
    const LONG oldest = record->undoSlots[3].handle;
    ASSERT_EQ(SaveUndoState(record, area, 0, "Five"), 0);
    EXPECT_EQ(slotText(0), "Five");
    EXPECT_EQ(slotText(1), "Four");
    EXPECT_EQ(slotText(3), "Two");
    EXPECT_EQ(record->undoSlots[0].kind, 0);
    EXPECT_LT(CorImgUndoState(oldest), 0); // released by the core
    const auto menu = entries();
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[0], (std::pair<UINT, std::string> {2001, "Five"}));
    EXPECT_EQ(menu[3], (std::pair<UINT, std::string> {2004, "Two"}));
}

TEST_F(Undo, UndoAndRedoOfACoreStateRecordAndRenameTheEntry)
{
    const RECT area {2, 2, 11, 11};
    // The order matters: 50 is the content the state saves, 200 the later change. Undo must bring
    // back 50 and redo 200.
    fill(area, 50);
    ASSERT_EQ(SaveUndoState(record, area, 1, "&Invert"), 0);
    fill(area, 200);
    SetRecordingFlag(1);
    ResetStatementBuffer();

    // The command toggles: 2001 - 2001 gives slot 0, undone the first time and redone the second.
    // The recorded line carries that slot number, not the command id.
    EXPECT_EQ(UndoCommand(2001, record), 1);
    EXPECT_EQ(pixel(5, 5), 50);
    EXPECT_EQ(RecordedText(), "\tret = VtWsUndo(0)\n");
    EXPECT_EQ(record->undoSlots[0].undone, 1);
    EXPECT_EQ(slotText(0), "(Redo) Invert");
    EXPECT_EQ(entries().at(0).second, "(Redo) Invert");
    EXPECT_EQ(IsUndoSlotValid(view, 0), 0);

    ResetStatementBuffer();
    EXPECT_EQ(UndoCommand(2001, record), 1);
    EXPECT_EQ(pixel(5, 5), 200);
    EXPECT_EQ(RecordedText(), "\tret = VtWsRedo(0)\n");
    EXPECT_EQ(slotText(0), "Invert");
    EXPECT_EQ(IsUndoSlotValid(view, 0), 1);

    // Nothing to do for an empty slot or another command.
    EXPECT_EQ(UndoCommand(2002, record), 0);
    // 2000 lies just below the first slot's command, so it must not be taken for slot -1.
    EXPECT_EQ(UndoCommand(2000, record), 0);
}

TEST_F(Undo, MacroUndoChecksTheExpectedState)
{
    const RECT area {0, 0, 3, 3};
    ASSERT_EQ(SaveUndoState(record, area, 1, "Paint"), 0);
    // The last argument is 0 for undo and 1 for redo. Unlike the menu command, the macro call does
    // not toggle: asking for the state the slot is already in gives -7. An empty slot (1) and an
    // index past the last slot (4) give -7 too, while a window that is no image window gives -6.
    EXPECT_EQ(UndoSlotByMacro(view, 0, 1), -7); // not undone yet
    EXPECT_EQ(UndoSlotByMacro(view, 0, 0), 0);
    EXPECT_EQ(UndoSlotByMacro(view, 0, 0), -7);
    EXPECT_EQ(UndoSlotByMacro(view, 0, 1), 0);
    EXPECT_EQ(UndoSlotByMacro(view, 1, 0), -7);
    EXPECT_EQ(UndoSlotByMacro(view, 4, 0), -7);
    EXPECT_EQ(UndoSlotByMacro(frame, 0, 0), -6);
}

TEST_F(Undo, UndoOffAndBadKindsLeaveTheImageAlone)
{
    const RECT area {0, 0, 3, 3};
    // The kind is tested while undo is still on, so -3 here means a bad kind, and -1 below means
    // undo is off.
    EXPECT_EQ(SaveUndoState(record, area, 2, "x"), -3);
    programSettings().prfUndoBuffers = 0;
    EXPECT_EQ(SaveUndoState(record, area, 1, "x"), -1);
    EXPECT_EQ(record->undoSlots[0].kind, -1);
    EXPECT_EQ(GetUndoSlotState(record, 0), -3);
    EXPECT_EQ(GetUndoSlotState(record, 4), -3);
}

TEST_F(Undo, ASecondFrameStateReplacesTheFirstAndKeepsTheOthers)
{
    ASSERT_EQ(FrameUndoStateCount(), 0);
    ASSERT_EQ(SaveUndoState(record, RECT {0, 0, 3, 3}, 1, "Core"), 0);
    ASSERT_EQ(SaveFrameUndo(record, 2, -1, 0, 1, nullptr, "Frames A"), 0);
    EXPECT_EQ(FrameUndoStateCount(), 1);
    EXPECT_GE(GetUndoSlotState(record, 0), 0); // the copy image
    // With a limit of one frame state, "Frames A" is dropped although slots are free. "Core" does
    // not count towards that limit and stays in slot 1, so slot 2 remains empty.
    ASSERT_EQ(SaveFrameUndo(record, 2, -1, 0, 1, nullptr, "Frames B"), 0);
    EXPECT_EQ(FrameUndoStateCount(), 1);
    EXPECT_EQ(slotText(0), "Frames B");
    EXPECT_EQ(slotText(1), "Core");
    EXPECT_EQ(record->undoSlots[2].kind, -1);
    EXPECT_EQ(entries().size(), 2u);

    programSettings().prfFrameUndoBuffers = 0;
    EXPECT_EQ(GetUndoSlotState(record, 0), -1);
    // SaveFrameUndo takes over the copy image it is given, even when it refuses the state. The
    // caller must not use or free the handle afterwards.
    const CORIMG copy = CorImgCreate(4, 4, IMC_GRAY, 0);
    EXPECT_EQ(SaveFrameUndo(record, 2, copy, 0, 1, nullptr, "Off"), -1);
    EXPECT_LT(CorImgControl(copy, COR_CTL_FRAME_COUNT, 0, 0, nullptr), 0); // freed
    FreeAllUndo(record);
    EXPECT_EQ(FrameUndoStateCount(), 0);
}

TEST_F(Undo, UndoingAFrameCopyPutsThePixelsBack)
{
    // The whole image is set to 10 before the save, so 10 at (6, 6) after the undo can come from
    // nowhere but the saved copy.
    fill(RECT {0, 0, kWidth - 1, kHeight - 1}, 10);
    const RECT area {4, 4, 9, 9};
    ASSERT_EQ(SaveFrameUndo(record, 2, -1, 0, 1, &area, "Smooth"), 0);
    fill(area, 99);
    SetRecordingFlag(1);
    ResetStatementBuffer();
    EXPECT_EQ(UndoCommand(2001, record), 1);
    EXPECT_EQ(pixel(6, 6), 10);
    EXPECT_EQ(RecordedText(), "\tret = VtWsUndo(0)\n");
    // A frame state offers no redo: its slot is empty after the undo, whereas a core state stays
    // there marked as undone.
    EXPECT_EQ(record->undoSlots[0].kind, -1);
    EXPECT_EQ(FrameUndoStateCount(), 0);
}

TEST_F(Undo, InsertedFramesAreRemovedAgain)
{
    ASSERT_EQ(CorImgInsertFrames(record->image, -1, 2, 0), 0);
    // The image has one frame, so the insertion makes three, numbered 0 to 2, and the last becomes
    // current. Undoing removes frames 1 and 2, so the current frame has to move back to 0 as well.
    CorImgControl(record->image, COR_CTL_SET_CURRENT_FRAME, 2, 0, nullptr);
    ASSERT_EQ(SaveFrameUndo(record, 4, -1, 1, 2, nullptr, "Insert"), 0);
    EXPECT_EQ(UndoCommand(2001, record), 1);
    LONG frames = 0, current = -1;
    CorImgControl(record->image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    CorImgControl(record->image, COR_CTL_CURRENT_FRAME, 0, 0, &current);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(current, 0);
}

// The callback has no parameter for test data, so its answer and the calls it saw are kept at file
// scope. A test has to set both before use, or it meets values from an earlier one.
int g_toolAnswer = 1;
std::vector<WPARAM> g_toolCalls;
int WINAPI toolClient(HWND, int, int, UINT event, WPARAM wParam, LPARAM)
{
    // Other events get the same answer but are not noted, so the list compared later holds undo
    // calls alone.
    if (event == TE_UNDO_CALLBACK)
        g_toolCalls.push_back(wParam);
    return g_toolAnswer;
}

TEST_F(Undo, ToolStatesAreUndoneByTheToolAndRemovedByIt)
{
    programSettings().prfUndoBuffers = 1;
    g_toolCalls.clear();
    const int slot = RegisterToolClient(view, CLIENT_TYPE_ALL, toolClient);
    ASSERT_GE(slot, 0);
    // The second argument is 1 to add a state and 0 to remove it. The 77 is the tool's own number
    // for the state, and a removal must repeat it: 78 gives -1 and leaves the slot as it was.
    ASSERT_EQ(SetToolUndo(record, 1, slot, 77, "Tool step"), 0);
    EXPECT_EQ(record->undoSlots[0].kind, 5);
    g_toolAnswer = 1;
    EXPECT_EQ(UndoCommand(2001, record), 1);
    EXPECT_EQ(record->undoSlots[0].undone, 1);
    EXPECT_EQ(SetToolUndo(record, 0, slot, 78, nullptr), -1);
    EXPECT_EQ(SetToolUndo(record, 0, slot, 77, nullptr), 0);
    EXPECT_EQ(record->undoSlots[0].kind, -1);
    // Undo, then discard on removal.
    EXPECT_EQ(g_toolCalls, (std::vector<WPARAM> {1, 2}));
    UnregisterToolClient(nullptr, slot);
}

TEST_F(Undo, LoweringTheBufferCountStoresIt)
{
    SetUndoBufferCount(2);
    EXPECT_EQ(programSettings().prfUndoBuffers, 2);
    for (const char* name : {"a", "b", "c"})
        ASSERT_EQ(SaveUndoState(record, RECT {0, 0, 1, 1}, 1, name), 0);
    // Three saves on two slots leave "c" and "b". "a" is freed rather than pushed into slot 2,
    // which stays empty.
    EXPECT_EQ(slotText(1), "b");
    EXPECT_EQ(record->undoSlots[2].kind, -1);
}

} // namespace
