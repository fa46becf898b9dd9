// The lens manager in the program, driven as a user drives it: a name that
// states a magnification saves that magnification, the immersion preset
// follows the refractive index exactly, a save that fails says so and keeps
// the edits, a read-only lens is not written, the manager opens on the lens
// of the active frame, and select leaves the caller's buffer alone unless
// the user chooses.
#include "lens_program.h"

#include "vtmcall32.h"
#include "vtutil/settings.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

namespace lenstest {
namespace {

// The tests share one pattern: lens files are written, steps get an action for each dialog
// caption, and openManager runs the modal manager while those actions press its controls. Checks
// of what a step saw follow after openManager. An ASSERT inside a step leaves just that step, not
// the test.
class LensTool : public LensInProgram { };

// The file says 60 and the name says 100x. Opening shows the value of the file; saving replaces it
// with the one in the name, both in the edit field and on disk.
TEST_F(LensTool, SavingANameThatStatesAMagnificationWritesThatMagnification)
{
    if (!pythonPresent())
        GTEST_SKIP() << "no python3";
    lenses.lens("Plan 100x Oil", "60.000000", "1.300000", "1.515000");
    double shown = 0, afterSave = 0;
    // Starts as true so that the check below fails if the step did not run.
    bool savedEnabled = true;
    steps[kManager] = [&](HWND dialog) {
        shown = value(dialog, kMagnificationEdit);
        // Save needs a change to act on; the aperture is edited, so the new magnification can only
        // come from the save itself.
        ASSERT_NO_FATAL_FAILURE(tooltest::typeInto(dialog, kApertureEdit, "1.4"));
        press(dialog, kSaveButton);
        afterSave = value(dialog, kMagnificationEdit);
        savedEnabled = enabled(dialog, kSaveButton);
        // After a save nothing is left to ask about, so Cancel closes without a question. The
        // empty messages() below depends on that.
        press(dialog, IDCANCEL);
    };
    EXPECT_EQ(openManager(), 0);
    EXPECT_EQ(shown, 60.0);
    EXPECT_EQ(afterSave, 100.0);
    EXPECT_FALSE(savedEnabled);
    EXPECT_EQ(iniLens(lenses.file("Plan 100x Oil")), "100.000000 1.400000 1.515000");
    EXPECT_EQ(messages(), "");
}

// With no lens to load, the manager falls back on the values in the settings, and on 10, 1 and 1
// for those that are absent or no number.
TEST_F(LensTool, AnEmptyFolderShowsTheValuesOfTheSettingsWithTheControlsOff)
{
    const struct {
        const char* magnification; // null: not set
        const char* aperture;
        const char* index;
        // Magnification, aperture and index, compared exactly.
        double shown[3];
        const char* immersion;
    } cases[] = {
        {nullptr, nullptr, nullptr, {10, 1, 1}, "Air"},
        {"25", "0.5", "1.515", {25, 0.5, 1.515}, "Oil"},
        {"many", "0.5", "", {10, 0.5, 1}, "Air"},
    };
    // The order matters: the first case relies on none of the three settings being written yet,
    // and a null leaves a setting as it is instead of clearing it. In the last case "many" falls
    // back to 10 and the empty index to 1, while 0.5 is taken, so each value falls back by itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.magnification ? c.magnification : "none");
        {
            SettingHandle* settings = OpenSetting(frame, 1, KEY_ALL_ACCESS);
            ASSERT_NE(settings, nullptr);
            const char* keys[3] = {"Magnification", "NumericAperture", "RefractiveIndex"};
            const char* values[3] = {c.magnification, c.aperture, c.index};
            for (int i = 0; i < 3; ++i)
                if (values[i])
                    SetSettingString("LensManagement", keys[i], values[i], settings);
            // The settings are closed before the manager opens and reads them.
            CloseSetting(settings);
        }
        SetLensPath(frame, lenses.path().c_str());
        double shown[3] = {};
        std::string immersion;
        // Stays true if the step does not run, which fails the check; the step clears it before it
        // looks at the controls.
        bool anyEnabled = true;
        steps[kManager] = [&](HWND dialog) {
            shown[0] = value(dialog, kMagnificationEdit);
            shown[1] = value(dialog, kApertureEdit);
            shown[2] = value(dialog, kIndexEdit);
            immersion = chosen(dialog, kImmersionList);
            anyEnabled = false;
            // 1017 is the button that opens the Save Lens As dialog. The button for a new lens is
            // not listed, as it is not among the controls expected to be off.
            const int controls[] = {kLensList, kMagnificationEdit, kApertureEdit, kIndexEdit, kImmersionList,
                kDeleteButton, kSaveButton, 1017, kApplyButton};
            for (const int id : controls)
                anyEnabled = anyEnabled || enabled(dialog, id);
            press(dialog, IDCANCEL);
        };
        EXPECT_EQ(openManager(), 0);
        EXPECT_EQ(shown[0], c.shown[0]);
        EXPECT_EQ(shown[1], c.shown[1]);
        EXPECT_EQ(shown[2], c.shown[2]);
        EXPECT_EQ(immersion, c.immersion);
        EXPECT_FALSE(anyEnabled);
    }
}

// A preset is chosen by its exact index. 1.3330001 and 1.332999 are both next to Water's 1.333 and
// still count as a user setting, while 1.333000 and 1.47 show that the number is compared and not
// its spelling.
TEST_F(LensTool, TheImmersionPresetFollowsTheRefractiveIndexExactly)
{
    const struct {
        const char* index;
        const char* preset;
    } cases[] = {
        {"1.333000", "Water"},
        {"1.3330001", "User setting"},
        {"1.332999", "User setting"},
        {"1.000000", "Air"},
        {"1.47", "Glycerin"},
        {"1.515000", "Oil"},
        {"2.5", "User setting"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Each round overwrites the same file, so the folder holds one lens and the manager opens
        // on it.
        lenses.lens("Only 40x", "40.000000", "0.750000", c.index);
        std::string preset;
        steps[kManager] = [&](HWND dialog) {
            preset = chosen(dialog, kImmersionList);
            press(dialog, IDCANCEL);
        };
        EXPECT_EQ(openManager(), 0);
        EXPECT_EQ(preset, c.preset);
    }
}

// The preset list and the index field drive each other: a preset fills in its index, and a typed
// index that fits no preset moves the list to the user setting.
TEST_F(LensTool, ChoosingAPresetWritesItsIndexAndEditingTheIndexChoosesTheUserSetting)
{
    if (!pythonPresent())
        GTEST_SKIP() << "no python3";
    lenses.lens("Only 40x", "40.000000", "0.750000", "1.000000");
    double afterWater = 0;
    std::string afterTyping;
    steps[kManager] = [&](HWND dialog) {
        choose(dialog, kImmersionList, "Water");
        afterWater = value(dialog, kIndexEdit);
        // Choosing a preset has to count as an edit, or Save would stay off and 1.333 could not be
        // written.
        ASSERT_TRUE(enabled(dialog, kSaveButton));
        press(dialog, kSaveButton);
        // This edit comes after the save, so it is pending when Cancel is pressed; the file must
        // keep the saved 1.333 and not take 1.52.
        ASSERT_NO_FATAL_FAILURE(tooltest::typeInto(dialog, kIndexEdit, "1.52"));
        afterTyping = chosen(dialog, kImmersionList);
        press(dialog, IDCANCEL); // asks to save: No drops the typed index
    };
    // Set before the manager opens, because the question comes up inside openManager.
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
    EXPECT_EQ(openManager(), 0);
    EXPECT_EQ(afterWater, 1.333);
    EXPECT_EQ(afterTyping, "User setting");
    EXPECT_EQ(iniLens(lenses.file("Only 40x")), "40.000000 0.750000 1.333000");
}

// The folder is renamed while the manager is open, which makes the write fail for real. The edit
// must survive the failed save and also a failed save on closing.
TEST_F(LensTool, AFailedSaveSaysSoAndKeepsTheEdits)
{
    lenses.lens("Plan 20x", "20.000000", "0.400000", "1.000000");
    // path() ends in a slash; it is cut off so that the new name is a sibling of the folder and
    // not an entry inside it.
    const std::string moved = lenses.path().substr(0, lenses.path().size() - 1) + "-moved";
    // A folder left by an earlier run would make the rename fail, as a directory cannot be renamed
    // onto one that is not empty.
    std::filesystem::remove_all(moved);
    double apertureAfter = 0;
    bool saveAfter = false, openAfterYes = false;
    int boxesAfterSave = 0;
    steps[kManager] = [&](HWND dialog) {
        ASSERT_NO_FATAL_FAILURE(tooltest::typeInto(dialog, kApertureEdit, "0.8"));
        // The folder goes away under the manager: the write cannot be made.
        std::filesystem::rename(lenses.path(), moved);
        press(dialog, kSaveButton);
        // Counted right after the save, before closing adds further boxes, so the expected 1 is
        // the failure message alone.
        boxesAfterSave = static_cast<int>(vtsys::harness::shownMessageBoxes().size());
        apertureAfter = value(dialog, kApertureEdit);
        saveAfter = enabled(dialog, kSaveButton);
        // Closing asks to save; Yes fails again and the manager stays.
        vtsys::harness::setMessageBoxResponder(
            [](const vtsys::harness::ShownMessageBox& box) { return (box.type & 0xF) == MB_YESNO ? IDYES : IDOK; });
        press(dialog, IDCANCEL);
        // Yes led to another failed save, so the dialog must still exist and be visible; the edits
        // would be lost if it closed.
        openAfterYes = IsWindow(dialog) && IsWindowVisible(dialog);
        // The low four bits of type tell which buttons a box has, the higher ones its icon and
        // default button; the mask lets the Yes/No question be told from the plain message. No now
        // gives up the edits, and the next Cancel can close.
        vtsys::harness::setMessageBoxResponder(
            [](const vtsys::harness::ShownMessageBox& box) { return (box.type & 0xF) == MB_YESNO ? IDNO : IDOK; });
        press(dialog, IDCANCEL);
    };
    EXPECT_EQ(openManager(), 0);
    // The folder goes back to its place first; ReadLens below looks for Plan 20x there.
    std::filesystem::rename(moved, lenses.path());
    EXPECT_EQ(boxesAfterSave, 1);
    EXPECT_NE(messages().find("The lens Plan 20x could not be saved"), std::string::npos) << messages();
    EXPECT_EQ(apertureAfter, 0.8);
    EXPECT_TRUE(saveAfter);
    EXPECT_TRUE(openAfterYes);
    // The file the folder held is as it was.
    double m = 0, a = 0, r = 0;
    // ReadLens answers 1 for a lens it could read. The aperture is still 0.4, neither the 0.8
    // typed nor a half-written file.
    EXPECT_EQ(ReadLens(frame, "Plan 20x", &m, &a, &r), 1);
    EXPECT_EQ(a, 0.4);
}

// Leaving a changed lens asks whether to save it. The test answers Yes while the save must fail,
// then No once the folder is back, and choosing B may succeed only the second time.
TEST_F(LensTool, ChoosingAnotherLensAfterAFailedSaveKeepsTheLensShown)
{
    lenses.lens("A 10x", "10.000000", "0.300000", "1.000000");
    lenses.lens("B 20x", "20.000000", "0.400000", "1.000000");
    const std::string moved = lenses.path().substr(0, lenses.path().size() - 1) + "-away";
    std::filesystem::remove_all(moved);
    std::string shownAfterYes, shownAfterNo;
    double apertureAfterYes = 0, apertureAfterNo = 0;
    steps[kManager] = [&](HWND dialog) {
        ASSERT_NO_FATAL_FAILURE(tooltest::typeInto(dialog, kApertureEdit, "0.35"));
        std::filesystem::rename(lenses.path(), moved);
        // Yes to the question starts the save, and OK acknowledges the message that it failed.
        vtsys::harness::setMessageBoxResponder(
            [](const vtsys::harness::ShownMessageBox& box) { return (box.type & 0xF) == MB_YESNO ? IDYES : IDOK; });
        // choose() has already moved the list to B before it notifies the manager, so the manager
        // has to set the selection back to A for the list to agree with the values shown.
        choose(dialog, kLensList, "B 20x");
        shownAfterYes = chosen(dialog, kLensList);
        apertureAfterYes = value(dialog, kApertureEdit);
        // B can be loaded only from a folder that is there, so it returns before the second
        // choice.
        std::filesystem::rename(moved, lenses.path());
        // No drops the 0.35 typed for A; the aperture field must then show B's own 0.4.
        vtsys::harness::setMessageBoxResponder(
            [](const vtsys::harness::ShownMessageBox& box) { return (box.type & 0xF) == MB_YESNO ? IDNO : IDOK; });
        choose(dialog, kLensList, "B 20x");
        shownAfterNo = chosen(dialog, kLensList);
        apertureAfterNo = value(dialog, kApertureEdit);
        // B was just loaded and not edited, so closing has nothing to save.
        press(dialog, IDCANCEL);
    };
    EXPECT_EQ(openManager(), 0);
    EXPECT_EQ(shownAfterYes, "A 10x");
    EXPECT_EQ(apertureAfterYes, 0.35);
    EXPECT_EQ(shownAfterNo, "B 20x");
    EXPECT_EQ(apertureAfterNo, 0.4);
    double m = 0, a = 0, r = 0;
    // Neither the failed save nor the dropped edit may have reached A's file, which still holds
    // 0.3.
    EXPECT_EQ(ReadLens(frame, "A 10x", &m, &a, &r), 1);
    EXPECT_EQ(a, 0.3);
}

// A read-only lens can be edited in the fields but not saved: the manager says so, leaves the file
// alone and keeps Save on because the edit is still pending.
TEST_F(LensTool, AReadOnlyLensIsNotWritten)
{
    lenses.lens("Locked 5x", "5.000000", "0.150000", "1.000000");
    ASSERT_EQ(chmod(lenses.file("Locked 5x").c_str(), 0444), 0);
    bool saveAfter = false;
    steps[kManager] = [&](HWND dialog) {
        ASSERT_NO_FATAL_FAILURE(tooltest::typeInto(dialog, kApertureEdit, "0.2"));
        press(dialog, kSaveButton);
        saveAfter = enabled(dialog, kSaveButton);
        // The unsaved aperture makes Cancel ask; No closes without another try at writing.
        vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
        press(dialog, IDCANCEL);
    };
    EXPECT_EQ(openManager(), 0);
    EXPECT_NE(messages().find("The lens Locked 5x is read-only; it was not saved."), std::string::npos) << messages();
    EXPECT_TRUE(saveAfter);
    double m = 0, a = 0, r = 0;
    EXPECT_EQ(ReadLens(frame, "Locked 5x", &m, &a, &r), 1);
    EXPECT_EQ(a, 0.15);
}

// The lens is found by comparing all three values with those of the frame. B agrees with the frame
// in aperture and index, and A in the aperture alone, so a search that ignored the magnification
// would stop at B, before C.
TEST_F(LensTool, TheManagerOpensOnTheLensOfTheActiveFrame)
{
    lenses.lens("A 10x", "10.000000", "0.300000", "1.000000");
    lenses.lens("B 10x", "10.000000", "0.300000", "1.515000");
    lenses.lens("C 20x", "20.000000", "0.300000", "1.515000");
    const CORIMG image = openImage(2);
    // Frame 0 carries C's values: only its magnification differs from B's.
    const double onFrame[3] = {20.0, 0.3, 1.515};
    // The frame tags of magnification, aperture and index, in the order of onFrame; the loop pairs
    // the two arrays by position.
    const LONG tags[3] = {-862, -877, -876};
    // Frame 0 is stamped because a newly opened image has it active; frame 1 gets no lens values.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(CorImgSetFrameData(image, &onFrame[i], sizeof(double), tags[i], 0), 0);
    std::string shown;
    bool applyEnabled = false;
    steps[kManager] = [&](HWND dialog) {
        shown = chosen(dialog, kLensList);
        // Apply is on because an image is open; in the test of the empty folder, without image or
        // lens, it is off.
        applyEnabled = enabled(dialog, kApplyButton);
        press(dialog, IDCANCEL);
    };
    EXPECT_EQ(openManager(), 0);
    EXPECT_EQ(shown, "C 20x");
    EXPECT_TRUE(applyEnabled);
}

// What the Apply dialog offers depends on the number of frames and on the frame range of the
// image. The test compares the list, the frames that got the magnification and the macro statement
// recorded.
TEST_F(LensTool, TheApplyDialogOffersTheFramesOfTheImageAndStampsTheChoice)
{
    lenses.lens("Plan 10x", "10.000000", "0.250000", "1.000000");
    const struct {
        const char* name;
        int frames;
        // First frame, number of frames, and 1 when the range is switched on: {1, 2, 1} stands for
        // frames 1 and 2, which is why "12" is stamped. {1, 2, 0} leaves out frame 0 but is
        // switched off, and that makes the manager ask first.
        COR_FRAME_RANGE range;
        const char* entries; // the list as offered; "asked" when the question came and was answered No
        bool listEnabled;
        const char* choice;
        const char* stamped; // the frames that got the lens
        // The statement to be recorded; empty when nothing was applied, and then no VtLensApply
        // may be recorded at all.
        const char* recorded;
    } cases[] = {
        {"one frame", 1, {0, 1, 0}, "All frames|", false, "All frames", "0",
            "VtLensApply(\"Plan 10x\", APPLYTO_IMAGE)"},
        {"three frames", 3, {0, 3, 0}, "All frames|Active frame only|", true, "Active frame only", "0",
            "VtLensApply(\"Plan 10x\", APPLYTO_FRAME)"},
        {"a range switched on", 3, {1, 2, 1}, "Selected frames|All frames|Active frame only|", true, "Selected frames",
            "12", "VtLensApply(\"Plan 10x\", APPLYTO_PORTION)"},
        {"a range switched off", 3, {1, 2, 0}, "asked", false, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The image of the previous case goes first, so the new one is the image the manager
        // applies to.
        CloseAllImages();
        const CORIMG image = openImage(c.frames);
        ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, const_cast<COR_FRAME_RANGE*>(&c.range)), 0);
        // The statements and message boxes are collected across cases; both are emptied so that a
        // case sees its own.
        ResetStatementBuffer();
        vtsys::harness::clearShownMessageBoxes();
        // The case with its range switched off is the one expected to ask. No ends the command
        // before the Apply dialog opens, so entries keeps the value "asked".
        vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
        std::string entries = "asked";
        bool listEnabled = false;
        steps[kApplyDialog] = [&](HWND dialog) {
            HWND list = GetDlgItem(dialog, kFrameList);
            entries.clear();
            for (int i = 0; i < static_cast<int>(SendMessage(list, CB_GETCOUNT, 0, 0)); ++i) {
                char text[64] = {};
                SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                entries += std::string(text) + "|";
            }
            listEnabled = enabled(dialog, kFrameList);
            choose(dialog, kFrameList, c.choice);
            press(dialog, IDOK);
        };
        steps[kManager] = [&](HWND dialog) {
            press(dialog, kApplyButton);
            press(dialog, IDCANCEL);
        };
        EXPECT_EQ(openManager(), 0);
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(listEnabled, c.listEnabled);
        std::string stamped;
        for (int f = 0; f < c.frames; ++f) {
            double m = 0;
            // A frame counts as stamped when the read succeeds and gives Plan 10x's magnification;
            // a frame without the value answers something other than 0.
            if (CorImgGetFrameData(image, -862, f, &m) == 0 && m == 10.0)
                stamped += std::to_string(f);
        }
        EXPECT_EQ(stamped, c.stamped);
        if (*c.recorded) {
            EXPECT_NE(RecordedText().find(c.recorded), std::string::npos) << RecordedText();
        } else {
            EXPECT_EQ(RecordedText().find("VtLensApply"), std::string::npos) << RecordedText();
            EXPECT_NE(messages().find("does not cover the image"), std::string::npos) << messages();
        }
    }
}

// A name with a slash, backslash or colon, or of blanks alone, is refused with a message and the
// dialog stays open. Blanks around a good name are dropped, so "  Plan 40x  " becomes the lens
// Plan 40x.
TEST_F(LensTool, TheNewLensDialogRefusesNamesThatAreNoFileNames)
{
    lenses.lens("Plan 10x", "10.000000", "0.250000", "1.000000");
    const struct {
        const char* typed;
        const char* said; // "" when the name is taken
    } cases[] = {
        {"Plan 40x/0.65", "A lens name cannot hold"},
        {"C:lens", "A lens name cannot hold"},
        {"back\\slash", "A lens name cannot hold"},
        {"   ", "Please give the new lens a name."},
        {"  Plan 40x  ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        vtsys::harness::clearShownMessageBoxes();
        // A refused name needs the extra Cancel, or the dialog would stay open and the manager
        // behind it would wait. For a good name OK has already closed it.
        steps[kNewDialog] = [&](HWND dialog) {
            SetDlgItemText(dialog, kNameEdit, c.typed);
            press(dialog, IDOK);
            if (*c.said)
                press(dialog, IDCANCEL); // after a refusal the dialog is still there
        };
        std::string shown;
        steps[kManager] = [&](HWND dialog) {
            press(dialog, kAddButton);
            // Read after the New Lens dialog has ended: the new lens if one was made, else the
            // lens shown before.
            shown = chosen(dialog, kLensList);
            press(dialog, IDCANCEL);
        };
        EXPECT_EQ(openManager(), 0);
        if (*c.said) {
            EXPECT_NE(messages().find(c.said), std::string::npos) << messages();
            EXPECT_EQ(shown, "Plan 10x");
        } else {
            EXPECT_EQ(messages(), "");
            EXPECT_EQ(shown, "Plan 40x");
            EXPECT_TRUE(lenses.has("Plan 40x"));
        }
    }
}

// Saving under another folder moves the manager there: the list, the stored lens folder and later
// deletions all refer to the new place.
TEST_F(LensTool, SaveAsTakesTheChosenFolderAndDeleteLoadsTheFirstLensLeft)
{
    if (!pythonPresent())
        GTEST_SKIP() << "no python3";
    lenses.lens("Plan 10x", "10.000000", "0.250000", "1.000000");
    lenses.lens("Plan 20x", "20.000000", "0.400000", "1.000000");
    const Folder other("lens-other");
    other.lens("Other 5x", "5.000000", "0.150000", "1.000000");
    // Other 5x is read-only so that the second deletion below is refused and the lens stays
    // chosen.
    ASSERT_EQ(chmod(other.file("Other 5x").c_str(), 0444), 0);
    vtsys::harness::clearShownFileDialogs();
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog&) {
        // The dialog answers with a full path. Its folder becomes the lens folder, and the file
        // name without its extension becomes the name of the lens.
        return std::vector<std::string> {other.path() + "Fluar 63x.vtl"};
    });
    std::string afterSaveAs, afterDelete, afterReadOnly, list;
    steps[kManager] = [&](HWND dialog) {
        choose(dialog, kLensList, "Plan 20x");
        ASSERT_NO_FATAL_FAILURE(tooltest::typeInto(dialog, kApertureEdit, "0.5"));
        press(dialog, 1017);
        afterSaveAs = chosen(dialog, kLensList);
        HWND combo = GetDlgItem(dialog, kLensList);
        // The list is read whole, so a lens of the first folder left in it would show up in the
        // comparison.
        for (int i = 0; i < static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0)); ++i) {
            char text[64] = {};
            SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            list += std::string(text) + "|";
        }
        // Both presses of Delete get Yes, so Other 5x survives because it is read-only and not
        // because of the answer.
        vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDYES; });
        // Deletes Fluar 63x; the manager must then load what is now first in the folder, which is
        // Other 5x.
        press(dialog, kDeleteButton);
        afterDelete = chosen(dialog, kLensList);
        press(dialog, kDeleteButton);
        afterReadOnly = chosen(dialog, kLensList);
        press(dialog, IDCANCEL);
    };
    EXPECT_EQ(openManager(), 0);
    ASSERT_EQ(vtsys::harness::shownFileDialogs().size(), 1u);
    const auto& shown = vtsys::harness::shownFileDialogs()[0];
    EXPECT_TRUE(shown.save);
    EXPECT_EQ(shown.title, "Save Lens As");
    EXPECT_EQ(shown.initialDir, lenses.path());
    // The filter comes as pairs, the text shown and the pattern.
    EXPECT_EQ(shown.filter, (std::vector<std::string> {"Lens files (*.vtl)", "*.vtl"}));

    EXPECT_EQ(afterSaveAs, "Fluar 63x");
    EXPECT_EQ(list, "Fluar 63x|Other 5x|");
    // GetLensPath is given no length, so the buffer has the full MAX_PATH.
    char folder[MAX_PATH] = {};
    GetLensPath(frame, folder);
    EXPECT_EQ(std::string(folder), other.path());
    // The lens the edits came from keeps its own values.
    EXPECT_EQ(iniLens(lenses.file("Plan 20x")), "20.000000 0.400000 1.000000");
    EXPECT_EQ(afterDelete, "Other 5x");
    EXPECT_FALSE(other.has("Fluar 63x"));
    // The deletion is recorded as a macro statement with the name as the list showed it, without
    // folder or extension.
    EXPECT_NE(RecordedText().find("VtLensDelete(\"Fluar 63x\")"), std::string::npos) << RecordedText();
    EXPECT_EQ(afterReadOnly, "Other 5x");
    EXPECT_TRUE(other.has("Other 5x"));
    EXPECT_NE(messages().find("The lens Other 5x is read-only; it was not deleted."), std::string::npos) << messages();
}

// When the target cannot be written, nothing may change: the folder, the lens shown and the typed
// aperture stay, and Save stays on.
TEST_F(LensTool, AFailedSaveAsKeepsTheFolderTheLensAndTheEdits)
{
    lenses.lens("Plan 20x", "20.000000", "0.400000", "1.000000");
    const Folder other("lens-locked");
    other.lens("Taken 5x", "5.000000", "0.150000", "1.000000");
    ASSERT_EQ(chmod(other.file("Taken 5x").c_str(), 0444), 0);
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog&) {
        // The name chosen belongs to a read-only lens in another folder. Both its folder and its
        // name must be turned down, although the file dialog itself was answered.
        return std::vector<std::string> {other.path() + "Taken 5x.vtl"};
    });
    std::string shown;
    double aperture = 0;
    bool saveEnabled = false;
    steps[kManager] = [&](HWND dialog) {
        ASSERT_NO_FATAL_FAILURE(tooltest::typeInto(dialog, kApertureEdit, "0.5"));
        press(dialog, 1017);
        shown = chosen(dialog, kLensList);
        aperture = value(dialog, kApertureEdit);
        saveEnabled = enabled(dialog, kSaveButton);
        // The typed 0.5 is still unsaved, so Cancel asks; No drops it.
        vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
        press(dialog, IDCANCEL);
    };
    EXPECT_EQ(openManager(), 0);
    EXPECT_NE(messages().find("The lens Taken 5x is read-only; it was not saved."), std::string::npos) << messages();
    EXPECT_EQ(shown, "Plan 20x");
    EXPECT_EQ(aperture, 0.5);
    EXPECT_TRUE(saveEnabled);
    char folder[MAX_PATH] = {};
    GetLensPath(frame, folder);
    EXPECT_EQ(std::string(folder), lenses.path());
    double m = 0, a = 0, r = 0;
    // Read by full path, since the lens folder is still the first one and holds no Taken 5x.
    EXPECT_EQ(ReadLens(frame, other.file("Taken 5x").c_str(), &m, &a, &r), 1);
    EXPECT_EQ(a, 0.15);
}

// The rule that the name decides the magnification holds for Save As too: 20 becomes 63 because of
// the new name, the aperture is the 0.5 typed, and the index is carried over. Plan 20x keeps its
// 0.4, as the edit went to the new file.
TEST_F(LensTool, SaveAsWritesTheMagnificationItsNameStates)
{
    if (!pythonPresent())
        GTEST_SKIP() << "no python3";
    lenses.lens("Plan 20x", "20.000000", "0.400000", "1.000000");
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog&) {
        return std::vector<std::string> {lenses.path() + "Fluar 63x.vtl"};
    });
    steps[kManager] = [&](HWND dialog) {
        ASSERT_NO_FATAL_FAILURE(tooltest::typeInto(dialog, kApertureEdit, "0.5"));
        press(dialog, 1017);
        press(dialog, IDCANCEL);
    };
    EXPECT_EQ(openManager(), 0);
    EXPECT_EQ(iniLens(lenses.file("Fluar 63x")), "63.000000 0.500000 1.000000");
    EXPECT_EQ(iniLens(lenses.file("Plan 20x")), "20.000000 0.400000 1.000000");
}

// The user picks a lens file, and the manager takes over its folder and shows that lens.
// Cancelling changes neither.
TEST_F(LensTool, TheFolderButtonTakesTheFolderOfTheLensFileChosen)
{
    lenses.lens("Plan 10x", "10.000000", "0.250000", "1.000000");
    const Folder other("lens-elsewhere");
    other.lens("Other 5x", "5.000000", "0.150000", "1.000000");
    other.lens("Other 50x", "50.000000", "0.900000", "1.000000");
    const struct {
        std::vector<std::string> answer; // empty: cancelled
        const char* shown;
        std::string folder;
    } cases[] = {
        {{}, "Plan 10x", lenses.path()},
        {{other.path() + "Other 50x.vtl"}, "Other 50x", other.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Puts the starting folder back, so the case does not depend on what the one before it
        // chose.
        SetLensPath(frame, lenses.path().c_str());
        vtsys::harness::clearShownFileDialogs();
        vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog&) { return c.answer; });
        std::string shown;
        steps[kManager] = [&](HWND dialog) {
            // 1011 is the button that opens the file dialog for choosing a folder.
            press(dialog, 1011);
            shown = chosen(dialog, kLensList);
            press(dialog, IDCANCEL);
        };
        EXPECT_EQ(openManager(), 0);
        // The dialog must have come up once even when it was cancelled; without this the first
        // case would pass if the button did nothing.
        ASSERT_EQ(vtsys::harness::shownFileDialogs().size(), 1u);
        EXPECT_FALSE(vtsys::harness::shownFileDialogs()[0].save);
        EXPECT_EQ(vtsys::harness::shownFileDialogs()[0].initialDir, lenses.path());
        EXPECT_EQ(shown, c.shown);
        char folder[MAX_PATH] = {};
        GetLensPath(frame, folder);
        EXPECT_EQ(std::string(folder), c.folder);
    }
}

// Calls the macro entry of the tool directly, so the caller's buffer can be compared byte for byte
// up to its end. OK writes the chosen name, and Cancel must leave even the trailing blanks.
TEST_F(LensTool, SelectWritesIntoTheCallersBufferOnlyTheNameChosen)
{
    lenses.lens("A 10x", "10.000000", "0.300000", "1.000000");
    lenses.lens("B 40x", "40.000000", "0.750000", "1.000000");
    const auto entry = tool<MacroEntry>("MacroExecFunction1");
    ASSERT_NE(entry, nullptr);
    const struct {
        const char* initial;
        int answer;
        const char* shownFirst;
        const char* buffer;
    } cases[] = {
        {"B ", IDCANCEL, "A 10x", "B "},
        {"B 40x   ", IDCANCEL, "B 40x", "B 40x   "},
        {"B 40x   ", IDOK, "B 40x", "B 40x"},
        {"B", IDOK, "A 10x", "A 10x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.initial);
        // A fresh buffer of zeros for each case, so no text of the previous one can be left behind
        // the new string.
        std::vector<char> buffer(4096, 0);
        std::strcpy(buffer.data(), c.initial);
        // The braces zero the fields that are not set here. The request carries one argument: its
        // address, a flag that it is text to be written, and its size, which must match the buffer
        // because the command writes within it.
        MacroRequest request {};
        request.size = sizeof request;
        request.argCount = 1;
        request.values[0] = reinterpret_cast<LONG_PTR>(buffer.data());
        request.flags[0] = MACRO_ARG_OUT_TEXT;
        request.sizes[0] = 4096;
        std::string shown;
        steps[kManager] = [&](HWND dialog) {
            shown = chosen(dialog, kLensList);
            press(dialog, c.answer);
        };
        // 10010 runs the select command, as the manager's step shows. The answer is 0 for OK and
        // -10 for Cancel, so a macro can tell a cancelled choice from one that confirmed the same
        // name.
        EXPECT_EQ(entry(frame, 10010, &request, nullptr), c.answer == IDOK ? 0 : -10);
        EXPECT_EQ(shown, c.shownFirst);
        EXPECT_STREQ(buffer.data(), c.buffer);
    }
}

} // namespace
} // namespace lenstest
