// Every item of every menu file the program installs starts the command its
// text names: the program's own commands by their command ids, the tools'
// items by the tool library and the number of its command.
#include "model/menu.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What an item starts: a command of the program (no module, its command
// id) or a command of a tool library (module, number).
struct Command {
    const char* module;
    int value;
};

// The items by their place in the menus ("Column/Group/Text", without the
// ampersands and the accelerator) and the toolbar buttons by label.
const std::map<std::string, Command>& commandsByText()
{
    static const std::map<std::string, Command> table = {
        {"File/New...", {"", 101}},
        {"File/Open...", {"", 102}},
        {"File/Close", {"", 103}},
        {"File/Save", {"", 104}},
        {"File/Save As...", {"", 105}},
        {"File/Reload", {"", 112}},
        {"File/Batch Conversion...", {"vtfile32.dll", 0}},
        {"File/Image Sets/Image Set Manager...", {"vtsm32.dll", 1}},
        {"File/Image Sets/Sequence Gallery...", {"vtthmb32.dll", 1}},
        {"File/Image Sets/Contact Sheet...", {"vtmos32.dll", 1}},
        {"File/Print...", {"", 117}},
        {"File/Print Screen", {"", 122}},
        {"File/Screen Capture Options...", {"", 110}},
        {"File/Exit", {"", 111}},
        {"Edit/Cut", {"", 3000}},
        {"Edit/Copy", {"", 3001}},
        {"Edit/Paste", {"", 3002}},
        {"Edit/Paste as New Image", {"", 3003}},
        {"Edit/Insert New Object...", {"", 57856}},
        {"Edit/Close Embedded Object", {"", 32768}},
        {"Edit/Close In-place Editing", {"", 32769}},
        {"Edit/Paste Options...", {"", 3006}},
        {"Edit/Overlay Options...", {"", 3008}},
        {"Edit/Frames/Cut Frames", {"", 3100}},
        {"Edit/Frames/Copy Frames", {"", 3101}},
        {"Edit/Frames/Delete Frames", {"", 3102}},
        {"Edit/Frames/Insert Frames", {"", 3103}},
        {"Edit/Frames/Append Frames", {"", 3104}},
        {"Edit/Frames/Sub-sample Frames...", {"", 3105}},
        {"Edit/Image Information...", {"", 3005}},
        {"Edit/Image Set Properties...", {"", 3106}},
        {"Edit/Report Generator...", {"", 3009}},
        {"Edit/Preferences...", {"", 3004}},
        {"View/Tools Toolbar", {"", 661}},
        {"View/Status Bar", {"", 59393}},
        {"View/Macro Toolbar", {"", 664}},
        {"View/Toolbar Editor...", {"", 665}},
        {"View/Hide Frame", {"", 660}},
        {"View/Dark Lab Mode", {"", 668}},
        {"View/Synchronise Pan and Zoom", {"", 217}},
        {"View/Output Window", {"", 754}},
        {"View/Local Zoom...", {"vtloczoom32.dll", 1}},
        {"View/Surface Plot...", {"vtsurf32.dll", 1}},
        {"View/3D Viewer...", {"vtview3d.dll", 1}},
        {"Area/Outline", {"", 210}},
        {"Area/Rectangle", {"", 211}},
        {"Area/Ellipse", {"", 214}},
        {"Area/Irregular", {"", 215}},
        {"Area/Multiple Areas", {"", 216}},
        {"Area/Area Manager...", {"", 1100}},
        {"Area/Exact Area...", {"vtaoiex32.dll", 1}},
        {"Enhance/Contrast...", {"vtlut32.dll", 0}},
        {"Enhance/Display Range...", {"vtrnge32.dll", 0}},
        {"Enhance/Pseudo-colour...", {"vtlut32.dll", 201}},
        {"Enhance/Equalise/Best Fit", {"vtlut32.dll", 101}},
        {"Enhance/Equalise/Linear", {"vtlut32.dll", 102}},
        {"Enhance/Equalise/Bell Curve", {"vtlut32.dll", 103}},
        {"Enhance/Equalise/Logarithmic", {"vtlut32.dll", 104}},
        {"Enhance/Equalise/Exponential", {"vtlut32.dll", 105}},
        {"Enhance/Stretch...", {"vtlut32.dll", 111}},
        {"Enhance/Binarize...", {"vtlut32.dll", 110}},
        {"Enhance/Lookup Tables/Apply Display Table", {"vtlut32.dll", 7}},
        {"Enhance/Lookup Tables/Reset Display Table", {"vtlut32.dll", 9}},
        {"Enhance/Lookup Tables/Invert Image", {"vtlut32.dll", 12}},
        {"Enhance/Lookup Tables/Invert Display", {"vtlut32.dll", 13}},
        {"Enhance/Lookup Tables/Load Colour Map...", {"vtlut32.dll", 1}},
        {"Enhance/Lookup Tables/Save Colour Map...", {"vtlut32.dll", 2}},
        {"Enhance/Lookup Tables/Load Scanner Map...", {"vtlut32.dll", 3}},
        {"Enhance/Lookup Tables/Load Printer Map...", {"vtlut32.dll", 4}},
        {"Enhance/Lookup Tables/Save Scanner Map...", {"vtlut32.dll", 5}},
        {"Enhance/Lookup Tables/Save Printer Map...", {"vtlut32.dll", 6}},
        {"Enhance/Colour Channels...", {"vtcolr32.dll", 0}},
        {"Enhance/Palette Editor...", {"vtpick32.dll", 1}},
        {"Enhance/Colour Management...", {"vtcmm32.dll", 1}},
        {"Enhance/Camera Profile...", {"vtcmm32.dll", 2}},
        {"Enhance/Colour Correction...", {"vtcol32.dll", 2}},
        {"Process/Filters...", {"vtflt32.dll", 100}},
        {"Process/Operations...", {"vtflt32.dll", 102}},
        {"Process/Background Correction...", {"vtflt32.dll", 101}},
        {"Process/Restricted Dilation...", {"vtflt32.dll", 103}},
        {"Process/Fill...", {"vtflt32.dll", 1}},
        {"Process/3D Filters...", {"vtflt3d.dll", 1}},
        {"Process/FFT...", {"vtfft32.dll", 100}},
        {"Process/Large Spectral Filters...", {"vtlrg32.dll", 1}},
        {"Process/Convert To/Grey Scale 8", {"vtconv32.dll", 1}},
        {"Process/Convert To/Grey Scale 12", {"vtconv32.dll", 9}},
        {"Process/Convert To/Grey Scale 16", {"vtconv32.dll", 11}},
        {"Process/Convert To/Palette", {"vtconv32.dll", 2}},
        {"Process/Convert To/RGB 24", {"vtconv32.dll", 3}},
        {"Process/Convert To/RGB 36", {"vtconv32.dll", 15}},
        {"Process/Convert To/RGB 48", {"vtconv32.dll", 16}},
        {"Process/Convert To/Floating Point", {"vtconv32.dll", 10}},
        {"Process/Copy As/Grey Scale 8", {"vtconv32.dll", 5}},
        {"Process/Copy As/Grey Scale 12", {"vtconv32.dll", 12}},
        {"Process/Copy As/Grey Scale 16", {"vtconv32.dll", 14}},
        {"Process/Copy As/Palette", {"vtconv32.dll", 6}},
        {"Process/Copy As/RGB 24", {"vtconv32.dll", 7}},
        {"Process/Copy As/RGB 36", {"vtconv32.dll", 17}},
        {"Process/Copy As/RGB 48", {"vtconv32.dll", 18}},
        {"Process/Copy As/Floating Point", {"vtconv32.dll", 13}},
        {"Process/Duplicate", {"vtconv32.dll", 8}},
        {"Process/Rotate...", {"vtconv32.dll", 108}},
        {"Process/Resize...", {"vtconv32.dll", 109}},
        {"Process/Test Strips/Brightness", {"vtconv32.dll", 200}},
        {"Process/Test Strips/Contrast", {"vtconv32.dll", 201}},
        {"Process/Test Strips/Gamma", {"vtconv32.dll", 202}},
        {"Process/Test Strips/Red", {"vtconv32.dll", 203}},
        {"Process/Test Strips/Green", {"vtconv32.dll", 204}},
        {"Process/Test Strips/Blue", {"vtconv32.dll", 205}},
        {"Process/Test Strips/Saturation", {"vtconv32.dll", 206}},
        {"Process/Align Images...", {"vtalgn32.dll", 1}},
        {"Process/Tile Images...", {"vtalgn32.dll", 2}},
        {"Process/Extended Focus...", {"vtfoc32.dll", 1}},
        {"Measure/Count/Size...", {"vtblob32.dll", 1000}},
        {"Measure/Sort Objects...", {"vtsort32.dll", 100}},
        {"Measure/Measurements...", {"vtmsur32.dll", 1}},
        {"Measure/Distance...", {"vtmsur32.dll", 2}},
        {"Measure/Caliper...", {"vtclpr32.dll", 1}},
        {"Measure/Histogram...", {"vthist32.dll", 0}},
        {"Measure/Line Profile...", {"vtprof32.dll", 0}},
        {"Measure/Tracking...", {"vttrack32.dll", 1}},
        {"Measure/Co-localisation...", {"vtcoloc32.dll", 1}},
        {"Measure/Manual Tagging...", {"vtmtag32.dll", 0}},
        {"Measure/Annotation...", {"vtanot32.dll", 1}},
        {"Measure/Grid...", {"vtgrid32.dll", 1}},
        {"Measure/Data Collector...", {"vtdata32.dll", 1}},
        {"Measure/Calibration/Spatial...", {"vtcal32.dll", 0}},
        {"Measure/Calibration/Intensity...", {"vtcal32.dll", 1}},
        {"Measure/Calibration/Step Tablet...", {"vtcal32.dll", 101}},
        {"Measure/Calibration/Calibration Wizard...", {"vtcal32.dll", 102}},
        {"Measure/Calibration/Select Calibration...", {"vtcal32.dll", 100}},
        {"Measure/Calibration/Linearise", {"vtcal32.dll", 4}},
        {"Measure/Calibration/Linearise to New Image", {"vtcal32.dll", 5}},
        {"Measure/Calibration/Load Calibration...", {"vtcal32.dll", 2}},
        {"Measure/Calibration/Save Calibration...", {"vtcal32.dll", 3}},
        {"Measure/Calibration/Save All Calibrations...", {"vtcal32.dll", 6}},
        {"Measure/Dye Manager...", {"vtdye32.dll", 1}},
        {"Measure/Lens Manager...", {"vtlens32.dll", 1}},
        {"Macro/Record Macro", {"", 750}},
        {"Macro/Insert", {"", 756}},
        {"Macro/Macros...", {"", 751}},
        {"Macro/Edit Macro...", {"", 755}},
        {"Macro/Demonstrations", {"", 757}},
        {"Macro/Macro Player...", {"vtdemo32.dll", 1}},
        {"Macro/Choose Menu...", {"", 667}},
        {"Macro/Menu Editor...", {"", 669}},
        {"Window/Tile", {"", 601}},
        {"Window/Cascade", {"", 602}},
        {"Window/Overlap", {"", 658}},
        {"Window/Arrange Icons", {"", 603}},
        {"Window/Next Image", {"", 657}},
        {"Window/Previous Image", {"", 659}},
        {"Window/Close All", {"", 604}},
        {"Window/Close Tools", {"", 663}},
        {"Window/Window List...", {"", 616}},
        {"Help/Contents", {"", 703}},
        {"Help/Index", {"", 701}},
        {"Help/Keys", {"", 702}},
        {"Help/Information Page...", {"", 706}},
        {"button OPEN", {"", 102}},
        {"button SAVE", {"", 104}},
        {"button PRINT", {"", 117}},
        {"button CONTRAST", {"vtlut32.dll", 0}},
        {"button FILTERS", {"vtflt32.dll", 100}},
        {"button COUNTSIZE", {"vtblob32.dll", 1000}},
        {"button HISTOGRAM", {"vthist32.dll", 0}},
        {"button AOIRECT", {"", 211}},
        {"button AOIELLIPSE", {"", 214}},
        {"button AOIIRREGULAR", {"", 215}},
        {"button MULTIAOI", {"", 216}},
        {"button ZOOM", {"", 212}},
        {"button HAND", {"", 213}},
    };
    return table;
}

// The text as the menu shows it, without the ampersands and without the
// accelerator after the tab.
std::string shownText(HMENU menu, int pos)
{
    char buffer[256] = {};
    GetMenuString(menu, static_cast<UINT>(pos), buffer, sizeof buffer, MF_BYPOSITION);
    std::string text;
    for (const char* p = buffer; *p && *p != '\t'; ++p)
        if (*p != '&')
            text += *p;
    return text;
}

struct Item {
    std::string place;
    UINT id;
};

void collectItems(HMENU menu, const std::string& path, std::vector<Item>& items)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const std::string text = shownText(menu, i);
        if (text.empty())
            continue; // separator
        const std::string place = path.empty() ? text : path + "/" + text;
        if (HMENU sub = GetSubMenu(menu, i))
            collectItems(sub, place, items);
        else
            items.push_back({place, GetMenuItemID(menu, i)});
    }
}

// The menu files the build installs for the program: those of the
// Resources folder, the one beside the program and its reference copy.
std::vector<fs::path> installedMenuFiles()
{
    const fs::path folder = testBinaryFolder();
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& e : fs::directory_iterator(folder / "Resources", error)) {
        std::string ext = e.path().extension().string();
        for (char& c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (e.is_regular_file() && ext == ".mnu")
            files.push_back(e.path());
    }
    for (const fs::path& p : {folder / "VTWIN32.MNU", folder / "Resources" / "Reference" / "VTWIN32.MNU"})
        if (fs::exists(p))
            files.push_back(p);
    return files;
}

void expectCommand(const std::string& place, const MenuItemEntry* entry)
{
    const auto& table = commandsByText();
    const auto row = table.find(place);
    ASSERT_NE(row, table.end()) << place << ": an item this test does not know";
    ASSERT_NE(entry, nullptr) << place << ": no entry carries the item's command id";
    const Command& c = row->second;
    if (*c.module == 0) {
        EXPECT_TRUE(entry->module.empty()) << place << " starts the tool " << entry->module;
        EXPECT_EQ(entry->commandId, c.value) << place;
    } else {
        EXPECT_EQ(entry->module, c.module) << place;
        EXPECT_EQ(entry->number, c.value) << place;
    }
}

TEST(ShippedMenus, EveryItemStartsTheCommandItsTextNames)
{
    const std::vector<fs::path> files = installedMenuFiles();
    ASSERT_GE(files.size(), 2u) << "the build installed no menu files in " << testBinaryFolder();
    MenuEnvironment env;
    env.programFolder = testBinaryFolder();
    env.executableFolder = testBinaryFolder();
    setMenuEnvironment(env);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        HMENU bar = MenuFileReader(file.c_str());
        ASSERT_NE(bar, nullptr);
        std::vector<Item> items;
        collectItems(bar, "", items);
        EXPECT_GT(items.size(), 100u);
        for (const Item& item : items)
            expectCommand(item.place, findMenuEntry(item.id));
        int buttons = 0;
        for (const MenuItemEntry& e : menuItemTable().entries)
            if (!e.label.empty() && e.label != "SEPARATOR") {
                ++buttons;
                expectCommand("button " + e.label, &e);
            }
        EXPECT_GT(buttons, 0);
        DestroyMenu(bar);
    }
    resetMenuEnvironment();
    menuItemTable().reset();
}

} // namespace
