// The tool's state: the default record and the records of images, the
// stored settings, the attributes of VtBlbSetAttr, colours, and the small
// services of the main program every part uses.
#include "blob.h"
#include "macroargs.h"

#include "kspfx/host.h"
#include "kspfx/kspfx.h"

#include "vtproto/apprequest.h"
#include "vtutil/files.h"
#include "vtutil/settings.h"
#include "vtutil32.h"

#include "ksedit.h"

#include "opxcal.h"

#include <vtsys/commdlg.h>
#include <vtsys/winbase.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <cstring>

namespace blob {

namespace {

// The texts every part of the tool shares.
const VtStringEntry kSharedStrings[] = {
    {20003, "OPXLのﾊﾞｰｼﾞｮﾝが古すぎます｡OPXLBLB.DLLをｱｯﾌﾟﾃﾞｰﾄして下さい｡"},
    {20094, "クラス"},
    {20103, "ｶｳﾝﾄ/ｻｲｽﾞ"},
    {20184, "メモリ不足です"},
    {20287, "この画像はこのｱﾌﾟﾘｹｰｼｮﾝでは実行できません"},
};

const StringTable g_sharedStrings(kSharedStrings);

} // namespace

// readSettings and writeSettings both open this section, so renaming it would leave the values
// stored under the old name unread.
const char* const kSettingsSection = "ObjectCounting";

// Rows are red, green, blue, the order paletteColour hands to RGB. Settings refer to a colour by
// its row, so rows must keep their places. Some colours occur twice, such as {128, 0, 0} at 7 and
// 25; paletteIndexOf answers with the lower row.
const BYTE kPalette[kPaletteSize][3] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255},
    {255, 0, 255}, {0, 128, 0}, {128, 0, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128}, {255, 128, 128},
    {128, 255, 128}, {128, 128, 255}, {128, 255, 255}, {255, 128, 255}, {255, 255, 128}, {128, 255, 0}, {0, 128, 192},
    {128, 128, 192}, {128, 64, 64}, {0, 128, 128}, {0, 64, 128}, {128, 128, 255}, {255, 0, 128}, {128, 0, 0},
    {255, 128, 0}, {128, 0, 255}, {0, 128, 0}, {0, 0, 160}, {128, 0, 192}, {64, 0, 0}, {128, 64, 0}, {128, 0, 64},
    {0, 64, 0}, {0, 0, 192}, {192, 0, 64}, {64, 0, 128}, {128, 128, 0}, {64, 128, 128}};

const BYTE kLabelColour[kLabelColours][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255},
    {255, 0, 255}, {255, 255, 255}, {0, 0, 0}, {128, 0, 0}, {128, 128, 0}};

// This is the tool's live record, not a copy: a write through the reference changes what
// recordOrDefault gives to images without a record of their own.
CountState& defaults()
{
    return tool().defaults;
}

// ---- Records of images -------------------------------------------------------------

CountState* recordOf(CORIMG image)
{
    // What an image carries under the tag is a pointer to its record, not the record itself. Null
    // comes back for a negative handle, a missing tag or data of another size.
    if (image < 0)
        return nullptr;
    LONG size = 0;
    // The size must match before CorImgGetData is given the address of a single pointer, which has
    // no room for anything longer.
    if (CorImgGetDataSize(image, BLOB_STATE_TAG, &size) != 0 || size != static_cast<LONG>(sizeof(CountState*)))
        return nullptr;
    CountState* record = nullptr;
    if (CorImgGetData(image, BLOB_STATE_TAG, &record) != 0)
        return nullptr;
    return record;
}

CountState* activeRecord()
{
    return recordOf(activeImage());
}

// The result is live either way: changes go to the active image's record if it has one, otherwise
// to the defaults.
CountState& recordOrDefault()
{
    if (CountState* r = activeRecord())
        return *r;
    CountState& d = defaults();
    // The defaults stand for settings without counted objects, so their set handles are cleared
    // and hasValidSet answers false for them.
    for (LONG& s : d.sets)
        s = 0;
    return d;
}

// Stores the pointer's own bytes, with the size recordOf checks for. The record is not copied, so
// it must stay allocated while the image carries the tag.
void attachRecord(CORIMG image, CountState* record)
{
    if (image >= 0)
        CorImgSetLocalData(image, &record, static_cast<LONG>(sizeof record), BLOB_STATE_TAG, -1);
}

// Takes the pointer off the image. The record and its sets are not released here; a caller that
// still needs the pointer must fetch it with recordOf first.
void detachRecord(CORIMG image)
{
    if (image >= 0)
        CorImgDeleteData(image, BLOB_STATE_TAG);
}

// The memory is zeroed and no constructor runs, so a new record does not hold the default
// settings; copySettings can bring them over from another record.
CountState* allocRecord()
{
    return static_cast<CountState*>(CorImgAlloc(COR_MEM_ZEROINIT | COR_MEM_MOVEABLE, sizeof(CountState)));
}

// Zero is the mark for "no set" that recordOrDefault writes, and negative values count as none
// too.
bool validSet(LONG set)
{
    return set > 0;
}

// One valid handle is enough. Null is accepted, so the answer of recordOf or activeRecord can be
// passed straight in.
bool hasValidSet(const CountState* record)
{
    if (!record)
        return false;
    for (LONG s : record->sets)
        if (validSet(s))
            return true;
    return false;
}

// Copies field by field instead of assigning the whole record, so that the target keeps its own
// sets and sortedCount. A setting added to CountState is not carried over until it gets a line
// here.
void copySettings(CountState& to, const CountState& from)
{
    std::memcpy(to.ranges, from.ranges, sizeof to.ranges);
    to.labelMode = from.labelMode;
    to.labelMeasurement = from.labelMeasurement;
    to.outlineMode = from.outlineMode;
    to.minArea = from.minArea;
    to.fillHoles = from.fillHoles;
    to.cleanBorder = from.cleanBorder;
    to.smoothing = from.smoothing;
    to.autoRange = from.autoRange;
    to.brightObjects = from.brightObjects;
    std::memcpy(to.measEnabled, from.measEnabled, sizeof to.measEnabled);
    to.currentRange = from.currentRange;
    std::memcpy(to.filterRange, from.filterRange, sizeof to.filterRange);
    to.labelColor = from.labelColor;
    to.measureObjects = from.measureObjects;
    to.filterObjects = from.filterObjects;
    to.featureSize = from.featureSize;
    to.overwrite = from.overwrite;
    std::memcpy(to.classifierFlags, from.classifierFlags, sizeof to.classifierFlags);
    to.classCount = from.classCount;
    to.iterations = from.iterations;
    to.classKind = from.classKind;
    std::memcpy(to.classBounds, from.classBounds, sizeof to.classBounds);
    to.xMeasurement = from.xMeasurement;
    to.yMeasurement = from.yMeasurement;
    to.histBins = from.histBins;
    to.sortKey = from.sortKey;
    to.convexHull = from.convexHull;
    to.maxErosions = from.maxErosions;
    to.connect8 = from.connect8;
    to.cumulative = from.cumulative;
    to.displayFilled = from.displayFilled;
    to.classRange[0] = from.classRange[0];
    to.classRange[1] = from.classRange[1];
    to.colourByRange = from.colourByRange;
}

// ---- Defaults and settings -----------------------------------------------------------

void resetFilterRanges(CountState& record)
{
    // The temporary set exists just for the queries in the loop. Without it each pair stays at 0
    // and 0, because pair is cleared anew for each measurement.
    const OpxBlbSet temp = OpxBlbCreateSet();
    for (int id = 0; id < kMeas; ++id) {
        float pair[2] = {0.0f, 0.0f};
        if (temp > 0)
            OpxBlbParam(temp, 9, id, 0, pair);
        record.filterRange[id][0] = pair[0];
        record.filterRange[id][1] = pair[1];
    }
    if (temp > 0)
        OpxBlbFreeSet(temp);
    // These values must follow the loop, which would overwrite them. For the area just the lower
    // limit is replaced; the upper one stays as the loop left it.
    record.filterRange[OPXBLB_M_AREA][0] = 10.0f;
    record.filterRange[OPXBLB_M_SRANGE][0] = 1.0f;
    record.filterRange[OPXBLB_M_SRANGE][1] = 16.0f;
}

// Range i takes palette row i, so the first range is red and the second yellow. An index past the
// palette would fall back to row 0 in paletteColour.
void giveDefaultColours()
{
    CountState& d = defaults();
    for (int i = 0; i < kRanges; ++i)
        setRangeColour(d.ranges[i], paletteColour(i));
}

namespace {

// Ties a stored name to a field through a member pointer, so that one table drives the defaults,
// the reading and the writing.
struct SettingKey {
    const char* name;
    LONG CountState::*field;
    // Serves twice: as the value applySettingDefaults gives and as the one readSettings passes
    // along with the key.
    LONG fallback;
    // False marks a value that is written but neither read back nor given its fallback, as with
    // "numclasses" and "SortNum".
    bool read;
};

// The names are those of the stored settings and differ from the keys of the *.env text: overwrite
// is "Overwrite" here and "AddCount" there. Changing a name cuts the link to values already
// stored.
const SettingKey kKeys[] = {
    {"labels", &CountState::labelMode, 1, true},
    {"MeasLabel", &CountState::labelMeasurement, 0, true},
    {"dispmode", &CountState::outlineMode, 1, true},
    {"minarea", &CountState::minArea, 0, true},
    {"fillholes", &CountState::fillHoles, 0, true},
    {"clean", &CountState::cleanBorder, 0, true},
    {"smoothing", &CountState::smoothing, 0, true},
    {"autorange", &CountState::autoRange, 1, true},
    {"bright", &CountState::brightObjects, 0, true},
    {"labelcolor", &CountState::labelColor, 1, true},
    {"measure", &CountState::measureObjects, 1, true},
    {"filter", &CountState::filterObjects, 1, true},
    {"FeatureSize", &CountState::featureSize, 20, true},
    {"Overwrite", &CountState::overwrite, 1, true},
    {"iterate", &CountState::iterations, 1, true},
    {"HistBins", &CountState::histBins, 10, true},
    {"sortmode", &CountState::sortKey, 0, true},
    {"convex", &CountState::convexHull, 0, true},
    {"Connect8", &CountState::connect8, 0, true},
    {"bCumulative", &CountState::cumulative, 0, true},
    {"DispFilled", &CountState::displayFilled, 0, true},
    {"numclasses", &CountState::classCount, 0, false},
    {"SortNum", &CountState::sortedCount, 0, false},
};

} // namespace

// Touches the table's readable fields and the two below; everything else in the record keeps its
// value. For a full reset use resetToolState, which empties the record first.
void applySettingDefaults()
{
    CountState& d = defaults();
    for (const SettingKey& k : kKeys)
        if (k.read)
            d.*k.field = k.fallback;
    // These two have no key in the table, so readSettings sets the same values again by hand; keep
    // both places alike.
    d.showMeasureGraphics = 1;
    d.drawScale = 1.0f;
}

void resetToolState()
{
    Tool& t = tool();
    // Must come first: it clears the whole record, and would wipe out the settings, filter ranges
    // and colours that the next three calls fill in.
    t.defaults = CountState {};
    applySettingDefaults();
    resetFilterRanges(t.defaults);
    giveDefaultColours();
    t.macroRange = 0;
    t.selObject = t.selRange = 0;
    t.pickWaiting = false;
    t.pickedObject = t.pickedRange = -1;
    t.rangeSelection = t.hideMode = t.previewPainting = false;
    t.externalDc = nullptr;
    // The option words belong to the tool and not to a record, so replacing the defaults does not
    // reset them. Both values lie within the limit of 511 that setAttribute applies.
    autoClassOptions() = 7;
    rangeStatOptions() = 131;
}

void readSettings()
{
    CountState& d = defaults();
    const CkSetting settings(tool().app, kSettingsSection);
    for (const SettingKey& k : kKeys)
        if (k.read)
            d.*k.field = settings.GetInt(k.name, k.fallback);
    d.showMeasureGraphics = 1;
    d.drawScale = 1.0f;
}

// Saves the defaults, not the active image's record; settings changed there must be copied to the
// defaults before this call to be stored. Unlike reading, it goes through all the keys, whatever
// their read flag.
void writeSettings()
{
    const CountState& d = defaults();
    CkSetting settings(tool().app, kSettingsSection);
    for (const SettingKey& k : kKeys)
        settings.SetInt(k.name, d.*k.field);
    // Keeps the low 16 bits as a signed number: 0xFFFF is stored as -1. The key is outside the
    // table, and readSettings does not fetch it.
    settings.SetInt("autoclass", static_cast<int16_t>(d.classKind & 0xFFFF));
}

// ---- Attributes -----------------------------------------------------------------------

namespace {

// Returns the field's address so that setAttribute and getAttribute share one mapping from code to
// field. Null means the code has no plain field; range colour and the two display options are
// handled by the callers beforehand.
LONG* attributeField(CountState& r, int code)
{
    switch (code) {
    case BLOB_OUTLINEMODE:
        return &r.outlineMode;
    case BLOB_LABELMODE:
        return &r.labelMode;
    case BLOB_LABELCOLOR:
        return &r.labelColor;
    case BLOB_SMOOTHING:
        return &r.smoothing;
    case BLOB_MINAREA:
        return &r.minArea;
    case BLOB_FILLHOLES:
        return &r.fillHoles;
    case BLOB_BRIGHTOBJ:
        return &r.brightObjects;
    case BLOB_AUTORANGE:
        return &r.autoRange;
    case BLOB_MEASUREOBJECTS:
        return &r.measureObjects;
    case BLOB_FILTEROBJECTS:
        return &r.filterObjects;
    case BLOB_ADDCOUNT:
        return &r.overwrite;
    case BLOB_CLEANBORDER:
        return &r.cleanBorder;
    case BLOB_CONVEX:
        return &r.convexHull;
    case BLOB_8CONNECT:
        return &r.connect8;
    case BLOB_MEASGRAPHICS:
        return &r.showMeasureGraphics;
    // Reached from getAttribute alone, since setAttribute deals with this code earlier, where it
    // can check the measurement.
    case BLOB_LABELMEAS:
        return &r.labelMeasurement;
    default:
        return nullptr;
    }
}

} // namespace

// Codes whose value must be checked or converted are dealt with in the first switch and return
// there. The others are stored as they come, and the second switch then refreshes whatever shows
// them. The result is 0, or -7 for an unknown code or a refused value, and then nothing has
// changed.
int setAttribute(int code, int value)
{
    CountState& r = recordOrDefault();
    value &= 0xFFFF; // the value arrives as 16 bits, zero-extended
    switch (code) {
    case BLOB_RANGECOLOR: {
        // No test for negative values is needed after the masking: -1 has become 65535 and is
        // refused here.
        if (value >= kPaletteSize)
            return -7;
        setRangeColour(r.ranges[tool().macroRange], paletteColour(value));
        RedrawActiveObjects();
        return 0;
    }
    case BLOB_LABELMEAS:
        // A measurement can label objects just when it is enabled in this record. The limit is
        // tested first because the value then serves as an index into measEnabled.
        if (value >= kMeas || !r.measEnabled[value])
            return -7;
        r.labelMeasurement = value;
        RedrawActiveObjects();
        return 0;
    case BLOB_CLASS_DISPLAY:
    case BLOB_RANGE_DISPLAY:
        // Leaves the low nine bits usable. The words are shared by the whole tool, so setting them
        // affects every image and not just the active one.
        if (value > 511)
            return -7;
        (code == BLOB_CLASS_DISPLAY ? autoClassOptions() : rangeStatOptions()) = value;
        RefreshClassTables();
        return 0;
    default:
        break;
    }
    LONG* field = attributeField(r, code);
    if (!field)
        return -7;
    *field = value;
    // Codes not listed, such as BLOB_SMOOTHING, just store their value and redraw nothing.
    switch (code) {
    case BLOB_OUTLINEMODE:
    case BLOB_LABELMODE:
    case BLOB_LABELCOLOR:
        RedrawActiveObjects();
        break;
    case BLOB_BRIGHTOBJ:
    case BLOB_AUTORANGE:
    case BLOB_MEASUREOBJECTS:
    case BLOB_FILTEROBJECTS:
    case BLOB_ADDCOUNT:
        // Before the main window exists the value is stored without a refresh. The second argument
        // is true when the active image has no record, that is, when the defaults were changed.
        if (tool().mainWindow)
            RefreshMainWindowControls(tool().mainWindow, activeRecord() == nullptr);
        break;
    case BLOB_MEASGRAPHICS:
        if (HWND w = activeWindow())
            InvalidateRect(w, nullptr, TRUE);
        break;
    default:
        break;
    }
    return 0;
}

// On -7 the caller's value is left untouched. For the display options the record passed in plays
// no part, as they are tool-wide.
int getAttribute(const CountState& record, int code, LONG& value)
{
    if (code == BLOB_RANGECOLOR) {
        // A colour that is not in the palette gives the value -1, still with the result 0 for
        // success.
        value = paletteIndexOf(record.ranges[tool().macroRange]);
        return 0;
    }
    if (code == BLOB_CLASS_DISPLAY || code == BLOB_RANGE_DISPLAY) {
        value = code == BLOB_CLASS_DISPLAY ? autoClassOptions() : rangeStatOptions();
        return 0;
    }
    // attributeField takes a changeable record because it serves the setter too; here the field is
    // just read, so the const promise to the caller holds.
    LONG* field = attributeField(const_cast<CountState&>(record), code);
    if (!field)
        return -7;
    // Undoes the zero-extension in setAttribute: -1 is stored as 65535 and read back as -1. In the
    // same way 40000 comes back as -25536.
    value = static_cast<int16_t>(*field & 0xFFFF);
    return 0;
}

// ---- Colours -------------------------------------------------------------------------

COLORREF paletteColour(int index)
{
    // An index outside the table gives the first colour, red, so callers such as
    // giveDefaultColours need no check of their own.
    if (index < 0 || index >= kPaletteSize)
        index = 0;
    return RGB(kPalette[index][0], kPalette[index][1], kPalette[index][2]);
}

COLORREF labelColour(int index)
{
    if (index < 0 || index >= kLabelColours)
        index = 0;
    return RGB(kLabelColour[index][0], kLabelColour[index][1], kLabelColour[index][2]);
}

COLORREF rangeColour(const RangeRecord& range)
{
    // The record holds blue, green, red, so the bytes are taken in reverse. Orange, {255, 128, 0}
    // in the palette, is stored as 0, 128, 255; setRangeColour must keep to the same order.
    return RGB(range.colour[2], range.colour[1], range.colour[0]);
}

void setRangeColour(RangeRecord& range, COLORREF colour)
{
    range.colour[0] = GetBValue(colour);
    range.colour[1] = GetGValue(colour);
    range.colour[2] = GetRValue(colour);
}

// Compares for an exact match, so a colour that differs by one step in any component is not found
// and gives -1.
int paletteIndexOf(const RangeRecord& range)
{
    const COLORREF c = rangeColour(range);
    for (int i = 0; i < kPaletteSize; ++i)
        if (paletteColour(i) == c)
            return i;
    return -1;
}

void nameRange(RangeRecord& range, int number)
{
    // A name longer than the field is cut to fit and still ends with a zero.
    std::snprintf(range.name, sizeof range.name, "%s %d", text(20094).c_str(), number);
}

// ---- The file dialogs' folder ------------------------------------------------------------

namespace {

// fileDialogFolder and storeFileDialogFolder must use the same key and value name, or a stored
// folder would not be found again.
constexpr const char* kDialogKey = "Count/Size";
constexpr const char* kFolderValue = "SettingsPath";

} // namespace

// The main program's data path is the starting answer; a folder stored earlier replaces it when
// there is one and it is not empty.
std::string fileDialogFolder()
{
    char folder[REQ_TEXT_BUFFER_SIZE] = {};
    pfx::Request(tool().app, REQ_GET_DATA_PATH, reinterpret_cast<LPARAM>(folder));
    // strnlen keeps the read inside the buffer even if no terminating zero was written.
    std::string chosen(folder, strnlen(folder, sizeof folder));
    if (HKEY root = OpenRootKey(tool().app, 1, KEY_READ)) {
        char stored[MAX_PATH] = {};
        if (GetRegistryString(kDialogKey, kFolderValue, "", stored, sizeof stored, root) > 0 && stored[0])
            chosen.assign(stored, strnlen(stored, sizeof stored));
        CloseRootKey(root);
    }
    return chosen;
}

// When the key cannot be opened the folder is not stored and the caller is not told;
// fileDialogFolder then goes on with its earlier answer.
void storeFileDialogFolder(const std::string& folder)
{
    if (HKEY root = OpenRootKey(tool().app, 1, KEY_ALL_ACCESS)) {
        SetRegistryString(kDialogKey, kFolderValue, folder.c_str(), root);
        CloseRootKey(root);
    }
}

// ---- The main program ------------------------------------------------------------------

HWND activeWindow()
{
    return pfx::ActiveWindow(tool().app);
}

CORIMG activeImage()
{
    return pfx::ActiveImage(tool().app);
}

CORIMG windowImage(HWND window)
{
    return pfx::WindowImage(tool().app, window);
}

int imageType(CORIMG image)
{
    return CorImgTypeOf(image);
}

bool macroRunning()
{
    return pfx::MacroRunning(tool().app);
}

bool recording()
{
    return pfx::Request(tool().app, REQ_RECORDING, 0) != 0;
}

void record(const std::string& statement, int kind)
{
    pfx::Record(tool().app, statement, kind);
}

std::string text(UINT id)
{
    // Before the tool has a main window its texts are the module's all the same.
    const HINSTANCE instance = tool().instance ? tool().instance : GetModuleHandle("VTBLOB32");
    return vtutil::LoadText(instance, id);
}

int messageBox(HWND owner, const std::string& message, UINT flags)
{
    // A macro must not stop at a box, so this branch returns at once. Messages with neither the
    // stop nor the exclamation icon are dropped without a trace.
    if (macroRunning()) {
        // Nobody is there to answer while a macro runs: say it on the error
        // output, and a question counts as No.
        if ((flags & (MB_ICONSTOP | MB_ICONEXCLAMATION)) != 0) {
            std::fprintf(stderr, "Count/Size: %s\n", message.c_str());
            countSaidFailure();
        }
        // The low four bits of the flags hold the button layout. Everything but the two Yes/No
        // layouts answers IDCANCEL, even a plain OK box, so callers must not expect IDOK there.
        const UINT buttons = flags & 0x0F;
        return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDNO : IDCANCEL;
    }
    char caption[REQ_TEXT_BUFFER_SIZE] = {};
    pfx::Request(tool().app, REQ_GET_CAPTION, reinterpret_cast<LPARAM>(caption));
    HWND app = tool().app;
    // MessageBox disables its owner, which may be a dialog, so the main window is disabled
    // separately. It is enabled again only if it was enabled before; otherwise a box opened over a
    // modal dialog would unlock the main window too early.
    const bool wasEnabled = app && IsWindowEnabled(app);
    if (app)
        EnableWindow(app, FALSE);
    const int answer = MessageBox(owner ? owner : app, message.c_str(), caption, flags);
    if (app && wasEnabled)
        EnableWindow(app, TRUE);
    return answer;
}

int messageBox(HWND owner, UINT stringId, UINT flags)
{
    return messageBox(owner, text(stringId), flags);
}

void statusText(const std::string& message)
{
    // An empty message is sent as one space. The string needs a name because the request carries
    // just a pointer to its characters.
    const std::string shown = message.empty() ? std::string(" ") : message;
    pfx::Request(tool().app, REQ_STATUS_TEXT, reinterpret_cast<LPARAM>(shown.c_str()));
}

void statusText(UINT stringId)
{
    statusText(text(stringId));
}

bool chooseFile(HWND owner, const FileChoice& choice, std::string& name)
{
    // The dialog expects pairs of description and pattern, each ended by a zero, and one more zero
    // after the last. With kind "Settings" and extension "env" this gives "Settings (*.env)",
    // zero, "*.env", zero, zero. The zeros are pushed singly because appending a C string stops at
    // its first zero.
    std::string filter = choice.kind + " (*." + choice.extension + ")";
    filter.push_back('\0');
    filter += "*." + choice.extension;
    filter.push_back('\0');
    filter.push_back('\0');
    char file[1024] = {};
    // The buffer is both the proposed name and the place for the answer. At most 1023 characters
    // are copied, so its last byte stays zero.
    std::strncpy(file, choice.initialName.c_str(), sizeof file - 1);
    OPENFILENAMEA ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = choice.folder.empty() ? nullptr : choice.folder.c_str();
    ofn.lpstrDefExt = choice.extension.c_str();
    ofn.lpstrTitle = choice.title.c_str();
    ofn.Flags = choice.save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY
                            : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    const bool wasEnabled = owner && IsWindowEnabled(owner);
    if (wasEnabled)
        EnableWindow(owner, FALSE);
    const BOOL ok = choice.save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
    if (wasEnabled)
        EnableWindow(owner, TRUE);
    // Cancelling and a failed dialog look the same to the caller: false, with name unchanged.
    if (!ok || !file[0])
        return false;
    name = file;
    return true;
}

void setNumber(HWND dialog, int id, double value)
{
    KseSetValue(dialog, id, value);
}

double numberOf(HWND dialog, int id)
{
    return KseValue(dialog, id);
}

void setNumberLimits(HWND dialog, int id, double low, double high)
{
    // The maximum first when it grows, so that the minimum never passes it.
    SendDlgItemMessage(dialog, id, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&high));
    // Going from 0..10 to 20..30, the maximum is already 30 when the minimum of 20 arrives.
    // Passing addresses of parameters works because SendDlgItemMessage returns after the control
    // has handled the message.
    SendDlgItemMessage(dialog, id, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&low));
    SendDlgItemMessage(dialog, id, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&high));
}

namespace {

// The same array is given as source and target, so the caller's points are overwritten with the
// converted ones. Null or an empty list is dropped without a request.
void convert(HWND window, POINT* points, int count, UINT code)
{
    if (!points || count <= 0)
        return;
    PointListRequest r {window, points, points, count};
    pfx::Request(tool().app, code, reinterpret_cast<LPARAM>(&r));
}

} // namespace

void toWindow(HWND window, POINT* points, int count)
{
    convert(window, points, count, REQ_POINTS_TO_WINDOW);
}

void toImage(HWND window, POINT* points, int count)
{
    convert(window, points, count, REQ_POINTS_TO_IMAGE);
}

OPXCAL activeCalibration()
{
    const CORIMG image = activeImage();
    if (image < 0)
        return nullptr;
    return OpxCalGetSpatial(image);
}

// The rectangle is in the dialog's client coordinates, ready for placing or drawing there. An id
// without a control gives an all-zero rectangle.
RECT itemRect(HWND dialog, int id)
{
    RECT r {};
    if (HWND item = GetDlgItem(dialog, id)) {
        GetWindowRect(item, &r);
        ScreenToClientRect(dialog, &r);
    }
    return r;
}

int labelWidth(HWND window)
{
    HDC dc = GetDC(window);
    if (!dc)
        return 32;
    SIZE size {};
    GetTextExtentPoint32(dc, "0", 1, &size);
    ReleaseDC(window, dc);
    // Room for four digits: a "0" of 7 pixels gives 28. If the text cannot be measured 8 pixels
    // are assumed, which gives the same 32 as a missing device context.
    return 4 * (size.cx > 0 ? size.cx : 8);
}

OPXBLB_PROGRESS progressBlock(const char* message)
{
    OPXBLB_PROGRESS p {};
    // The cast silences the compiler, so tool().progress must really have the signature of
    // OpxBlbProgressFn. The callback is taken as it stands now; a later change does not reach
    // blocks already made.
    p.callback = reinterpret_cast<OpxBlbProgressFn>(tool().progress);
    p.text = message;
    return p;
}

WaitCursor::WaitCursor()
    : previous(SetCursor(LoadCursor(nullptr, IDC_WAIT)))
{
}

// Restores the cursor on every way out of the scope, early returns included. Nested objects undo
// themselves in reverse order, so the wait cursor stays until the outermost one ends.
WaitCursor::~WaitCursor()
{
    SetCursor(previous);
}

std::string number(double value, int width)
{
    char buffer[64] = {};
    // Formats as real() in settingstext.cpp does, passing one more than the width (11 for a width
    // of 10), so a number reads the same in both places.
    ftoa(value, buffer, FTOA_FORMAT(width + 1, 0));
    return buffer;
}

} // namespace blob
