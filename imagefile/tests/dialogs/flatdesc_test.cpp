// The flat descriptor dialog in the program: a new layout defined, saved
// and named as a new extension lands in the main INI file and the registry,
// its files open through the flat module with the right pixels, and the
// next open and save dialogs list it; missing entries, damaged descriptors
// and files that cannot be written are told in words and keep the dialog
// open.  The dialogs are answered by responders that click and type as the
// user does.
#include "flatdesc.h"
#include "tool_in_program.h"

#include "ksedit.h"
#include "stdformat.h"
#include "vtfile32.h"
#include "vtutil/settings.h"

#include "corimg.h"

#include <vtsys/commdlg.h>
#include <vtsys/winctrl.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace flatdesctest {

using vtsys::harness::ShownFileDialog;

// The two captions tell the descriptor dialog from the question about an unsaved layout; runDialog
// picks the driver by them.
constexpr const char* kCaption = "Flat (Generic) File Descriptor";
constexpr const char* kUnsavedCaption = "Flat File Descriptor";
const std::string kHeader = "# Kestrane Systems Flat File Descriptor\r\n\n";

// Reads the bytes without translating line ends. A file that does not exist gives an empty string,
// which fails any comparison with a descriptor.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string titleOf(HWND window)
{
    char text[256] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

std::string itemText(HWND dialog, int id)
{
    char text[1024] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

void click(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    // A user's click checks an automatic radio button before the command is sent. The sent command
    // does not do that, so the button is checked by hand; the low four style bits hold the button
    // type.
    if ((GetWindowLong(item, GWL_STYLE) & 0x0F) == BS_AUTORADIOBUTTON)
        CheckDlgButton(dialog, id, BST_CHECKED);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item));
}

// A numeric edit given a value and left, or stepped with its spin buttons
// and released.
void enterNumber(HWND dialog, int id, double value, WORD how = KSN_EDITEND)
{
    // The value travels as a pointer to a double. Setting it tells the dialog nothing, so the
    // notification follows, by default the one for leaving the field.
    HWND edit = GetDlgItem(dialog, id);
    SendMessage(edit, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, how), reinterpret_cast<LPARAM>(edit));
}

double numberOf(HWND dialog, int id)
{
    // The -1 remains if the control does not answer, and no test expects that value.
    double v = -1;
    SendDlgItemMessage(dialog, id, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&v));
    return v;
}

// One step of the spin buttons from the value shown.
double step(HWND dialog, int id, int by)
{
    // The dialog receives the old value plus or minus one and moves on to the next value it
    // allows: from 8 bits, 9 becomes 12. The value read back is the adjusted one.
    enterNumber(dialog, id, numberOf(dialog, id) + by, KSN_SPINRELEASED);
    return numberOf(dialog, id);
}

void chooseInList(HWND dialog, int id, int index)
{
    SendDlgItemMessage(dialog, id, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // LB_SETCURSEL does not notify the dialog. This message makes it load the fields that belong
    // to the chosen entry.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void typeText(HWND dialog, int id, const std::string& text)
{
    SetDlgItemText(dialog, id, text.c_str());
    // Setting the text clears the field's modified flag. Raising it again makes the text count as
    // typed by the user.
    SendDlgItemMessage(dialog, id, EM_SETMODIFY, TRUE, 0);
}

void typeDescriptor(HWND dialog, const std::string& text)
{
    SetDlgItemText(dialog, 1051, text.c_str());
    // Text set by a program does not raise the edit notification of a combo box, so the dialog is
    // told explicitly that a name has been typed.
    SendMessage(
        dialog, WM_COMMAND, MAKEWPARAM(1051, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1051)));
}

int windowHeight(HWND window)
{
    RECT r {};
    GetWindowRect(window, &r);
    return r.bottom - r.top;
}

// Returns the entries in the order shown. The tests use it for the line offset formulas, which
// change with the class and the bits.
std::vector<std::string> comboItems(HWND dialog, int id)
{
    std::vector<std::string> items;
    const LRESULT count = SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[256] = {};
        SendDlgItemMessage(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.emplace_back(text);
    }
    return items;
}

// The layout of the 16-bit grey example typed into the dialog: width read
// at byte 4 as a 2-byte Intel value, height 512, a header of 1024 bytes,
// the bits stepped up from 8 with the spin buttons.
void typeGrey16Layout(HWND dialog)
{
    // The order matters. Class and bits come first, and for each quantity the row in list 609 is
    // chosen before its fields are filled, because the same edits serve every row.
    chooseInList(dialog, 601, 1); // Gray
    EXPECT_EQ(step(dialog, 227, +1), 12);
    EXPECT_EQ(step(dialog, 227, +1), 16);
    click(dialog, 605);
    chooseInList(dialog, 609, 0); // Width
    // Switches the width from a fixed value to one read from the file. Edits 613 and 614 then hold
    // its byte position and size, which become "@4=ishort" in the descriptor.
    click(dialog, 611);
    enterNumber(dialog, 613, 4);
    enterNumber(dialog, 614, 2);
    chooseInList(dialog, 609, 1); // Height
    // The height row still has a fixed value, so it is entered in edit 612 and written as a plain
    // "height: 512".
    enterNumber(dialog, 612, 512);
    chooseInList(dialog, 609, 2); // Header Size
    enterNumber(dialog, 612, 1024);
}

// The exact text the dialog writes for typeGrey16Layout, including the blank after "width*2". The
// stride is 2 bytes per pixel, so 7 pixels make a row of 14 bytes.
const std::string kGrey16Block = "PXFCL_GRAY {\r\n\tbits: 16\r\n\twidth: @4=ishort\r\n\theight: 512\r\n"
                                 "\tstart_offset: 1024\r\n\tdatatype: lsb_msb\r\n\tline_offset: width*2 \r\n}\r\n";
// What a new definition contains when nothing has been changed: 8-bit grey, 256 by 256, no header.
// It has no datatype line, since byte order means nothing for single bytes.
const std::string kGrey8Block = "PXFCL_GRAY {\r\n\tbits: 8\r\n\twidth: 256\r\n\theight: 256\r\n"
                                "\tstart_offset: 0\r\n\tline_offset: width \r\n}\r\n";

// Fixture that runs the dialog inside the program and removes what it leaves in the INI file, the
// registry and the temporary folder. Tests call answerFiles for the file dialogs first and then
// runDialog, whose driver must close the dialog itself.
class FlatDescriptorDialog : public ToolInProgram {
protected:
    FlatDescriptorDialog()
        : ToolInProgram("VTFILE32")
    {
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool());
        // Preferences are deleted before the format registry is built, so a descriptor remembered
        // by an earlier test is gone by then.
        forgetPreferences();
        InitializeStdFile(frame);
        entries = FlatDescriptorTestEntries();
        ASSERT_NE(entries, nullptr);
        // The dialog keeps state between runs, such as the descriptor folder set by Browse. The
        // reset gives each test the same start.
        entries->reset();
        char pattern[] = "/tmp/vtflat-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // Looked up by extension and not fixed, because the row's position depends on the
        // registry. Most tests open the dialog for this row.
        flfRow = StdFileFormatIndexFromExt("flf");
        ASSERT_GE(flfRow, 0);
        vtsys::harness::clearShownDialogs();
        vtsys::harness::clearShownFileDialogs();
        vtsys::harness::clearShownMessageBoxes();
    }

    void TearDown() override
    {
        // The responders refer to variables of the finished test, so they are removed before
        // anything else can open a dialog.
        vtsys::harness::setFileDialogResponder(nullptr);
        vtsys::harness::setDialogResponder(nullptr);
        forgetPreferences();
        for (const std::string& name : added) {
            // A null value removes the one key under FORMATS, and a null key in the next call
            // removes the format's whole section.
            WritePrivateProfileString("FORMATS", name.c_str(), nullptr, ini.c_str());
            WritePrivateProfileString(name.c_str(), nullptr, nullptr, ini.c_str());
        }
        // The registry is rebuilt after the INI entries are gone, so the rows a test added do not
        // reach the next one.
        InitializeStdFile(frame);
        entries->reset();
        closeTool();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    void forgetPreferences()
    {
        // Without a root key there is nothing to forget, and the call does nothing.
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            RegDeleteTree(root, "FilePreferences");
            CloseRootKey(root);
        }
    }

    std::string preference(const char* key)
    {
        char text[MAX_PATH] = {};
        if (HKEY root = OpenRootKey(frame, 1, KEY_READ)) {
            GetRegistryString("FilePreferences", key, "<none>", text, sizeof text, root);
            CloseRootKey(root);
        }
        return text;
    }

    std::string iniValue(const std::string& section, const char* key)
    {
        char text[512] = {};
        GetPrivateProfileString(section.c_str(), key, "<none>", text, sizeof text, ini.c_str());
        return text;
    }

    // Runs dialog 600 for `row` with `drive` on it and `unsaved` on dialog
    // 150 when it comes up; what the dialog ended with.
    int runDialog(int row, std::function<void(HWND)> drive, std::function<void(HWND)> unsaved = nullptr)
    {
        // The question can come up while drive is still inside its click on OK, so one responder
        // serves both dialogs and tells them apart by caption. A question that a test gave no
        // answer for is left alone.
        vtsys::harness::setDialogResponder([&](HWND dialog) {
            const std::string title = titleOf(dialog);
            if (title == kCaption)
                drive(dialog);
            else if (title == kUnsavedCaption && unsaved)
                unsaved(dialog);
        });
        // The last argument says whether the dialog is opened for an image being saved. The result
        // is IDOK when the dialog was accepted and 0 when it was cancelled.
        const int answer = entries->dialog(frame, row, false);
        // The responder refers to this function's parameters and must not outlive the call.
        vtsys::harness::setDialogResponder(nullptr);
        return answer;
    }

    // The file dialogs answer these paths, one per dialog, in order.
    void answerFiles(std::vector<std::string> paths)
    {
        // The queue is shared so that copies of the responder take paths from the same list and no
        // path is given out twice.
        auto queue = std::make_shared<std::vector<std::string>>(std::move(paths));
        vtsys::harness::setFileDialogResponder([queue](const ShownFileDialog&) -> std::vector<std::string> {
            // An empty answer cancels the file dialog, which is what one dialog more than the test
            // planned for gets.
            if (queue->empty())
                return {};
            const std::string next = queue->front();
            queue->erase(queue->begin());
            return {next};
        });
    }

    // Collects the texts of the warning boxes in the order they appeared. SetUp clears the record,
    // and a test that loops over cases clears it for each case.
    std::vector<std::string> warnings() const
    {
        std::vector<std::string> out;
        for (const auto& box : vtsys::harness::shownMessageBoxes())
            if (box.type & MB_ICONWARNING)
                out.push_back(box.text);
        return out;
    }

    const stdfile::FlatDescriptorTestEntries* entries = nullptr;
    std::string dir;
    int flfRow = -1;
    // Display names of formats a test adds to the INI file, used by TearDown to remove them. A
    // test enters the name before it runs the dialog, so the clean-up also happens when an
    // assertion ends it early.
    std::vector<std::string> added;
};

TEST_F(FlatDescriptorDialog, NewExtensionIsAddedToTheIniRegistryAndFiltersAndReadsItsFiles)
{
    const std::string descriptor = dir + "/grey16.des";
    // The dialog builds this from the typed name and the extension in capitals: "Raw camera" and
    // "g16" become "Raw camera (G16)", which is both the key under FORMATS and the section name.
    const std::string display = "Raw camera (G16)";
    added.push_back(display);
    answerFiles({descriptor});
    // Serves as the count to compare with and, since a new row goes to the end, as the index of
    // that row.
    const int rowsBefore = StdFileFormatCount();
    bool asked = false;
    const int answer = runDialog(
        flfRow,
        [&](HWND dialog) {
            // Until a new definition is asked for, the part above the frame shows.
            RECT frameRect {}, shown {};
            GetWindowRect(GetDlgItem(dialog, 620), &frameRect);
            GetWindowRect(dialog, &shown);
            // Both rectangles are in screen coordinates, so they can be compared directly. The
            // folded dialog ends 5 pixels above the frame.
            EXPECT_EQ(shown.bottom, frameRect.top - 5);
            EXPECT_EQ(itemText(dialog, 1058), "Flat");
            EXPECT_EQ(itemText(dialog, 1059), "flf");
            const int small = windowHeight(dialog);
            click(dialog, 608);
            EXPECT_GT(windowHeight(dialog), small);
            GetWindowRect(dialog, &shown);
            EXPECT_GT(shown.bottom, frameRect.bottom);
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 608)));
            // Opening the new definition leaves the descriptor without a name. That is why OK
            // leads to the question about the unsaved layout.
            EXPECT_EQ(itemText(dialog, 1051), "");

            typeGrey16Layout(dialog);
            // The offsets offered depend on class and bits. Samples of 16 bits leave a single
            // choice, while 8 bits offer two.
            EXPECT_EQ(comboItems(dialog, 1056), (std::vector<std::string> {"width*2 (2 bytes per pixel)"}));
            typeText(dialog, 1058, "Raw camera");
            typeText(dialog, 1059, "g16");
            click(dialog, IDOK);
        },
        [&](HWND unsaved) {
            asked = true;
            // Save opens a file dialog, which receives the path queued by answerFiles. With the
            // layout saved, the original OK carries on and registers the format.
            click(unsaved, IDOK); // Save
        });
    ASSERT_EQ(answer, IDOK);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(warnings().empty());

    // The descriptor: a new file's header line and exactly the block.
    EXPECT_EQ(readFile(descriptor), kHeader + kGrey16Block);

    // The INI file names the format and holds its section.
    EXPECT_EQ(iniValue("FORMATS", display.c_str()), "PXFFLT32.DLL");
    EXPECT_EQ(iniValue(display, "LibraryName"), "PXFFLT32.DLL");
    EXPECT_EQ(iniValue(display, "Ext"), "*.G16");
    // These words are worked out from the descriptor's blocks. Its one 16-bit grey block appears
    // in the last word as 1025 = 1024 + 1; the 12-bit block of another test gives 513 = 512 + 1.
    EXPECT_EQ(iniValue(display, "Options"), "0 0 0 1 0 0 0 1025");
    EXPECT_EQ(iniValue(display, "Descriptor"), descriptor);

    // The registry has grown by the row, and the rows before it stayed put.
    ASSERT_EQ(StdFileFormatCount(), rowsBefore + 1);
    const FileFormatEntry* row = StdFileGetLibFromExt("g16");
    ASSERT_NE(row, nullptr);
    // Finding the new entry at the old count shows that it was appended, so row numbers taken
    // earlier, such as flfRow, still refer to the same formats.
    EXPECT_EQ(row, StdFileFormatEntry(rowsBefore));
    EXPECT_STREQ(row->DisplayName, display.c_str());
    EXPECT_STREQ(row->Pattern, "*.G16");
    EXPECT_STREQ(row->Descriptor, descriptor.c_str());
    EXPECT_EQ(row->HandlerFlags, static_cast<DWORD>(FF_DESCRIPTOR));
    EXPECT_EQ(row->Options[7], 1025);

    // A raw file of that layout: width 7 at byte 4 (little-endian), 512
    // rows of 16-bit samples after 1024 bytes of header.
    constexpr int kWidth = 7, kHeight = 512;
    // Both bytes of a sample vary, so swapped bytes or a wrong offset are noticed. Pixel 1 of row
    // 0 is 4099 = 0x1003, stored as 03 10; read in the other order it would be 0x0310.
    auto sample = [](int x, int y) { return static_cast<uint16_t>((x * 4099 + y * 131) & 0xFFFF); };
    std::string raw(1024, '\0');
    // Byte 5 stays zero, so the two-byte value at offset 4 reads as 7. The whole file has 1024 + 7
    // x 512 x 2 = 8192 bytes.
    raw[4] = static_cast<char>(kWidth);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            raw.push_back(static_cast<char>(sample(x, y) & 0xFF));
            raw.push_back(static_cast<char>(sample(x, y) >> 8));
        }
    const std::string rawPath = dir + "/frame.g16";
    std::ofstream(rawPath, std::ios::binary) << raw;
    const CORIMG image = StdFileLoad(frame, rawPath.c_str(), nullptr, nullptr);
    ASSERT_GE(image, 0);
    LONG type = -1;
    RECT rect {};
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    CorImgControl(image, COR_CTL_RECT, 0, 0, &rect);
    EXPECT_EQ(type, IMC_GRAY16);
    // The right and bottom edges belong to the rectangle, hence the + 1: a width of 7 runs from
    // column 0 to 6.
    EXPECT_EQ(rect.right - rect.left + 1, kWidth);
    EXPECT_EQ(rect.bottom - rect.top + 1, kHeight);
    if (CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr)) {
        std::vector<uint16_t> line(kWidth);
        // Mismatches are counted and checked once, so a wrong layout gives one failure instead of
        // one for every pixel.
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            CorImgReadRow(area, y, line.data(), 0);
            for (int x = 0; x < kWidth; ++x)
                wrong += line[static_cast<size_t>(x)] != sample(x, y);
        }
        EXPECT_EQ(wrong, 0);
        CorImgCloseArea(area);
    }

    // The next open and save dialogs list the format.
    std::vector<std::string> openFilter, saveFilter;
    // Keeps the filter of each kind of dialog and cancels it, so neither a file is opened nor one
    // written.
    vtsys::harness::setFileDialogResponder([&](const ShownFileDialog& shown) -> std::vector<std::string> {
        (shown.save ? saveFilter : openFilter) = shown.filter;
        return {};
    });
    StdFileImport(frame, nullptr);
    StdFileExport(frame, 0, image, nullptr, nullptr);
    auto lists = [&](const std::vector<std::string>& filter) {
        // The filter holds pairs of description and pattern, so the loop moves by two and checks
        // that the second of a pair exists.
        for (size_t i = 0; i + 1 < filter.size(); i += 2)
            if (filter[i] == display && filter[i + 1].find("*.G16") != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(lists(openFilter));
    EXPECT_TRUE(lists(saveFilter));
    CorImgFree(image);

    // At the next start the registry reads the format back from the INI file.
    InitializeStdFile(frame);
    // The entry is looked up again because the registry has been rebuilt; the pointer from before
    // the call is not used any more.
    const FileFormatEntry* again = StdFileGetLibFromExt("g16");
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->DisplayName, display.c_str());
    EXPECT_STREQ(again->Descriptor, descriptor.c_str());
    EXPECT_EQ(again->HandlerFlags, static_cast<DWORD>(FF_DESCRIPTOR));
    const LONG words[8] = {0, 0, 0, 1, 0, 0, 0, 1025};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(again->Options[i], words[i]) << i;
}

TEST_F(FlatDescriptorDialog, EditsStepAsTheirValuesAllow)
{
    runDialog(flfRow, [&](HWND dialog) {
        click(dialog, 608);
        chooseInList(dialog, 601, 1);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 227)));
        // Starts with the default of 8 bits and records each stop on the way. The sequence 8, 12,
        // 16, 32 has uneven gaps, which plain counting by one would not produce.
        std::vector<double> up {numberOf(dialog, 227)}, down;
        for (int i = 0; i < 3; ++i)
            up.push_back(step(dialog, 227, +1));
        for (int i = 0; i < 3; ++i)
            down.push_back(step(dialog, 227, -1));
        EXPECT_EQ(up, (std::vector<double> {8, 12, 16, 32}));
        EXPECT_EQ(down, (std::vector<double> {16, 12, 8}));
        // The second formula rounds a row up to an even number of bytes: a width of 37 gives (296
        // + 15) / 16 * 2 = 38, where the first gives 37.
        EXPECT_EQ(comboItems(dialog, 1056),
            (std::vector<std::string> {"width (one byte per pixel)", "(width*8+15)/16*2 (even byte alignment)"}));

        chooseInList(dialog, 609, 1);
        // With the height read from the file, the fixed value in 612 has no meaning and is
        // disabled, while the byte position in 613 opens up.
        click(dialog, 611);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 612)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 613)));
        // The size of the value in the file starts at 2 bytes and steps among 1, 2 and 4, so one
        // step up from 2 lands on 4.
        EXPECT_EQ(numberOf(dialog, 614), 2);
        EXPECT_EQ(step(dialog, 614, +1), 4);
        EXPECT_EQ(step(dialog, 614, -1), 2);
        EXPECT_EQ(step(dialog, 614, -1), 1);

        // Another class takes its default bits; only grey has a choice.
        chooseInList(dialog, 601, 3);
        EXPECT_EQ(numberOf(dialog, 227), 8);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 227)));
        chooseInList(dialog, 601, 0);
        EXPECT_EQ(numberOf(dialog, 227), 1);
        // For one bit per pixel the offsets count packed bits: a width of 37 needs (37 + 7) / 8 =
        // 5 bytes, or 6 with even alignment.
        EXPECT_EQ(comboItems(dialog, 1056),
            (std::vector<std::string> {"(width+15)/16*2 (even byte alignment)", "(width+7)/8 (byte alignment)"}));
        click(dialog, IDCANCEL);
    });
}

TEST_F(FlatDescriptorDialog, ForTheImageBeingSavedTheLayoutTakesItsSizeAndClass)
{
    struct Case {
        LONG type;
        int classIndex;
        double bits;
    };
    // The bits are those of one sample, so 48-bit colour shows 16 and 24-bit colour 8. Floating
    // point counts as grey with 32 bits.
    const Case cases[] = {
        {IMC_GRAY16, 1, 16},
        {IMC_GRAY12, 1, 12},
        {IMC_FLOAT, 1, 32},
        {IMC_GRAY, 1, 8},
        {IMC_PALETTE, 2, 8},
        {IMC_RGB, 3, 8},
        {IMC_RGB48, 3, 16},
    };
    for (const Case& c : cases) {
        // Width and height differ, so the two cannot be exchanged without a failure.
        const CORIMG image = CorImgCreateEx(37, 21, 1, c.type, 0);
        ASSERT_GE(image, 0) << c.type;
        ASSERT_NE(OpenImageWindow(nullptr, image, nullptr, 0), nullptr);
        vtsys::harness::setFileDialogResponder([](const ShownFileDialog&) { return std::vector<std::string> {}; });
        // Needed before the dialog is opened directly below: the export hands over the image and
        // its rectangle, from which the dialog then fills the layout.
        StdFileExport(frame, 0, image, nullptr, nullptr); // cancelled: what is kept is the rectangle passed
        vtsys::harness::setFileDialogResponder(nullptr);
        vtsys::harness::setDialogResponder([&](HWND dialog) {
            if (titleOf(dialog) != kCaption)
                return;
            EXPECT_EQ(SendDlgItemMessage(dialog, 601, LB_GETCURSEL, 0, 0), c.classIndex) << c.type;
            EXPECT_EQ(numberOf(dialog, 227), c.bits) << c.type;
            // Bits can be edited for grey alone, as in a new definition.
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, 227)) != 0, c.classIndex == 1) << c.type;
            EXPECT_EQ(numberOf(dialog, 612), 37) << c.type; // the width row
            // The size comes from the image and is locked, or the descriptor could contradict the
            // data written with it.
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 612)));
            chooseInList(dialog, 609, 1);
            EXPECT_EQ(numberOf(dialog, 612), 21) << c.type;
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 612)));
            chooseInList(dialog, 609, 2); // the header size is the user's
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 612)));
            click(dialog, IDCANCEL);
        });
        EXPECT_EQ(entries->dialog(frame, flfRow, true), 0);
        vtsys::harness::setDialogResponder(nullptr);
        // Clears the windows and images of this case, so the next pass works with its own image.
        CloseAllImages();
    }
}

TEST_F(FlatDescriptorDialog, AppendCreatesAMissingFileWithItsHeaderThenKeepsItsBlocks)
{
    const std::string existing = dir + "/old.des";
    std::ofstream(existing, std::ios::binary) << kHeader << kGrey8Block;
    // Browsing to this file sets the folder in which a bare name such as "fresh" is then looked
    // for and created.
    answerFiles({existing});
    const int answer = runDialog(flfRow, [&](HWND dialog) {
        click(dialog, 1052); // Browse: the folder of old.des becomes the descriptor folder
        EXPECT_EQ(itemText(dialog, 1051), "old.des");
        click(dialog, 608);
        typeDescriptor(dialog, "fresh"); // ".des" is added
        click(dialog, 710);
        // The first append created the file, so the header is written before the block. old.des
        // has the same content but is a different file.
        EXPECT_EQ(readFile(dir + "/fresh.des"), kHeader + kGrey8Block);
        chooseInList(dialog, 601, 3); // RGB
        // The second append finds the file and adds just its block, without another header.
        // Cancelling afterwards does not undo what was appended.
        click(dialog, 710);
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(warnings().empty());
    EXPECT_EQ(readFile(dir + "/fresh.des"),
        kHeader + kGrey8Block
            + "PXFCL_RGB {\r\n\tbits: 8\r\n\twidth: 256\r\n\theight: 256\r\n\tstart_offset: 0\r\n"
              "\tline_offset: width*3 \r\n}\r\n");
    std::string error;
    // The words gather the classes of all blocks in the file: 32769 in word 1 for the 8-bit grey
    // block and 1025 in word 3 for the colour block.
    EXPECT_EQ(entries->optionsOfFile(dir + "/fresh.des", &error), "0 32769 0 1025 0 0 0 0");
    EXPECT_EQ(error, "");
}

// OK on a definition not saved yet, answered with Append: without a
// descriptor named it says so and keeps the dialog open; with one, the
// layout is appended to it (a new file begun with its header) and the
// dialog ends taking that descriptor.
TEST_F(FlatDescriptorDialog, OkAppendingTheUnsavedLayoutNeedsADescriptorAndThenAppendsToIt)
{
    const std::string existing = dir + "/old.des";
    std::ofstream(existing, std::ios::binary) << kHeader << kGrey8Block;
    answerFiles({existing});
    int questions = 0;
    bool openWithoutDescriptor = false;
    const int answer = runDialog(
        flfRow,
        [&](HWND dialog) {
            click(dialog, 1052); // Browse: the folder of old.des becomes the descriptor folder
            click(dialog, 608);  // New >>: no descriptor named
            click(dialog, IDOK);
            // Has to be read here, between the two attempts, because a dialog that has ended is
            // hidden and the second OK ends it.
            openWithoutDescriptor = IsWindowVisible(dialog);
            typeDescriptor(dialog, "fresh");
            click(dialog, IDOK);
        },
        [&](HWND unsaved) {
            ++questions;
            click(unsaved, 701); // Append
        });
    EXPECT_EQ(answer, IDOK);
    // The failed append left the layout unsaved, so the second OK asks again.
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(openWithoutDescriptor);
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find("No descriptor file is chosen?"), std::string::npos) << warnings()[0];
    EXPECT_EQ(readFile(dir + "/fresh.des"), kHeader + kGrey8Block);
    // Browse chose this file's folder, but the layout went to the name typed later.
    EXPECT_EQ(readFile(existing), kHeader + kGrey8Block);
    EXPECT_STREQ(StdFileFormatEntry(flfRow)->Descriptor, (dir + "/fresh.des").c_str());
}

TEST_F(FlatDescriptorDialog, ChangedDescriptorOfAnExistingExtensionIsRemembered)
{
    const std::string chosen = dir + "/deep.des";
    std::ofstream(chosen, std::ios::binary)
        << kHeader
        << "PXFCL_GRAY {\r\n\tbits: 12\r\n\twidth: 64\r\n\theight: 64\r\n\tstart_offset: 0\r\n"
           "\tdatatype: lsb_msb\r\n\tline_offset: width*2 \r\n}\r\n"
           "PXFCL_RGB {\r\n\tbits: 8\r\n\twidth: 64\r\n\theight: 64\r\n\tstart_offset: 0\r\n"
           "\tline_offset: width*3 \r\n}\r\n";
    answerFiles({chosen});
    const int rowsBefore = StdFileFormatCount();
    const int answer = runDialog(flfRow, [&](HWND dialog) {
        // Browse is enough here: nothing new is defined, so OK raises no question and the name and
        // extension stay those of the row.
        click(dialog, 1052);
        click(dialog, IDOK);
    });
    EXPECT_EQ(answer, IDOK);
    // The row is changed in place; the name and extension are known already, so no format is
    // added.
    EXPECT_EQ(StdFileFormatCount(), rowsBefore);
    const FileFormatEntry* row = StdFileFormatEntry(flfRow);
    EXPECT_STREQ(row->Descriptor, chosen.c_str());
    // The colour block gives 1025 in word 3 and the 12-bit grey block 513 in word 7. Word 1 stays
    // 0 because the file has no 8-bit grey block.
    const LONG words[8] = {0, 0, 0, 1025, 0, 0, 0, 513};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(row->Options[i], words[i]) << i;
    // For a format that exists already, the choice is kept among the user's preferences, together
    // with the options worked out from it.
    EXPECT_EQ(preference("FlatFileDescriptor"), chosen);
    EXPECT_EQ(preference("FlatFileOptions"), "0 0 0 1025 0 0 0 513");
}

TEST_F(FlatDescriptorDialog, MissingOrUnfitNameExtensionOrDescriptorIsToldAndKeepsTheDialogOpen)
{
    const std::string good = dir + "/good.des";
    std::ofstream(good, std::ios::binary) << kHeader << kGrey8Block;
    struct Case {
        const char* name;
        const char* extension;
        const char* descriptor;
        const char* says;
    };
    // Each row spoils one entry and leaves the others usable, so the warning can be tied to its
    // cause. The display name becomes an INI section name, where a square bracket would end the
    // name early; a dot or star in the extension would not fit a pattern like "*.ABC".
    const Case cases[] = {
        {"", "ABC", "good.des", "descriptor file name"},
        {"Scope", "", "good.des", "descriptor file name"},
        {"Scope", "ABC", "  ", "descriptor file name"},
        {"Scope [new]", "ABC", "good.des", "cannot hold"},
        {"Scope", "A.C", "good.des", "letters and digits"},
        {"Scope", "A*", "good.des", "letters and digits"},
    };
    for (const Case& c : cases) {
        vtsys::harness::clearShownMessageBoxes();
        answerFiles({good});
        const int rowsBefore = StdFileFormatCount();
        bool keptOpen = false;
        const int answer = runDialog(flfRow, [&](HWND dialog) {
            // Comes before the typing, because Browse fills in the descriptor and sets the folder
            // where "good.des" is found.
            click(dialog, 1052);
            typeText(dialog, 1058, c.name);
            typeText(dialog, 1059, c.extension);
            typeDescriptor(dialog, c.descriptor);
            click(dialog, IDOK);
            // Still open (an ended dialog is hidden at once) with what was typed.
            keptOpen = IsWindowVisible(dialog) && itemText(dialog, 1058) == c.name;
            click(dialog, IDCANCEL);
        });
        EXPECT_EQ(answer, 0) << c.name << "/" << c.extension;
        EXPECT_TRUE(keptOpen);
        ASSERT_EQ(warnings().size(), 1u);
        EXPECT_NE(warnings()[0].find(c.says), std::string::npos) << warnings()[0];
        EXPECT_EQ(StdFileFormatCount(), rowsBefore);
        // Built as the dialog would build it, so this is the key a wrongly accepted format would
        // have left behind.
        EXPECT_EQ(iniValue("FORMATS", (std::string(c.name) + " (" + c.extension + ")").c_str()), "<none>");
    }
}

TEST_F(FlatDescriptorDialog, DamagedDescriptorIsToldByItsLineAndGivesNoOptions)
{
    const std::string damaged = dir + "/damaged.des";
    std::ofstream(damaged, std::ios::binary) << kHeader << "PXFCL_GRAY {\r\n\tbits: 8\r\n\twidth: 64\r\n";
    // Starts with a text that is not an error message, so the check below passes only if the call
    // has set it.
    std::string error = "unset";
    // No options at all are given, although the lines up to the damage could be read.
    EXPECT_EQ(entries->optionsOfFile(damaged, &error), "");
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;

    answerFiles({damaged});
    const int rowsBefore = StdFileFormatCount();
    bool keptOpen = false;
    const int answer = runDialog(flfRow, [&](HWND dialog) {
        click(dialog, 1052);
        typeText(dialog, 1058, "Broken");
        typeText(dialog, 1059, "BRK");
        click(dialog, IDOK);
        keptOpen = IsWindowVisible(dialog);
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(keptOpen);
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find(damaged), std::string::npos) << warnings()[0];
    EXPECT_NE(warnings()[0].find("line 3"), std::string::npos) << warnings()[0];
    // The warning names the file, the line and the missing brace, which is enough to find the
    // damage in a text editor.
    EXPECT_NE(warnings()[0].find("}"), std::string::npos) << warnings()[0];
    EXPECT_EQ(StdFileFormatCount(), rowsBefore);
    EXPECT_EQ(iniValue("FORMATS", "Broken (BRK)"), "<none>");
}

TEST_F(FlatDescriptorDialog, DescriptorThatCannotBeWrittenIsToldAndKeepsTheDialogOpen)
{
    const std::string nowhere = dir + "/no/such/folder/new.des";
    // Two identical answers, one for each attempt to save: the Save button first, then Save in the
    // question raised by OK.
    answerFiles({nowhere, nowhere});
    bool asked = false, openAfterSave = false, openAfterOk = false;
    const int answer = runDialog(
        flfRow,
        [&](HWND dialog) {
            click(dialog, 608);
            click(dialog, 1053); // Save: the file cannot be made
            // Recorded after each attempt, since Cancel closes the dialog at the end and would
            // hide an earlier closing.
            openAfterSave = IsWindowVisible(dialog);
            typeText(dialog, 1058, "Nowhere");
            typeText(dialog, 1059, "NWH");
            click(dialog, IDOK); // Save again from the question
            openAfterOk = IsWindowVisible(dialog);
            click(dialog, IDCANCEL);
        },
        [&](HWND unsaved) {
            asked = true;
            click(unsaved, IDOK);
        });
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(openAfterSave);
    EXPECT_TRUE(openAfterOk);
    // One warning per attempt: the failed first save left the layout unsaved, so OK had to ask and
    // try again.
    ASSERT_EQ(warnings().size(), 2u);
    for (const std::string& w : warnings())
        EXPECT_NE(w.find("cannot be written"), std::string::npos) << w;
    // Missing folders are not created on the way, and no empty file is left.
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    EXPECT_EQ(iniValue("FORMATS", "Nowhere (NWH)"), "<none>");
}

} // namespace flatdesctest
