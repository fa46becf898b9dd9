/*
 * Works in two passes over an image's area of interest: a histogram of the picked spot gives the
 * lowest and highest level per channel, and these bounds then drive the object-set library that
 * finds the spots. A grey image is handed to the library as it is, a colour image first becomes a
 * 0/255 mask so that one pair of bounds describes it. Library handles sit in small owning structs,
 * so an early return releases them. Failures come back as a negative code with an optional text.
 */
#include "spotcount.h"

#include "opxaoi.h"
#include "opxblb.h"
#include "opxhst.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vtmsur {

namespace {

bool isColour(CORIMG image)
{
    // The type starts at -1, which matches none of the colour types, so an image whose type cannot
    // be read is treated as grey.
    LONG type = -1;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
}

int fail(std::string* why, int code, const std::string& text)
{
    if (why)
        *why = text;
    return code;
}

// Owns an area handle and closes it at the end of the scope. Copying is deleted because two owners
// would close the same handle twice; ObjectSet and Image follow the same pattern. A null handle
// may be held, so users test `area` before they pass it on.
struct Area {
    explicit Area(CORAREA a)
        : area(a)
    {
    }
    ~Area()
    {
        if (area)
            OpxAoiCloseArea(area);
    }
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;
    CORAREA area;
};

struct ObjectSet {
    ObjectSet()
        : set(OpxBlbCreateSet())
    {
    }
    ~ObjectSet()
    {
        if (set > 0)
            OpxBlbFreeSet(set);
    }
    ObjectSet(const ObjectSet&) = delete;
    ObjectSet& operator=(const ObjectSet&) = delete;
    OpxBlbSet set;
};

struct Image {
    explicit Image(CORIMG i)
        : image(i)
    {
    }
    ~Image()
    {
        if (image >= 0)
            CorImgFree(image);
    }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    CORIMG image;
};

// The grey mask of the pixels of a colour image whose channels lie within
// their bounds (cut to whole numbers, both ends included): 255 inside, 0
// outside; -1 when it cannot be made.
CORIMG colourMask(CORIMG image, const SpotRange& range)
{
    WORD size[2] = {0, 0};
    if (CorImgControl(image, COR_CTL_SIZE, 0, 0, size) < 0 || size[0] == 0 || size[1] == 0)
        return -1;
    const CORIMG mask = CorImgCreate(size[0], size[1], IMC_GRAY, 0);
    if (mask < 0)
        return -1;
    const Area source(CorImgOpenArea(image, 1, nullptr));
    const Area target(CorImgOpenArea(mask, 2, nullptr));
    if (!source.area || !target.area) {
        CorImgFree(mask);
        return -1;
    }
    std::array<int, 3> low {}, high {};
    for (size_t c = 0; c < 3; ++c) {
        // Truncation lets the whole-number channel values be compared as integers: bounds of 40.0
        // and 60.9 become 40 and 60, so 40 and 60 pass while 39 and 61 fail.
        low[c] = static_cast<int>(std::trunc(range.lower[c]));
        high[c] = static_cast<int>(std::trunc(range.upper[c]));
    }
    std::vector<unsigned char> rgb(static_cast<size_t>(size[0]) * 3), row(size[0]);
    for (int y = 0; y < size[1]; ++y) {
        if (CorImgReadRow(source.area, y, rgb.data(), 1) < 0) {
            CorImgFree(mask);
            return -1;
        }
        for (size_t x = 0; x < size[0]; ++x) {
            bool inside = true;
            for (size_t c = 0; c < 3; ++c) {
                const int v = rgb[x * 3 + c];
                inside = inside && v >= low[c] && v <= high[c];
            }
            row[x] = inside ? 255 : 0;
        }
        CorImgWriteRow(target.area, y, row.data(), 0);
    }
    return mask;
}

} // namespace

int PickSpotRange(CORIMG image, SpotRange& range, std::string* why)
{
    if (image < 0)
        return fail(why, kSpotNoImage, "there is no image");
    const Area area(OpxAoiOpenArea(image, 2, nullptr));
    if (!area.area)
        return fail(why, kSpotNoArea, "the picked spot's area cannot be opened");
    range = SpotRange {};
    range.colour = isColour(image);
    const int channels = range.colour ? 3 : 1;
    // The channels' histograms lie one after another, 256 counts each, so channel c starts at 256
    // * c: the third channel of a colour image occupies 512 to 767. A shorter buffer would be
    // overrun.
    std::vector<DWORD> counts(static_cast<size_t>(256 * channels), 0);
    if (OpxHstCompute(area.area, counts.data(), 256, 0) < 0)
        return fail(why, kSpotNoArea, "the picked spot's histogram cannot be made");
    for (int c = 0; c < channels; ++c) {
        double record[OPXHST_STAT_RECORD] = {};
        OpxHstStats(counts.data() + 256 * c, 256, record);
        range.lower[static_cast<size_t>(c)] = record[OPXHST_STAT_LOW];
        range.upper[static_cast<size_t>(c)] = record[OPXHST_STAT_HIGH];
    }
    return 0;
}

int CountSpots(CORIMG image, const SpotRange& range, int minimumSize, SpotCountResult& result, std::string* why)
{
    result = SpotCountResult {};
    if (image < 0)
        return fail(why, kSpotNoImage, "there is no image");
    // A colour mask that cannot be made leaves the image itself counted.
    const Image mask(range.colour ? colourMask(image, range) : -1);
    // From here on the mask stands in for the image. It is declared before the area opened on it,
    // and destruction runs in reverse order, so the area is closed before the mask is freed.
    const CORIMG counted = mask.image >= 0 ? mask.image : image;
    const Area area(OpxAoiOpenArea(counted, 2, nullptr));
    if (!area.area)
        return fail(why, kSpotNoArea, "the image's area of interest cannot be opened");
    const ObjectSet objects;
    if (objects.set <= 0)
        return fail(why, kSpotObjectSet, "the object set cannot be made");
    double bounds[2] = {range.lower[0], range.upper[0]};
    // The mask holds just 0 and 255, so a range from 127.5 to 255 picks exactly the pixels marked
    // as inside.
    if (mask.image >= 0) {
        bounds[0] = 127.5;
        bounds[1] = 255;
    }
    LONG zero = 0;
    WORD count = 0;
    // The initialisers run from top to bottom, so this table makes the library calls in the order
    // needed: settings, then the count, then reading the number of spots. The loop below looks at
    // the answers only afterwards and reports the first negative one.
    const struct {
        const char* step;
        LONG answer;
    } steps[] = {
        {"the intensity range", OpxBlbParam(objects.set, 13, 0, 0, bounds)},
        {"the minimum size", OpxBlbParam(objects.set, 14, std::max(1, minimumSize), 0, nullptr)},
        {"the connectivity", OpxBlbParam(objects.set, 21, 1, 0, nullptr)},
        {"the count", OpxBlbCount(area.area, objects.set, 0)},
        {"the object count", OpxBlbObjectCount(objects.set)},
        {"the measurements", OpxBlbParam(objects.set, 1, 1, 0, &zero)},
        {"the number of spots", OpxBlbParam(objects.set, 0, 0, 0, &count)},
    };
    for (const auto& s : steps)
        if (s.answer < 0)
            return fail(why, kSpotObjectSet,
                std::string("the object set refused ") + s.step + " (" + std::to_string(s.answer) + ")");
    result.count = count;
    // An outline is added even when the library returns no points, so outlines[i] stays the
    // outline of object i. The rectangle starts inverted, so the first point sets its four sides:
    // (10, 20) and then (14, 18) give left 10, top 18, right 14, bottom 20.
    for (int i = 0; i < result.count; ++i) {
        std::vector<POINT> points(1000);
        const LONG n = OpxBlbGetOutline(objects.set, i, points.data(), 1000, 0);
        std::vector<Point> outline;
        for (LONG k = 0; k < n && k < 1000; ++k) {
            const POINT p = points[static_cast<size_t>(k)];
            outline.push_back({static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)});
            result.left = std::min<int>(result.left, p.x);
            result.top = std::min<int>(result.top, p.y);
            result.right = std::max<int>(result.right, p.x);
            result.bottom = std::max<int>(result.bottom, p.y);
        }
        result.outlines.push_back(std::move(outline));
    }
    return 0;
}

} // namespace vtmsur
