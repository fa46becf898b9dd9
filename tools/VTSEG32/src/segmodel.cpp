// The segmentation record of an image: levels, class table and the rules
// of classification.
#include "segmodel.h"

#include "corimg_changes.h"

#include "cubecells.h"

#include "kspfx/kspfx.h"
#include "opxaoi.h"
#include "opxblb.h"
#include "opxhst.h"
#include "opxop.h"
#include "segtags.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

namespace seg {

namespace {

// Describes one image type. The product of channels and levels fixes how many doubles InitLevels
// allocates for the histogram, so changing a row also changes the memory taken and the range of
// valid levels.
struct ClassRow {
    const char* name;
    int channels;
    int levels;
};

// By type code 0..9; bilevel has no levels (no record is made for it).
constexpr ClassRow kClasses[] = {
    {"BILEVEL", 0, 0},
    {"GRAY8", 1, 256},
    {"PALETTE", 1, 256},
    {"RGB", 3, 256},
    {"GRAY12", 1, 4096},
    {"FLOAT", 1, 65536},
    {"GRAY16", 1, 65536},
    {"", 1, 256},
    {"RGB36", 3, 4096},
    {"RGB48", 3, 65536},
};

// Each row is red, green, blue, the reverse of the byte order in spareColor. The rows are
// fallbacks: InitPropDefaults uses them for colours the settings do not hold.
constexpr uint8_t kDefaultColours[SEG_MAX_CLASSES][3] = {
    {255, 0, 0},
    {255, 255, 0},
    {0, 255, 0},
    {0, 255, 255},
    {0, 0, 255},
    {255, 0, 255},
    {128, 0, 0},
    {128, 128, 0},
    {0, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {255, 128, 128},
    {128, 255, 128},
    {128, 128, 255},
    {128, 255, 255},
    {255, 128, 255},
};

// Indexed by sensitivity minus one in CubeDivisions, so a sensitivity of 4 picks 24.
constexpr int kCubeDivisions[] = {6, 8, 16, 24, 32};

const char* const kSection = "ColorSegmentation";

// On failure low and high are left as the caller set them, so a caller that presets 0 and 1 can
// carry on with those.
bool intensityRange(CORIMG image, double& low, double& high)
{
    double range[2] = {0.0, 1.0};
    if (CorImgControl(image, 42, 0, 0, range) != 0)
        return false;
    low = range[0];
    high = range[1];
    return true;
}

void setSpareColour(CSegProp& prop)
{
    prop.spareColor[0] = 255; // blue
    prop.spareColor[1] = 128; // green
    prop.spareColor[2] = 255; // red
}

// Null is skipped, so callers can pass members that were never allocated.
void freeMemory(void* block)
{
    if (block)
        CorImgFreeMem(block);
}

} // namespace

// The zero fill comes first and at most SEG_NAME_CHARS - 1 bytes follow, so the result stays
// terminated and a longer name is cut. A null source gives an empty name. The source must not lie
// inside the target, because the fill would wipe it before the copy.
void CopyClassName(char (&to)[SEG_NAME_CHARS], const char* from)
{
    std::memset(to, 0, sizeof to);
    if (from)
        std::memcpy(to, from, std::min<size_t>(std::strlen(from), SEG_NAME_CHARS - 1));
}

// ---- Image classes ----

const char* ImageClassName(int type)
{
    // Codes outside the table give null, while code 7 lies inside it and gives an empty string.
    // Callers have to tell the two apart.
    return type >= 0 && type < int(std::size(kClasses)) ? kClasses[type].name : nullptr;
}

// PALETTE is not among these: it has one channel, so its classes follow the grey rules, under
// which ranges may not overlap.
bool IsColourType(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
}

// The answer is 0 for bilevel as well as for an unknown code. InitLevels does not follow this and
// falls back to 256 levels in both cases.
int LevelsOfType(int type)
{
    return type >= 0 && type < int(std::size(kClasses)) ? kClasses[type].levels : 0;
}

// Brings a colour level down to the 256 entries of a channel table: 4096 / 16 and 65536 / 256 both
// give 256. Grey types get 1, even the deep ones.
int LevelDivisor(int type)
{
    return type == IMC_RGB36 ? 16 : type == IMC_RGB48 ? 256 : 1;
}

// ---- Levels ----

int ValueToLevel(const CSegProp& prop, float value)
{
    // A record cleared by InitPropDefaults has width 0 until InitLevels runs, and the division
    // below needs a real width.
    if (prop.levelWidth == 0.0)
        return 0;
    // Adding half a width before the cut rounds to the nearest level: with origin 0 and width 1,
    // 12.6 becomes 13.1 and then 13. The result is not limited to 0..levels-1, so code that uses
    // it as an index must clamp it first.
    return static_cast<int>((double(value) - prop.levelOrigin + prop.levelWidth / 2) / prop.levelWidth);
}

// The inverse of ValueToLevel. The level is unsigned, so a negative int would turn into a huge
// level; that is why callers pass std::max(levels - 1, 0) when the level count may be 0.
long double LevelToValue(const CSegProp& prop, unsigned level)
{
    return static_cast<long double>(prop.levelOrigin)
        + static_cast<long double>(prop.levelWidth) * static_cast<long double>(level);
}

namespace {

// What the record's histogram would be counted from now; false when the
// image's samples may change while it is read (a writer's area is open).
bool histogramSource(const CSegProp& prop, HistogramSource& source)
{
    uint64_t stamp = 0;
    if (prop.image < 0 || CorImgChangeStamp(prop.image, -1, &stamp) != 0)
        return false;
    // Gathers what the counts depend on, including the buffer's own address, so a change of model,
    // level width or buffer makes the comparison with a stored entry fail just as changed samples
    // do.
    source = {prop.histogram, prop.image, stamp, TypeOf(prop.image), prop.colorModel, prop.levels, prop.channels,
        prop.levelWidth, prop.levelOrigin};
    return true;
}

} // namespace

// Entries are keyed by the record's address. An entry has to go before its buffer is freed or
// refilled, or InitLevels could take stale counts for valid ones.
void ForgetHistogram(const CSegProp& prop)
{
    tool().histograms.erase(&prop);
}

int ComputeHistogram(CSegProp& prop)
{
    ForgetHistogram(prop);
    if (!prop.histogram || prop.levels <= 0)
        return 0;
    HistogramSource counted;
    // The source is noted before counting and compared again afterwards. If the samples changed in
    // between, or a writer had the image open, no entry is stored and the next InitLevels counts
    // afresh.
    const bool known = histogramSource(prop, counted);
    // Clearing comes before the image checks, so when there is no image or its area cannot be
    // opened, the histogram holds zeros and not the previous counts.
    std::fill_n(prop.histogram, size_t(prop.levels) * size_t(prop.channels), 0.0);
    CORIMG source = prop.image;
    if (source < 0)
        return 0;
    // The area of interest made current on the image, but the whole image counted.
    pfx::Request(MainWindow(), REQ_GET_AOI, 0);
    CORAREA area = CorImgOpenArea(source, COR_ACCESS_READ, nullptr);
    if (!area)
        return 0;
    OpxHstLevels(area, prop.histogram, prop.levels, prop.colorModel == SEG_MODEL_HSI ? 2 : 0);
    CorImgCloseArea(area);
    HistogramSource after;
    if (known && histogramSource(prop, after) && after == counted)
        tool().histograms[&prop] = counted;
    return 1;
}

// Sets level count, width and origin from imageType, then makes sure a histogram fits them. The
// answer 1 means that the buffer exists, not that an image was counted: ComputeHistogram's result
// is ignored, and without a readable image the buffer is all zeros.
int InitLevels(CSegProp& prop)
{
    prop.levelWidth = 1.0;
    prop.levelOrigin = 0.0;
    prop.channels = 1;
    const int type = prop.imageType;
    // Type 0 is kept out because its row has no levels, which would lead to an empty histogram. It
    // shares the 256 levels and single channel of unknown types.
    if (type > 0 && type < int(std::size(kClasses))) {
        prop.channels = kClasses[type].channels;
        prop.levels = kClasses[type].levels;
    } else {
        prop.levels = 256;
    }
    if (type == IMC_FLOAT) {
        double low = 0.0, high = 1.0;
        if (prop.image >= 0 && intensityRange(prop.image, low, high)) {
            // 65536 levels have 65535 steps between them, so the last level falls exactly on the
            // highest value: a range of 0 to 131070 gives width 2, and level 65535 is 131070
            // again.
            prop.levelWidth = (high - low) / 65535.0;
            prop.levelOrigin = low;
        }
        // An image whose samples are all equal has high equal to low and so a width of 0, with
        // which ValueToLevel would answer 0 for any value.
        if (prop.levelWidth <= 0.0)
            prop.levelWidth = 1.0 / 65535.0;
    }
    if (prop.histogram) {
        // The histogram kept while the samples and what it counts are unchanged.
        const auto kept = tool().histograms.find(&prop);
        // The comparison covers levels, channels, width and origin, so it has to come after they
        // have been set above.
        HistogramSource now;
        if (kept != tool().histograms.end() && histogramSource(prop, now) && now == kept->second) {
            // ComputeHistogram makes this request too; repeating it here gives the same effect on
            // the area of interest when counting is skipped.
            pfx::Request(MainWindow(), REQ_GET_AOI, 0);
            return 1;
        }
    }
    ForgetHistogram(prop);
    freeMemory(prop.histogram);
    prop.histogram = nullptr;
    // For RGB48 this is 65536 * 3 * 8 = 1572864 bytes.
    const DWORD bytes = DWORD(prop.levels) * DWORD(prop.channels) * sizeof(double);
    prop.histogram = static_cast<double*>(CorImgAlloc(COR_MEM_MOVEABLE | COR_MEM_ZEROINIT, bytes));
    // With both counts at 0, later loops over the levels do nothing and ComputeHistogram refuses
    // to run, so the missing buffer is not touched.
    if (!prop.histogram) {
        prop.channels = 0;
        prop.levels = 0;
        return 0;
    }
    ComputeHistogram(prop);
    return 1;
}

// Converts row by row into a new image of the same type and size, which the caller must free. Any
// type other than the three colour ones gives -1, as does any failure, and what was opened or
// created by then is released.
CORIMG MakeHsiImage(CORIMG image)
{
    const int type = TypeOf(image);
    // The offset for the sample depth, added to both model constants below so that source and
    // target rows are read at the same depth.
    int from = 0;
    if (type == IMC_RGB)
        from = 0;
    else if (type == IMC_RGB36)
        from = 100;
    else if (type == IMC_RGB48)
        from = 200;
    else
        return -1;
    RECT whole {};
    if (CorImgControl(image, COR_CTL_RECT, 0, 0, &whole) != 0)
        return -1;
    // The rectangle's right and bottom belong to the image, hence the + 1: columns 0 to 639 make a
    // width of 640.
    const int width = int(whole.right - whole.left + 1), height = int(whole.bottom - whole.top + 1);
    CORAREA source = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    if (!source)
        return -1;
    const CORIMG made = CorImgCreate(width, height, type, 0);
    if (made < 0) {
        CorImgCloseArea(source);
        return -1;
    }
    CORAREA target = CorImgOpenArea(made, COR_ACCESS_READWRITE, nullptr);
    if (!target) {
        CorImgCloseArea(source);
        CorImgFree(made);
        return -1;
    }
    for (int y = 0; y < height; ++y) {
        const void* in = CorImgGetRowPtr(source, y);
        void* out = CorImgGetRowPtr(target, y);
        if (in && out)
            OpxOpConvertRow(out, from + OPX_MODEL_HSI, in, from + OPX_MODEL_RGB, width);
    }
    CorImgCloseArea(target);
    CorImgCloseArea(source);
    return made;
}

// Makes the copy on first use and keeps it in the record. A failed attempt stores -1, so the next
// call tries again. The copy is not compared with the image's present samples; FreeHsiImage has to
// be called to get a new conversion.
CORIMG HsiImageOf(CSegProp& prop)
{
    if (prop.hsiImage <= 0)
        prop.hsiImage = MakeHsiImage(prop.image);
    return prop.hsiImage;
}

void FreeHsiImage(CSegProp& prop)
{
    if (prop.hsiImage > 0)
        CorImgFree(prop.hsiImage);
    // -1 marks the copy as absent, which makes a second call harmless and lets HsiImageOf build a
    // new one.
    prop.hsiImage = -1;
}

// ---- The class table ----

void DefaultClassColour(int slot, uint8_t& red, uint8_t& green, uint8_t& blue)
{
    const uint8_t* c = kDefaultColours[std::clamp(slot, 0, SEG_MAX_CLASSES - 1)];
    red = c[0];
    green = c[1];
    blue = c[2];
}

void InitPropDefaults(CSegProp& prop, HWND mainWindow, bool counting)
{
    // This wipes the histogram, cube and image handles without releasing them, so a record already
    // in use must have them freed beforehand.
    std::memset(&prop, 0, sizeof prop);
    prop.currentChannel = 0;
    prop.histogramZoom = 1;
    prop.saveFlag = 0;
    prop.hsiImage = -1;
    prop.image = -1;
    prop.cubeHistoryDepth = 0;
    prop.growShrink = 1;
    const CkSetting settings(mainWindow, kSection);
    prop.cursorSize = settings.GetInt("CursorSize", 3);
    prop.advanced = settings.GetInt("Advanced", 0);
    // When counting, the preview is off whatever the settings say.
    prop.previewMode = counting ? 0 : settings.GetInt("PreviewMode", 4);
    prop.previewRange = settings.GetInt("PreviewRange", 0);
    prop.colorModel = settings.GetInt("ColorModel", 0);
    prop.maskType = settings.GetInt("MaskType", 4);
    prop.sensitivity = settings.GetInt("Sensitivity", 4);
    prop.dilate = settings.GetInt("Dilate", 1);
    prop.degree = settings.GetInt("Degree", 1);
    prop.threshold = settings.GetInt("Threshold", 1);
    prop.showAllChannels = settings.GetInt("ShowAllChannels", 1);
    prop.tabPage = 0;
    setSpareColour(prop);
    char key[40];
    for (int k = 0; k < SEG_MAX_CLASSES; ++k) {
        uint8_t r = 0, g = 0, b = 0;
        DefaultClassColour(k, r, g, b);
        CSegClass& c = prop.classes[k];
        std::snprintf(key, sizeof key, "ClassColorRed[%d]", k);
        c.red = uint8_t(settings.GetInt(key, r));
        std::snprintf(key, sizeof key, "ClassColorGreen[%d]", k);
        c.green = uint8_t(settings.GetInt(key, g));
        std::snprintf(key, sizeof key, "ClassColorBlue[%d]", k);
        c.blue = uint8_t(settings.GetInt(key, b));
        c.invert = 0;
        c.defined = 0;
    }
}

// Takes the lowest number whose name is free, ignoring case: beside "Class 1" and "class 3" the
// new name is "Class 2". The slot itself is skipped, so it may get its own old name back. The loop
// ends because the other slots can block only a limited number of names.
void MakeClassName(CSegProp& prop, int index)
{
    if (index < 0 || index >= SEG_MAX_CLASSES)
        return;
    char name[SEG_NAME_CHARS + 8];
    for (int n = 1;; ++n) {
        std::snprintf(name, sizeof name, "Class %d", n);
        bool taken = false;
        for (int k = 0; k < prop.classCount && !taken; ++k)
            taken = k != index && strcasecmp(prop.classes[k].name, name) == 0;
        if (!taken)
            break;
    }
    CopyClassName(prop.classes[index].name, name);
}

// Needs the levels from InitLevels. The class colours and currentClass are left alone, so a caller
// that keeps a selection has to call SelectClass afterwards.
void ResetClasses(CSegProp& prop)
{
    prop.viewFirst = prop.cursorLow = 0;
    prop.viewLast = prop.cursorHigh = prop.levels - 1;
    prop.rangeEdited = 0;
    const float low = float(LevelToValue(prop, 0));
    const float high = float(LevelToValue(prop, unsigned(std::max(prop.levels - 1, 0))));
    for (CSegClass& c : prop.classes) {
        for (int ch = 0; ch < 3; ++ch) {
            c.low[ch] = low;
            c.high[ch] = high;
        }
        c.invert = 0;
        c.defined = 0;
    }
    setSpareColour(prop);
    prop.classCount = 1;
    MakeClassName(prop, 0);
}

// Marks the levels of the other classes and gives class index the first gap. With 256 levels and
// classes at 0..50 and 100..200 it gets 51..99. Undefined classes take up levels too, so after
// ResetClasses the one full-range class leaves nothing free. The answer 0 leaves the range
// unchanged.
int FindFreeGreyRange(CSegProp& prop, int index)
{
    if (prop.classCount <= 0 || prop.levels <= 0)
        return 1;
    std::vector<bool> taken(size_t(prop.levels), false);
    for (int k = 0; k < prop.classCount; ++k) {
        if (k == index)
            continue;
        // Clamping keeps the marks inside the vector, as ValueToLevel can answer levels outside
        // the image's range.
        const int from = std::clamp(ValueToLevel(prop, prop.classes[k].low[0]), 0, prop.levels - 1);
        const int to = std::clamp(ValueToLevel(prop, prop.classes[k].high[0]), 0, prop.levels - 1);
        for (int l = from; l <= to; ++l)
            taken[size_t(l)] = true;
    }
    const auto first = std::find(taken.begin(), taken.end(), false);
    if (first == taken.end())
        return 0;
    const auto end = std::find(first, taken.end(), true);
    CSegClass& c = prop.classes[index];
    c.low[0] = float(LevelToValue(prop, unsigned(first - taken.begin())));
    c.high[0] = float(LevelToValue(prop, unsigned(end - taken.begin() - 1)));
    return 1;
}

int AddClass(CSegProp& prop, const char* name, std::string* why)
{
    SegTool& t = tool();
    if (prop.classCount >= SEG_MAX_CLASSES) {
        t.takeMacroName = false;
        if (why)
            *why = "the table holds 16 classes already";
        return 0;
    }
    // The flag is good for one call: it is cleared here and on refusal above, so a macro's name
    // cannot pass to a later class.
    const bool useName = std::exchange(t.takeMacroName, false);
    const int k = prop.classCount;
    CSegClass& c = prop.classes[k];
    c.defined = 0;
    // Colour classes may overlap, so a new one starts with the full range in each channel; a grey
    // class needs levels of its own.
    if (IsColourType(prop.imageType)) {
        const float low = float(LevelToValue(prop, 0));
        const float high = float(LevelToValue(prop, unsigned(std::max(prop.levels - 1, 0))));
        for (int ch = 0; ch < 3; ++ch) {
            c.low[ch] = low;
            c.high[ch] = high;
        }
    } else if (!FindFreeGreyRange(prop, k)) {
        Warn(kTextGreyScaleTaken);
        if (why)
            *why = "every grey level belongs to a class already";
        return 0;
    }
    if (useName && name && *name)
        CopyClassName(c.name, name);
    else {
        prop.classCount = k + 1; // the new slot takes part in the name check
        MakeClassName(prop, k);
        prop.classCount = k;
    }
    Record(std::string("VtSegNew(\"") + c.name + "\")");
    prop.classCount = k + 1;
    Record("VtSegSetAttr(SETCURSEL, " + std::to_string(k) + ")");
    return 1;
}

// The last remaining class cannot be deleted, so a table with classes never becomes empty here.
int DeleteClass(CSegProp& prop, int index)
{
    if (prop.classCount <= 1 || index < 0 || index >= prop.classCount)
        return 0;
    // Recorded before the shift below, which overwrites the name at this index.
    Record(std::string("VtSegDelete(\"") + prop.classes[index].name + "\", " + std::to_string(index) + ")");
    const CSegClass deleted = prop.classes[index];
    const int last = prop.classCount - 1;
    for (int k = index; k < last; ++k)
        prop.classes[k] = prop.classes[k + 1];
    // The slot freed at the end keeps a copy of the record that moved out
    // of it and takes the deleted class's colour.
    prop.classes[last].red = deleted.red;
    prop.classes[last].green = deleted.green;
    prop.classes[last].blue = deleted.blue;
    // The cube's bits follow the records: the deleted class's go, those
    // after it move down one.
    if (prop.cube && tool().cubeDivisionCount > 0)
        RemoveCellClass(prop.cube, CubeCells(tool().cubeDivisionCount), index);
    prop.classCount = last;
    // Keeps the selection on the same class where possible. With class 2 current, deleting class 0
    // makes it 1. Deleting the current class selects the one that moves into its place, or the one
    // before it if it was the last.
    if (index < prop.currentClass || prop.currentClass >= prop.classCount)
        prop.currentClass = std::max(prop.currentClass - 1, 0);
    Record("VtSegSetAttr(SETCURSEL, " + std::to_string(prop.currentClass) + ")");
    return 1;
}

void NormalizeRanges(CSegProp& prop, int reset)
{
    // One level past the last: for 256 levels of width 1, top is 256 and last is 255. A high of
    // 300 thus becomes 255, a low of -5 becomes 0, and a range of 200..50 is turned into 50..200.
    const float top = float(LevelToValue(prop, unsigned(std::max(prop.levels, 0))));
    const float last = float(LevelToValue(prop, unsigned(std::max(prop.levels - 1, 0))));
    const float origin = float(prop.levelOrigin);
    for (int k = 0; k < std::clamp(prop.classCount, 0, SEG_MAX_CLASSES); ++k) {
        CSegClass& c = prop.classes[k];
        if (reset)
            c.invert = 0;
        for (int ch = 0; ch < 3; ++ch) {
            c.low[ch] = std::max(c.low[ch], origin);
            if (c.low[ch] > top)
                c.low[ch] = top;
            if (c.high[ch] >= top)
                c.high[ch] = last;
            else if (c.high[ch] < c.low[ch])
                std::swap(c.low[ch], c.high[ch]);
        }
        if (reset)
            c.defined = 1;
    }
}

// Converts numbers on a 0..255 scale to the image's own in place; the array holds 2 * pairs
// values. 128 becomes 2048 for GRAY12 and 32768 for GRAY16, while for FLOAT 0 maps to the lowest
// value and 255 to the highest. Types with 8-bit samples keep their numbers, as does a FLOAT image
// whose range cannot be read.
void ScaleToImageValues(CORIMG image, double* values, int pairs)
{
    const int type = TypeOf(image);
    double low = 0.0, high = 1.0;
    if (type == IMC_FLOAT && !intensityRange(image, low, high))
        return;
    for (int i = 0; i < 2 * pairs; ++i) {
        if (type == IMC_GRAY12 || type == IMC_RGB36)
            values[i] *= 16;
        else if (type == IMC_GRAY16 || type == IMC_RGB48)
            values[i] *= 256;
        else if (type == IMC_FLOAT)
            values[i] = low + values[i] * (high - low) / 255.0;
    }
}

bool RangesOverlap(const CSegProp& prop, float low, float high, int index)
{
    const float d = prop.classes[index].low[0], g = prop.classes[index].high[0];
    // The comparison is strict, so neighbours that share an end, such as 0..50 and 50..100, do not
    // overlap. Both ranges are tested against each other because one may lie wholly within the
    // other.
    const auto inside = [](float v, float a, float b) { return v > a && v < b; };
    return inside(d, low, high) || inside(g, low, high) || inside(low, d, g) || inside(high, d, g);
}

bool OverlapsOtherClass(const CSegProp& prop, float low, float high, int except)
{
    for (int k = 0; k < std::clamp(prop.classCount, 0, SEG_MAX_CLASSES); ++k)
        if (k != except && RangesOverlap(prop, low, high, k))
            return true;
    return false;
}

void ResetCurrentClass(CSegProp& prop)
{
    const int k = std::clamp(prop.currentClass, 0, SEG_MAX_CLASSES - 1);
    CSegClass& c = prop.classes[k];
    if (IsColourType(prop.imageType)) {
        const float low = float(LevelToValue(prop, 0));
        const float high = float(LevelToValue(prop, unsigned(std::max(prop.levels - 1, 0))));
        for (int ch = 0; ch < 3; ++ch) {
            c.low[ch] = prop.savedLow[ch] = low;
            c.high[ch] = prop.savedHigh[ch] = high;
        }
        prop.savedDefined = 0;
    } else {
        // If no level is free the class keeps its old range, and the cursors below are set from
        // that.
        FindFreeGreyRange(prop, k);
    }
    const int ch = std::clamp(prop.currentChannel, 0, 2);
    prop.cursorLow = ValueToLevel(prop, c.low[ch]);
    prop.cursorHigh = ValueToLevel(prop, c.high[ch]);
    c.defined = 0;
    c.invert = 0;
    prop.rangeEdited = 0;
}

// Writes the cursors into the current channel of the current class. On a grey image a range that
// overlaps another class is refused with 0 before anything is changed.
int ApplyCursorsToClass(CSegProp& prop)
{
    const int k = std::clamp(prop.currentClass, 0, SEG_MAX_CLASSES - 1);
    const int ch = std::clamp(prop.currentChannel, 0, 2);
    // The cursors may have been dragged past each other, so they are sorted here and not changed
    // in the record.
    const int from = std::min(prop.cursorLow, prop.cursorHigh), to = std::max(prop.cursorLow, prop.cursorHigh);
    const float low = float(LevelToValue(prop, unsigned(std::max(from, 0))));
    const float high = float(LevelToValue(prop, unsigned(std::max(to, 0))));
    if (!IsColourType(prop.imageType) && OverlapsOtherClass(prop, low, high, k))
        return 0;
    CSegClass& c = prop.classes[k];
    // A full range restricts nothing and so does not make a class defined, but it does not clear
    // the flag of a class that already was.
    if (!(from == 0 && to == prop.levels - 1))
        c.defined = 1;
    c.low[ch] = low;
    c.high[ch] = high;
    return 1;
}

// Keeps a copy of the class's ranges and defined flag as they are at selection, then sets the
// cursors from the current channel. Those copies are replaced on each call, so edits made before
// it can no longer be undone from them.
void SelectClass(CSegProp& prop, int index)
{
    prop.currentClass = std::clamp(index, 0, std::max(prop.classCount - 1, 0));
    const CSegClass& c = prop.classes[prop.currentClass];
    std::memcpy(prop.savedLow, c.low, sizeof prop.savedLow);
    std::memcpy(prop.savedHigh, c.high, sizeof prop.savedHigh);
    prop.savedDefined = c.defined;
    prop.rangeEdited = 0;
    const int ch = std::clamp(prop.currentChannel, 0, 2);
    prop.cursorLow = ValueToLevel(prop, c.low[ch]);
    prop.cursorHigh = ValueToLevel(prop, c.high[ch]);
}

void SwitchColorModel(CSegProp& prop, int model, bool reset)
{
    if (model == prop.colorModel || !IsColourType(prop.imageType))
        return;
    // The model has to be set before InitLevels, since the histogram is counted by it and a kept
    // one is rejected when the model differs.
    prop.colorModel = model;
    InitLevels(prop);
    if (model == SEG_MODEL_HSI)
        HsiImageOf(prop);
    else
        FreeHsiImage(prop);
    if (reset)
        ResetClasses(prop);
    // Comes after the possible reset so that the cursors are taken from the final ranges;
    // ApplyCursorsToClass then writes them back, rounded to whole levels.
    SelectClass(prop, prop.currentClass);
    ApplyCursorsToClass(prop);
    HideActiveMask();
}

// ---- Classification ----

int ClassifyGreyIntensity(const CSegProp& prop, double value)
{
    // Both ends belong to the class, and the test uses the image's own values, not levels. An
    // undefined class never matches, and invert plays no part for grey images.
    const auto matches = [&](int k) {
        const CSegClass& c = prop.classes[k];
        return c.defined != 0 && double(c.low[0]) <= value && value <= double(c.high[0]);
    };
    // The first matching class wins here, whereas ClassifyColorPixel takes the last one.
    if (prop.previewRange == SEG_RANGE_ALL) {
        for (int k = 0; k < std::clamp(prop.classCount, 0, SEG_MAX_CLASSES); ++k)
            if (matches(k))
                return k;
        return -1;
    }
    const int k = prop.currentClass;
    return k >= 0 && k < SEG_MAX_CLASSES && matches(k) ? k : -1;
}

// The pixel must point to a sample of the width that imageType implies: two bytes for GRAY12 and
// GRAY16, a float for FLOAT, one byte otherwise.
int ClassifyGreyValue(const CSegProp& prop, const void* pixel)
{
    double value = 0.0;
    switch (prop.imageType) {
    case IMC_GRAY12:
    case IMC_GRAY16:
        value = *static_cast<const uint16_t*>(pixel);
        break;
    case IMC_FLOAT:
        value = *static_cast<const float*>(pixel);
        break;
    default:
        value = *static_cast<const uint8_t*>(pixel);
        break;
    }
    return ClassifyGreyIntensity(prop, value);
}

// Fills one block of 768 bytes per class, 256 for each channel, with 1 where the value lies in
// range. The buffer must have room for classCount blocks. When only the current class is wanted,
// the other blocks are left as they were and must not be read.
int BuildChannelTables(const CSegProp& prop, uint8_t* tables)
{
    const int d = LevelDivisor(prop.imageType);
    int prepared = 0;
    for (int k = 0; k < std::clamp(prop.classCount, 0, SEG_MAX_CLASSES); ++k) {
        if (prop.previewRange == SEG_RANGE_CURRENT && k != prop.currentClass)
            continue;
        const CSegClass& c = prop.classes[k];
        for (int ch = 0; ch < 3; ++ch) {
            uint8_t* table = tables + size_t(k) * 768 + size_t(ch) * 256;
            std::memset(table, 0, 256);
            // Levels are scaled to table entries: in RGB36, levels 1000 to 2000 set entries 62 to
            // 125. The limits 0 and 255 keep the writes within this channel's part.
            const int from = std::max(ValueToLevel(prop, c.low[ch]) / d, 0);
            const int to = std::min(ValueToLevel(prop, c.high[ch]) / d, 255);
            for (int i = from; i <= to; ++i)
                table[i] = 1;
        }
        ++prepared;
    }
    return prepared > 0 ? 1 : 0;
}

// Needs tables from BuildChannelTables for the same previewRange and current class. The three
// values index the tables unchecked, so they must already be scaled to 0..255.
int ClassifyColorPixel(const CSegProp& prop, const uint8_t* tables, int c0, int c1, int c2)
{
    const auto matches = [&](int k) {
        const uint8_t* t = tables + size_t(k) * 768;
        const bool in = t[c0] && t[256 + c1] && t[512 + c2];
        // invert turns round the result for all three channels together: an inverted class matches
        // a pixel as soon as one channel is out of range.
        return in != (prop.classes[k].invert != 0);
    };
    if (prop.previewRange == SEG_RANGE_CURRENT)
        return prop.currentClass >= 0 && prop.currentClass < prop.classCount && matches(prop.currentClass)
            ? prop.currentClass
            : -1;
    if (prop.previewRange != SEG_RANGE_ALL)
        return -1;
    // The search goes on after a match, so where classes overlap the one with the highest index
    // wins.
    int found = -1;
    for (int k = 0; k < std::clamp(prop.classCount, 0, SEG_MAX_CLASSES); ++k)
        if (matches(k))
            found = k;
    return found;
}

// ---- The automatic threshold ----

bool AutoThreshold(CORIMG image, double& threshold)
{
    if (image < 0)
        return false;
    CORAREA area = OpxAoiOpenArea(image, COR_ACCESS_READ, nullptr);
    if (!area)
        return false;
    double t = 0.0;
    const bool ok = OpxBlbAutoThreshold(area, &t, 0) == 0;
    OpxAoiCloseArea(area);
    if (!ok)
        return false;
    // A threshold whose whole part is 0, such as 0.7, is replaced by 128. When the function fails,
    // the caller's value stays as it was.
    threshold = static_cast<int>(t) == 0 ? 128.0 : t;
    return true;
}

// ---- The colour cube ----

int CubeDivisions(int sensitivity)
{
    // A sensitivity outside 1..5 gives 0, which means no division count and must not be used as a
    // cube size.
    return sensitivity >= 1 && sensitivity <= 5 ? kCubeDivisions[sensitivity - 1] : 0;
}

// The pointers are cleared and the depth goes back to 0 with the history, so calling this twice
// does no harm and nothing later reads a freed block.
void FreeCube(CSegProp& prop)
{
    freeMemory(prop.cube);
    prop.cube = nullptr;
    freeMemory(prop.cubeHistory);
    prop.cubeHistory = nullptr;
    prop.cubeHistoryDepth = 0;
}

} // namespace seg
