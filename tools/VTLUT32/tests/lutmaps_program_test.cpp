// The map commands and the file exports of the contrast tool in the
// program: the device dialog lists the scanners of the settings file and
// the printers of the print service (the PDF printer among them, with no
// printer installed), a map saved over an existing file asks first and No
// leaves the file as it was with the dialog open, a map saved and loaded
// back brings the settings back, and another module reads LUT files
// through LutGetDescription and LutGetResponse.
#include "lutformat.h"
#include "small_disk.h"
#include "tool_in_program.h"

#include "corimg.h"

#include <vtsys/commdlg.h>
#include <vtsys/harness.h>
#include <vtsys/winctrl.h>
#include <vtsys/wingdi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace lutmapstest {
namespace {

using vtsys::harness::ShownMessageBox;

// The printer dialog and the scanner dialog use the same two control ids. The text of the label,
// "&Printers:" or "&Scanners:", tells a test which of the two is up.
constexpr int kDeviceLabel = 1039;
constexpr int kDeviceList = 1023;

// A file that cannot be opened gives "<missing>" and not an empty string, so a comparison tells a
// lost file from an empty one and a failed check prints the difference.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string windowText(HWND window)
{
    // The buffer starts as zeros, so a call that writes nothing into it yields an empty string.
    char text[256] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

// Reads the entries back through the combo box messages, in the order the user sees them. If the
// box answers CB_ERR (-1) to the count, the loop does not run and the list is empty.
std::vector<std::string> listed(HWND dialog)
{
    std::vector<std::string> names;
    const HWND combo = GetDlgItem(dialog, kDeviceList);
    const auto count = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // CB_GETLBTEXT is not told the size of the buffer, so an entry must be shorter than 256
        // characters with its closing zero.
        char text[256] = {};
        SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        names.push_back(text);
    }
    return names;
}

std::string selected(HWND dialog)
{
    const HWND combo = GetDlgItem(dialog, kDeviceList);
    const auto index = SendMessage(combo, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL answers a negative value when nothing is chosen. That becomes an empty string
    // here, and the value is not passed on as an index.
    if (index < 0)
        return {};
    char text[256] = {};
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

// Sends the command a click on the button would send. SendMessage returns after the dialog has
// handled it, message boxes included, so a caller can look at the dialog on the very next line.
void press(HWND dialog, int id)
{
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Opens the contrast tool in the program with one image in a window, a scratch folder and a known
// default printer. The maps go into the program's own data folder, outside the scratch folder, so
// a test that writes a map there must remove it itself or list it in `made`.
class LutMaps : public ToolInProgram {
protected:
    LutMaps()
        : ToolInProgram("VTLUT32")
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool("ContrastEnhancement"));
        // The printer chosen for these tests alone: later tests and the
        // programs they start find the environment as it was.
        if (const char* printer = std::getenv("VISTREL_PRINTER"))
            printerBefore = printer;
        // The old value has been copied by now. Taking it after this call would keep the test's
        // printer in place of the user's.
        setenv("VISTREL_PRINTER", VTSYS_PDF_PRINTER_NAME, 1);
        // The process id keeps test processes that run side by side apart. The folder is emptied
        // first because an id can come round again with files still lying there.
        folder = std::filesystem::temp_directory_path().string() + "/vtlut32-maps-" + std::to_string(getpid());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        char data[REQ_TEXT_BUFFER_SIZE] = {};
        // The program's window fills the buffer with the folder where it keeps its data, and the
        // tests build the expected map paths from that answer.
        SendMessage(frame, MSG_APP_REQUEST, REQ_GET_DATA_PATH, reinterpret_cast<LPARAM>(data));
        maps = data;
        ASSERT_FALSE(maps.empty());
        // Tests append file names straight to `maps`, so it has to end in a slash. The check above
        // also keeps back() from being called on an empty string.
        if (maps.back() != '/')
            maps += '/';
        std::filesystem::create_directories(maps);
        image = CorImgCreateEx(64, 48, 1, 1, 0);
        ASSERT_GE(image, 0);
        view = OpenImageWindow(nullptr, image, "Sample.tif", 0);
        ASSERT_NE(view, nullptr);
        // Whatever the set-up caused to be recorded is dropped, so a test can expect
        // RecordedText() to be empty until its own commands record something.
        ResetStatementBuffer();
    }
    void TearDown() override
    {
        // These files lie in the data folder, which removing `folder` does not reach. A name that
        // was never written makes std::remove fail without harm.
        for (const std::string& f : made)
            std::remove(f.c_str());
        // A null key deletes the whole SCANNERS section, while the null value in the next call
        // deletes the one key Scanner and leaves the rest of its section.
        WritePrivateProfileString("SCANNERS", nullptr, nullptr, ini.c_str());
        WritePrivateProfileString("Vistrel Prime", "Scanner", nullptr, ini.c_str());
        closeTool();
        std::filesystem::remove_all(folder);
        if (printerBefore)
            setenv("VISTREL_PRINTER", printerBefore->c_str(), 1);
        else
            unsetenv("VISTREL_PRINTER");
    }
    // Hands out the display record of the image itself, not a copy: tests change a setting by
    // writing through the pointer and see a loaded map by reading it. It starts as null so that a
    // call which sets nothing can be noticed.
    COR_DISPLAY_RECORD* record(int channel = 0) const
    {
        COR_DISPLAY_RECORD* r = nullptr;
        CorImgControl(image, COR_CTL_DISPLAY_RECORD, channel, 0, &r);
        return r;
    }

    // `folder` has no slash at its end and `maps` has one, so paths are put together as folder +
    // "/name" but maps + "name".
    std::string folder, maps;
    // Empty means that the variable was not set at all, which differs from being set to an empty
    // text. TearDown unsets or restores it accordingly.
    std::optional<std::string> printerBefore;
    std::vector<std::string> made;
    CORIMG image = -1;
    HWND view = nullptr;
};

using MapCommand = int(WINAPI*)(HWND);

// Saves twice over the same file, first answering No and then Yes. The responders run inside
// save(), while the dialog or the box is up, so what they note in the locals can be checked once
// save() has returned.
TEST_F(LutMaps, APrinterMapSavedOverAnExistingFileAsksAndNoKeepsItWithTheDialogOpen)
{
    const auto save = tool<MapCommand>("LutSavePrinterMap");
    ASSERT_NE(save, nullptr);
    // The file is named after the printer, so choosing this printer in the dialog must run into
    // the old file written below.
    const std::string target = maps + VTSYS_PDF_PRINTER_NAME + ".PCF";
    made.push_back(target);
    const std::string old = "the old printer map";
    std::ofstream(target, std::ios::binary) << old;

    // No: the file as it was, the dialog still open (then cancelled).
    std::vector<ShownMessageBox> asked;
    vtsys::harness::setMessageBoxResponder([&](const ShownMessageBox& box) {
        asked.push_back(box);
        return IDNO;
    });
    // Starts as false, so the test fails as well if the dialog never comes up.
    bool openAfterNo = false;
    std::string caption, label, chosen;
    std::vector<std::string> names;
    // Caption, label, names and choice are read before the list is touched. Read after the
    // CB_SELECTSTRING, `chosen` would no longer show which printer the dialog had picked by
    // itself.
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        caption = windowText(dialog);
        label = windowText(GetDlgItem(dialog, kDeviceLabel));
        names = listed(dialog);
        chosen = selected(dialog);
        // The search starts before the first entry (-1) and takes the first one that begins with
        // the given text.
        SendMessage(GetDlgItem(dialog, kDeviceList), CB_SELECTSTRING, static_cast<WPARAM>(-1),
            reinterpret_cast<LPARAM>(VTSYS_PDF_PRINTER_NAME));
        // The question box comes up within this call and is answered No by the responder above, so
        // the next line sees the dialog as that answer left it.
        press(dialog, IDOK);
        openAfterNo = IsWindow(dialog) && IsWindowVisible(dialog);
        press(dialog, IDCANCEL);
    });
    EXPECT_EQ(save(frame), 0) << "cancelled in the end";
    EXPECT_EQ(caption, "Save Printer Correction File");
    EXPECT_EQ(label, "&Printers:");
    EXPECT_NE(std::find(names.begin(), names.end(), VTSYS_PDF_PRINTER_NAME), names.end());
    EXPECT_EQ(chosen, VTSYS_PDF_PRINTER_NAME) << "the default printer is chosen first";
    EXPECT_TRUE(openAfterNo);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Replace the existing data " + std::string(VTSYS_PDF_PRINTER_NAME) + ".PCF ?");
    EXPECT_EQ(asked[0].caption, "Save File");
    // The low four bits of the type hold the set of buttons and the next four the icon. MB_YESNO
    // with MB_ICONQUESTION is 0x24, and masked with 0x0F it gives 4, which is MB_YESNO.
    EXPECT_EQ(asked[0].type & 0x0F, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(readBytes(target), old);
    EXPECT_EQ(RecordedText(), "") << "nothing recorded";

    // Yes: a LUT file in its place, recorded.
    vtsys::harness::setMessageBoxResponder([](const ShownMessageBox&) { return IDYES; });
    // This time OK is pressed without choosing anything, so the save rests on the default printer
    // being chosen when the dialog opens.
    vtsys::harness::setDialogResponder([&](HWND dialog) { press(dialog, IDOK); });
    EXPECT_EQ(save(frame), 1);
    const std::string written = readBytes(target);
    ASSERT_GE(written.size(), 8u);
    // The length is given because the third byte is zero: without it the string would end after
    // "II" and the comparison would fail.
    EXPECT_EQ(written.substr(0, 4), std::string("II\x00\x02", 4));
    EXPECT_NE(RecordedText().find("VtLutSave(\"" + target + "\", \"\")"), std::string::npos) << RecordedText();
}

// A printer map that cannot be written (its name taken by a folder) says
// so in a box naming the file, records nothing, keeps the device dialog
// open for another choice, and the command answers 0 once cancelled.
TEST_F(LutMaps, APrinterMapThatCannotBeWrittenKeepsTheDialogOpenAndRecordsNothing)
{
    const auto save = tool<MapCommand>("LutSavePrinterMap");
    ASSERT_NE(save, nullptr);
    const std::string target = maps + VTSYS_PDF_PRINTER_NAME + ".PCF";
    // A folder that is not empty can neither be opened for writing, nor replaced by renaming a
    // file onto it, nor taken away by a plain remove. Each of these ways to write the map
    // therefore fails.
    std::filesystem::create_directories(target + "/inside");
    std::vector<ShownMessageBox> said;
    // Yes is the answer to every box, so a question about replacing the target would not stop the
    // save before it reaches the failure.
    vtsys::harness::setMessageBoxResponder([&](const ShownMessageBox& box) {
        said.push_back(box);
        return IDYES;
    });
    bool openAfterFailure = false;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        SendMessage(GetDlgItem(dialog, kDeviceList), CB_SELECTSTRING, static_cast<WPARAM>(-1),
            reinterpret_cast<LPARAM>(VTSYS_PDF_PRINTER_NAME));
        press(dialog, IDOK);
        openAfterFailure = IsWindow(dialog) && IsWindowVisible(dialog);
        press(dialog, IDCANCEL);
    });
    EXPECT_EQ(save(frame), 0);
    // Both responders refer to locals of this test. They are dropped before the first ASSERT,
    // which could leave the function early.
    vtsys::harness::setDialogResponder(nullptr);
    vtsys::harness::setMessageBoxResponder(nullptr);
    EXPECT_TRUE(openAfterFailure);
    ASSERT_FALSE(said.empty());
    // The last box is the one that counts, as a question may have come before the error. That is
    // why the number of boxes is not checked.
    EXPECT_NE(said.back().text.find(target), std::string::npos) << said.back().text;
    EXPECT_EQ(said.back().type & 0xF0, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(RecordedText(), "") << "nothing recorded";
    EXPECT_TRUE(std::filesystem::is_directory(target + "/inside")) << "the folder in the way is left as it was";
    // TearDown's std::remove cannot delete a folder with something in it, so this one is not
    // listed in `made` but removed here.
    std::filesystem::remove_all(target);
}

TEST_F(LutMaps, AScannerMapSavedAndLoadedBackBringsTheSettingsBack)
{
    // A scanner whose module exists, chosen in the settings.
    const std::string module = folder + "/flatbed";
    std::ofstream(module + ".so") << "module";
    WritePrivateProfileString("SCANNERS", "Flatbed A4", module.c_str(), ini.c_str());
    WritePrivateProfileString("SCANNERS", "Gone", (folder + "/gone").c_str(), ini.c_str());
    WritePrivateProfileString("Vistrel Prime", "Scanner", "Flatbed A4", ini.c_str());
    // The map takes its name from the module, "flatbed", and not from the scanner's name "Flatbed
    // A4".
    const std::string target = maps + "flatbed.SCF";
    made.push_back(target);
    // A file from an earlier run would bring up the replace question, for which this test sets no
    // answer.
    std::remove(target.c_str());

    COR_DISPLAY_RECORD* r = record();
    ASSERT_NE(r, nullptr);
    r->brightness = 66;
    r->fourTones[2].out = 90;
    CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr);

    std::string caption, label;
    std::vector<std::string> names;
    // One responder serves both the save and the load. `caption` is overwritten each time, so it
    // has to be checked between the two commands. OK is pressed without touching the list, so the
    // scanner chosen beforehand is used.
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        caption = windowText(dialog);
        label = windowText(GetDlgItem(dialog, kDeviceLabel));
        names = listed(dialog);
        press(dialog, IDOK);
    });
    EXPECT_EQ(tool<MapCommand>("LutSaveScannerMap")(frame), 1);
    EXPECT_EQ(caption, "Save Scanner Correction File");
    EXPECT_EQ(label, "&Scanners:");
    EXPECT_EQ(names, std::vector<std::string> {"Flatbed A4"}) << "a scanner without its module is not listed";
    ASSERT_NE(readBytes(target), "<missing>");

    // Other values are put in after the save, so 66 and 90 can come back from the file alone.
    r->brightness = 50;
    r->fourTones[2].out = 127;
    ResetStatementBuffer();
    EXPECT_EQ(tool<MapCommand>("LutLoadScannerMap")(frame), 1);
    EXPECT_EQ(caption, "Load Scanner Correction File");
    // The record is asked for again, so the checks do not rest on a pointer taken before the load.
    r = record();
    EXPECT_EQ(r->brightness, 66);
    EXPECT_EQ(r->fourTones[2].out, 90);
    EXPECT_NE(RecordedText().find("VtLutLoad(\"" + target + "\")"), std::string::npos) << RecordedText();
}

// A map that cannot be read is said in a box; the settings stay.
TEST_F(LutMaps, AScannerMapThatCannotBeReadChangesNothing)
{
    const std::string module = folder + "/sheetfeed";
    std::ofstream(module + ".so") << "module";
    WritePrivateProfileString("SCANNERS", "Sheet", module.c_str(), ini.c_str());
    const std::string target = maps + "sheetfeed.SCF";
    made.push_back(target);
    // The file ends after seven bytes, four of a header and the three of "cut", so there is no
    // table to read.
    std::ofstream(target, std::ios::binary) << std::string("II\x01\x02", 4) << "cut";
    record()->brightness = 71;
    std::vector<ShownMessageBox> said;
    vtsys::harness::setMessageBoxResponder([&](const ShownMessageBox& box) {
        said.push_back(box);
        return IDOK;
    });
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        // No scanner is chosen in the settings here, so the first entry, the single one listed, is
        // selected by hand.
        SendMessage(GetDlgItem(dialog, kDeviceList), CB_SETCURSEL, 0, 0);
        press(dialog, IDOK);
    });
    // The command answers 1 although the read fails. The failure shows in the box, the unchanged
    // brightness and the empty record, not in the answer.
    EXPECT_EQ(tool<MapCommand>("LutLoadScannerMap")(frame), 1);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].text.find("Read error " + target), std::string::npos) << said[0].text;
    EXPECT_EQ(said[0].type & 0xF0, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(record()->brightness, 71);
    EXPECT_EQ(RecordedText(), "");
}

// Colour maps through the LUT file dialog: a cancel does nothing and
// answers 0; a chosen file is written (or read) and recorded.
TEST_F(LutMaps, ColourMapsGoThroughTheLutFileDialog)
{
    const std::string path = folder + "/chosen.lut";
    std::vector<vtsys::harness::ShownFileDialog> shown;
    // An empty answer stands for Cancel. The responder holds `answer` by reference, so filling it
    // further down turns the same responder into one that chooses a file.
    std::vector<std::string> answer;
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& d) {
        shown.push_back(d);
        return answer;
    });
    EXPECT_EQ(tool<MapCommand>("LutSaveColorMap")(frame), 0);
    EXPECT_EQ(tool<MapCommand>("LutLoadColorMap")(frame), 0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].save);
    EXPECT_EQ(shown[0].title, "Save LUT to File");
    EXPECT_NE(shown[0].flags & OFN_OVERWRITEPROMPT, 0u);
    EXPECT_FALSE(shown[1].save);
    EXPECT_EQ(shown[1].title, "Load LUT from File");
    EXPECT_NE(shown[1].flags & OFN_FILEMUSTEXIST, 0u);
    // The extra parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(shown[0].filter, (std::vector<std::string> {"LUT Files (*.lut)", "*.lut"}));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(RecordedText(), "");

    answer = {path};
    record()->brightness = 61;
    EXPECT_EQ(tool<MapCommand>("LutSaveColorMap")(frame), 1);
    EXPECT_NE(RecordedText().find("VtLutSave(\"" + path + "\", \"\")"), std::string::npos) << RecordedText();
    // The file holds 61 and the record now 50, so reading 61 after the load proves that the file
    // was used.
    record()->brightness = 50;
    ResetStatementBuffer();
    EXPECT_EQ(tool<MapCommand>("LutLoadColorMap")(frame), 1);
    EXPECT_EQ(record()->brightness, 61);
    EXPECT_NE(RecordedText().find("VtLutLoad(\"" + path + "\")"), std::string::npos) << RecordedText();
    vtsys::harness::setFileDialogResponder(nullptr);
}

// A colour map saved from the menu over a file on a full disk or a
// read-only one says so in a box naming the file, records nothing, and
// leaves the old file byte for byte with nothing beside it.
TEST_F(LutMaps, AColourMapThatCannotBeSavedKeepsTheOldFileAndRecordsNothing)
{
    const std::string disk = folder + "/disk";
    std::filesystem::create_directories(disk);
    const std::string target = disk + "/map.lut", old = "the old colour map, which must stay whole";
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full" : "read-only");
        // Each pass makes a small disk of its own on the same folder, and it goes out of scope at
        // the end of the pass, before the next one is made.
        batch_run::SmallDisk small(disk);
        if (!small.mounted())
            GTEST_SKIP() << small.reason();
        // The old file has to be written before the disk is filled or made read-only. The stream
        // is a temporary, closed at the end of the statement, so its bytes are out by then.
        std::ofstream(target, std::ios::binary) << old;
        if (full)
            small.fillUp();
        else
            ASSERT_TRUE(small.readOnly());
        std::vector<ShownMessageBox> said;
        vtsys::harness::setMessageBoxResponder([&](const ShownMessageBox& box) {
            said.push_back(box);
            return IDOK;
        });
        vtsys::harness::setFileDialogResponder(
            [&](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {target}; });
        ResetStatementBuffer();
        record()->brightness = 61;
        // File > Save Colour Map (the tool's menu entry 2).
        const auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        ASSERT_NE(entry, nullptr);
        entry(nullptr, frame, 0, 0, 0, 2, nullptr);
        // The responders refer to locals of this pass, so they are taken away before an ASSERT can
        // leave the function.
        vtsys::harness::setFileDialogResponder(nullptr);
        vtsys::harness::setMessageBoxResponder(nullptr);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].text.find(target), std::string::npos) << said[0].text;
        EXPECT_EQ(said[0].type & 0xF0, static_cast<UINT>(MB_ICONERROR));
        EXPECT_EQ(RecordedText(), "");
        EXPECT_EQ(readBytes(target), old);
        std::vector<std::string> names;
        // Everything in the folder but an entry named "filler" is listed, so a half-written file
        // under any other name fails the comparison.
        for (const auto& e : std::filesystem::directory_iterator(disk))
            if (e.path().filename() != "filler")
                names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string> {"map.lut"}) << "no temporary file is left";
    }
}

using DescriptionProc = int(WINAPI*)(const char*, char*, int);
using ResponseProc = int(WINAPI*)(const char*, BYTE*, int);

// LutGetDescription answers 1 or 0, and LutGetResponse the number of tables it filled or 0. On
// failure both still write their output, an empty text and identity tables, so the buffers are
// filled with other values beforehand.
TEST_F(LutMaps, AnotherModuleReadsDescriptionsAndTables)
{
    const auto description = tool<DescriptionProc>("LutGetDescription");
    const auto response = tool<ResponseProc>("LutGetResponse");
    ASSERT_NE(description, nullptr);
    ASSERT_NE(response, nullptr);
    vtlut::LutFileContents colour;
    colour.description = "Printer A";
    colour.channels = 4;
    // Each channel gets a different table, so a mix-up shows: level 100 becomes 100, 200, 44 and
    // 144 in channels 0 to 3, the last two being 300 and 400 cut to a byte.
    for (size_t c = 0; c < 4; ++c)
        for (size_t i = 0; i < 256; ++i)
            colour.table[c][i] = static_cast<uint8_t>((i * (c + 1)) & 0xFF);
    const auto bytes = vtlut::EncodeLutFile(colour);
    const std::string path = folder + "/colour.lut";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    char text[256];
    EXPECT_EQ(description(path.c_str(), text, sizeof text), 1);
    EXPECT_STREQ(text, "Printer A");
    char small[4];
    EXPECT_EQ(description(path.c_str(), small, sizeof small), 1);
    EXPECT_STREQ(small, "Pri") << "cut to the buffer with its zero";
    std::strcpy(text, "stale");
    EXPECT_EQ(description((folder + "/none.lut").c_str(), text, sizeof text), 0);
    EXPECT_STREQ(text, "");

    // Room for three tables of 256 entries, one after the other.
    BYTE tables[768];
    EXPECT_EQ(response(path.c_str(), tables, 1), 1);
    for (int i = 0; i < 256; ++i) {
        const int red = colour.table[1][static_cast<size_t>(i)], green = colour.table[2][static_cast<size_t>(i)],
                  blue = colour.table[3][static_cast<size_t>(i)];
        // One table is the weighted grey of channels 1 to 3. The weights add up to 256 and the 128
        // rounds: level 100 has 200, 44 and 144, which gives (15400 + 6644 + 4032 + 128) / 256 =
        // 102.
        ASSERT_EQ(tables[i], (77 * red + 151 * green + 28 * blue + 128) / 256) << i;
    }
    EXPECT_EQ(response(path.c_str(), tables, 3), 3);
    // Blue is the third table and starts at 2 * 256 = 512. It comes from channel 3, as channel 0
    // is not among the tables handed out.
    EXPECT_EQ(std::memcmp(tables + 512, colour.table[3].data(), 256), 0);
    std::memset(tables, 7, sizeof tables);
    EXPECT_EQ(response((folder + "/none.lut").c_str(), tables, 3), 0);
    for (int i = 0; i < 768; ++i)
        ASSERT_EQ(tables[i], i % 256) << "identity where nothing was read";
}

// The fixture's printer choice ends with it: the tests after it and the
// programs they start find VISTREL_PRINTER as it was, set or not.
TEST(LutMapsFixture, LeavesThePrinterOfTheEnvironmentAsItWas)
{
    // Deriving from the fixture gives access to its protected SetUp and TearDown. TestBody has to
    // be defined because it is pure virtual in the test class, but it is not used.
    struct Run : LutMaps {
        void TestBody() override { }
        void once()
        {
            SetUp();
            EXPECT_STREQ(std::getenv("VISTREL_PRINTER"), VTSYS_PDF_PRINTER_NAME);
            TearDown();
        }
    };
    const char* outside = std::getenv("VISTREL_PRINTER");
    // The text is copied at once, as the pointer from getenv may not outlive the setenv calls
    // below.
    const std::optional<std::string> before = outside ? std::optional<std::string>(outside) : std::nullopt;
    // The two passes take the two branches of TearDown: a variable that was not set must be unset
    // again, and "Lab Printer" must come back.
    for (const char* start : {static_cast<const char*>(nullptr), "Lab Printer"}) {
        if (start)
            setenv("VISTREL_PRINTER", start, 1);
        else
            unsetenv("VISTREL_PRINTER");
        Run().once();
        const char* after = std::getenv("VISTREL_PRINTER");
        if (start)
            EXPECT_STREQ(after, start);
        else
            EXPECT_EQ(after, nullptr) << after;
    }
    // Undoes what the loop itself did to the environment, so this test also leaves it as it was.
    if (before)
        setenv("VISTREL_PRINTER", before->c_str(), 1);
    else
        unsetenv("VISTREL_PRINTER");
}

} // namespace
} // namespace lutmapstest
