// The measurement catalogue: ids, keywords, display names, help texts and
// pictures, and the order in which lists show the measurements.
#include "blob.h"

#include <vtsys/winbase.h>

#include <cctype>
#include <string>
#include <vector>

namespace blob {

namespace {

// An entry's index in kCatalogue is the measurement id, and the functions below use it directly as
// a subscript, so entries may not be reordered or inserted in the middle. nameId and helpId end up
// in one string table, so a number must not occur twice across the two columns. Pictures may be
// shared: PERIMETER and PERIMETER2 both use 137.
struct Measurement {
    const char* keyword;
    UINT nameId;
    const char* name; // display name of this build
    UINT helpId;
    // Must not be null: catalogueHelpTexts looks at its first character to tell whether there is a
    // title.
    const char* title; // English title of the help text, "" for none
    int picture;
    const char* meaning;
};

// In id order.
const Measurement kCatalogue[kMeas] = {
    {"AREA", 20125, "面積", 20043, "Area", 115,
        "area of the object; without the fill-holes option the holes are not counted"},
    {"ASPECT", 20126, "楕円長短軸比", 20045, "Aspect", 116, "ratio of major to minor axis of the equivalent ellipse"},
    {"BOX_AREA", 20127, "四角形面積比", 20044, "Area/Box", 143, "ratio of the area to the area of the bounding box"},
    {"BOX_XY", 20128, "四角形縦横比", 20047, "Box X/Y", 119, "width to height ratio of the bounding box"},
    {"CENTRX", 20129, "重心X座標", 20049, "Center-X", 122, "x coordinate of the centroid"},
    {"CENTRY", 20130, "重心Y座標", 20050, "Center-Y", 123, "y coordinate of the centroid (growing downward)"},
    {"DENSITY", 20131, "濃度(平均)", 20053, "Density(mean)", 124, "mean optical density or mean intensity"},
    {"DIRECTION", 20132, "角度", 20042, "Angle", 142, "angle between the major axis and the y axis"},
    {"HOLEAREA", 20133, "穴面積", 20056, "Hole Area", 126, "area of the holes"},
    {"HOLEAREARATIO", 20134, "穴面積比", 20057, "Hole Ratio", 128, "area without holes divided by the whole area"},
    {"MAJORAX", 20135, "楕円の長軸", 20059, "Axis(major)", 130, "major axis of the ellipse with the same moments"},
    {"MINORAX", 20136, "楕円の短軸", 20060, "Axis(minor)", 133, "minor axis of that ellipse"},
    {"MAXFERRET", 20137, "直径(最大)", 20061, "Diameter(max)", 131,
        "longest line through the centroid between two outline points"},
    {"MINFERRET", 20138, "直径(最小)", 20062, "Diameter(min)", 134, "shortest such line"},
    {"MEANFERRET", 20139, "直径(平均)", 20046, "Diameter(mean)", 117, "mean of such lines measured every 2 degrees"},
    {"MAXRADIUS", 20140, "半径(最大)", 20063, "Radius(max)", 132, "longest distance from the centroid to the outline"},
    {"MINRADIUS", 20141, "半径(最小)", 20064, "Radius(min)", 135, "shortest distance from the centroid to the outline"},
    {"NUMHOLES", 20142, "穴数", 20055, "Holes", 127, "number of holes"},
    {"PERIMETER", 20143, "周囲長", 20065, "Perimeter", 137, "length of the outline"},
    {"RADIUSRATIO", 20144, "半径比", 20067, "Radius Ratio", 138, "maximum radius divided by minimum radius"},
    {"ROUNDNESS", 20147, "真円度", 20069, "Roundness", 140,
        "perimeter squared divided by (4 × pi × area); the perimeter is Perimeter2 unless Perimeter is enabled"},
    {"CLUSTER", 20148, "ｸﾗｽﾀ内個数", 20052, "", 121, "estimated number of objects in a cluster"},
    {"RED", 20149, "濃度R", 20068, "Density(red)", 139, "mean red value (colour images only)"},
    {"GREEN", 20150, "濃度G", 20054, "Density(green)", 125, "mean green value (colour images only)"},
    {"BLUE", 20151, "濃度B", 20048, "Density(blue)", 118, "mean blue value (colour images only)"},
    {"PERAREA", 20152, "面積比", 20066, "Per-Area", 136,
        "area divided by the area of the image or of the area of interest"},
    {"CLASS", 20153, "ｸﾗｽ", 20051, "Class", 120, "classification class of the object"},
    {"LENGTH", 20154, "サイズ(長さ)", 20058, "Size(length)", 129, "caliper (Feret) length along the major axis"},
    {"WIDTH", 20155, "サイズ(幅)", 20070, "Size(width)", 114, "caliper length along the minor axis"},
    {"PERIMETER2", 20156, "周囲長2", 20076, "Perimeter2", 137,
        "chain-code length of the outline including holes (faster, less precise)"},
    {"IOD", 20157, "積分光学濃度", 20077, "IOD", 124, "integrated optical density (area × mean density)"},
    {"PCONVEX", 20158, "周囲長(包絡)", 20109, "Perim. (convex)", 144, "perimeter of the convex hull"},
    {"PELLIPSE", 20159, "周囲長(楕円)", 20110, "Perim. (ellipse)", 116, "perimeter of the ellipse around the outline"},
    {"PRATIO", 20160, "周囲長(比)", 20111, "Perim. (ratio)", 137, "convex perimeter divided by perimeter"},
    {"AREAPOLY", 20161, "面積(多角形)", 20112, "Area(polygon)", 137, "area of the outline polygon"},
    {"FRACTDIM", 20162, "ﾌﾗｸﾀﾙ次元", 20113, "Fractal Dim.", 145, "fractal dimension of the outline"},
    {"CMASSX", 20163, "重心X座標(濃度)", 20114, "Center-X(mass)", 122, "x of the intensity-weighted centroid"},
    {"CMASSY", 20164, "重心Y座標(濃度)", 20115, "Center-Y(mass)", 123, "y of the intensity-weighted centroid"},
    {"SIZECOUNT", 20165, "ｶｳﾝﾄ(補正済み)", 20116, "Count(adjusted)", 119,
        "count corrected for objects on the image edge; meaningful only when objects touching any border are excluded"},
    {"BOXX", 20166, "四角形の幅", 20117, "Box Width", 119, "width of the bounding box"},
    {"BOXY", 20167, "四角形の高さ", 20118, "Box Height", 119, "height of the bounding box"},
    {"MINCALIP", 20168, "ﾌｪﾚ径(最小)", 20119, "Feret(min)", 114, "smallest caliper length"},
    {"MAXCALIP", 20169, "ﾌｪﾚ径(最大)", 20120, "Feret(max)", 129, "largest caliper length"},
    {"MEANCALIP", 20170, "ﾌｪﾚ径(平均)", 20121, "Feret(mean)", 146, "mean caliper length"},
    {"DENSMIN", 20171, "濃度(最小)", 20122, "Density(min)", 124, "minimum intensity or density"},
    {"DENSMAX", 20172, "濃度(最大)", 20123, "Density(max)", 124, "maximum intensity or density"},
    {"DENSDEV", 20173, "濃度(標準偏差)", 20124, "Density(std.dev.)", 124, "standard deviation of intensity or density"},
    {"BRANCHLEN", 20228, "枝長さ", 20230, "Dendritic length", 151, "total length of one-pixel-wide branches"},
    {"DENDRITES", 20233, "枝数", 20232, "Dendrites", 152, "number of one-pixel-wide branches"},
    {"ENDPOINTS", 20229, "端点数", 20231, "End points", 150, "number of end points of one-pixel-wide branches"},
    {"MARGINATION", 20189, "辺縁度", 20145, "Margination", 147,
        "relative intensity distribution between centre and rim; 0.33 for a uniform object, larger when the centre is "
        "brighter"},
    {"HETEROGENEITY", 20197, "不均質度", 20146, "Heterogeneity", 148,
        "fraction of pixels that differ by 10 % or more from the mean intensity"},
    {"CLUMPINESS", 20198, "塊状度", 20199, "Clumpiness", 149,
        "fraction of heterogeneous pixels left inside after erosion"},
    {"DENSSUM", 20285, "濃度(合計)", 20286, "Density(sum.)", 124, "sum of intensity or density"},
    {"SRANGE", 20290, "閾値ｸﾗｽ", 20289, "", 155,
        "number of the intensity range (threshold class) to which the object belongs"},
    {"PERIMETER3", 20293, "周囲長3", 20302, "", 137,
        "chain-code length of the outer outline without holes (more precise than Perimeter2)"},
};

// Builds the text behind each helpId, in id order: title, blank line, meaning. For id 0 that is
// "Area", an empty line and the sentence about the object's area; CLUSTER has an empty title and
// gets its meaning alone.
std::vector<std::string> catalogueHelpTexts()
{
    std::vector<std::string> helpTexts;
    helpTexts.reserve(kMeas);
    for (const Measurement& m : kCatalogue)
        helpTexts.push_back(*m.title ? std::string(m.title) + "\r\n\r\n" + m.meaning : std::string(m.meaning));
    return helpTexts;
}

// The entries hold bare pointers. Names point to literals, but help texts point into the helpTexts
// argument, so the caller must keep that vector alive and unchanged as long as the entries are in
// use. Names come first and help texts after them, two entries for each measurement.
std::vector<VtStringEntry> catalogueStrings(const std::vector<std::string>& helpTexts)
{
    std::vector<VtStringEntry> entries;
    for (const Measurement& m : kCatalogue)
        entries.push_back({m.nameId, m.name});
    // One id subscripts both arrays, which works because catalogueHelpTexts walked kCatalogue in
    // the same order.
    for (int id = 0; id < kMeas; ++id)
        entries.push_back({kCatalogue[id].helpId, helpTexts[static_cast<size_t>(id)].c_str()});
    return entries;
}

// The catalogue's names and help texts in the tool's string table (which
// keeps pointers to the texts: they live as long as the library).
struct CatalogueRegistrar {
    // Must stay declared before entries: members are initialised in the order of declaration, and
    // entries takes pointers into these strings.
    std::vector<std::string> helpTexts = catalogueHelpTexts();
    std::vector<VtStringEntry> entries = catalogueStrings(helpTexts);
    CatalogueRegistrar() { vtsysRegisterStringTable(kCatalogue, entries.data(), entries.size()); }
};
// A namespace-scope object, so the table is registered during static initialisation. kCatalogue
// consists of literals and numbers and needs no run-time initialisation, so it is complete by
// then.
const CatalogueRegistrar g_catalogueStrings;

// The measurements' names in the language shown and their alphabetical
// order (buildMeasTables).
struct NameTables {
    // Subscripted by id, not by row.
    std::string names[kMeas];
    // rowToId and idToRow are inverse permutations once built: if row 0 shows id 5, rowToId[0] is
    // 5 and idToRow[5] is 0.
    int rowToId[kMeas] {};
    int idToRow[kMeas] {};
};

// The tables belong to the tool's state, like the namesBuilt flag that tells whether they are
// filled. Call buildMeasTables before reading them; a fresh NameTables has empty names and maps
// every row to id 0.
NameTables& tables()
{
    return tool().measuresPart.as<NameTables>();
}

// Three-way comparison that ignores case as far as tolower does. It works byte by byte, so a
// multi-byte Japanese character is ordered by its encoded bytes and not by its reading.
int compareNames(const std::string& a, const std::string& b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // The cast to unsigned char is required: bytes of Japanese text can be negative as char,
        // and tolower is undefined for negative values other than EOF.
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // The common part is equal, so the shorter name comes first: "Box" sorts before "box width".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

// Written out index by index, so a new measurement needs a KW here as well as an entry in
// kCatalogue. An index left off the end would give a null keyword.
const char* const kMeasKeyword[kMeas] = {
#define KW(i) kCatalogue[i].keyword
    KW(0), KW(1), KW(2), KW(3), KW(4), KW(5), KW(6), KW(7), KW(8), KW(9), KW(10), KW(11), KW(12), KW(13), KW(14),
    KW(15), KW(16), KW(17), KW(18), KW(19), KW(20), KW(21), KW(22), KW(23), KW(24), KW(25), KW(26), KW(27), KW(28),
    KW(29), KW(30), KW(31), KW(32), KW(33), KW(34), KW(35), KW(36), KW(37), KW(38), KW(39), KW(40), KW(41), KW(42),
    KW(43), KW(44), KW(45), KW(46), KW(47), KW(48), KW(49), KW(50), KW(51), KW(52), KW(53), KW(54), KW(55)
#undef KW
};

// 0 means that there is no help text: id 0 gives 20043, while -1 and kMeas give 0.
UINT measHelpId(int id)
{
    return id >= 0 && id < kMeas ? kCatalogue[id].helpId : 0;
}

int measPictureId(int id)
{
    return id >= 0 && id < kMeas ? kCatalogue[id].picture : 0;
}

// Fills the names and both permutations on first use. The functions that read the tables call it
// themselves, so callers need no set-up step.
void buildMeasTables()
{
    // While the flag is set the names stay as they were fetched; another language shows up only
    // after the flag has been cleared.
    if (tool().namesBuilt)
        return;
    NameTables& t = tables();
    for (int id = 0; id < kMeas; ++id) {
        // Names are fetched through text() and not taken from kCatalogue, so the order follows the
        // strings really shown.
        t.names[id] = text(kCatalogue[id].nameId);
        // Starts from the identity, which makes a rebuild independent of the order left by an
        // earlier one.
        t.rowToId[id] = id;
    }
    // Passes over adjacent pairs until one exchanges nothing: equal names
    // keep their id order.
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (int row = 0; row + 1 < kMeas; ++row)
            if (compareNames(t.names[t.rowToId[row]], t.names[t.rowToId[row + 1]]) > 0) {
                // Exchanges the ids in the row table alone; names stays in id order and is reached
                // through rowToId.
                const int swap = t.rowToId[row];
                t.rowToId[row] = t.rowToId[row + 1];
                t.rowToId[row + 1] = swap;
                exchanged = true;
            }
    }
    // Inverts the finished permutation, so it has to wait until the sorting is over.
    for (int row = 0; row < kMeas; ++row)
        t.idToRow[t.rowToId[row]] = row;
    // Set last, when names and both directions agree.
    tool().namesBuilt = true;
}

// Returns a reference into the tables, not a temporary, so callers may hold on to c_str() while
// they fill a control. A rebuild of the tables would invalidate such pointers.
const std::string& measName(int id)
{
    // Static because a reference to it is returned for an id out of range.
    static const std::string none;
    buildMeasTables();
    return id >= 0 && id < kMeas ? tables().names[id] : none;
}

// Rows are positions in the alphabetical lists; -1 answers a row outside 0 to kMeas - 1.
int measRowToId(int row)
{
    buildMeasTables();
    return row >= 0 && row < kMeas ? tables().rowToId[row] : -1;
}

int measIdToRow(int id)
{
    buildMeasTables();
    return id >= 0 && id < kMeas ? tables().idToRow[id] : -1;
}

// Goes through the rows and not the ids, so the result comes in the alphabetical order of the
// displayed names. Callers that need id order must not use it.
std::vector<int> enabledMeasurements(const CountState& record)
{
    std::vector<int> ids;
    for (int row = 0; row < kMeas; ++row) {
        const int id = measRowToId(row);
        if (id >= 0 && id < kMeas && record.measEnabled[id])
            ids.push_back(id);
    }
    return ids;
}

// True when at least one of the three measurements of one-pixel-wide branches is enabled.
bool skeletonMeasured(const CountState& record)
{
    return record.measEnabled[OPXBLB_M_BRANCHLEN] || record.measEnabled[OPXBLB_M_DENDRITES]
        || record.measEnabled[OPXBLB_M_ENDPOINTS];
}

} // namespace blob
