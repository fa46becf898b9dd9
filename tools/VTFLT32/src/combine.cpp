// CombineAreas: one area combined into another (logic and arithmetic of the
// image operation library), the source first converted to the target's
// type when the two differ.
//
// The conversion keeps the meaning of the source's values: its whole value
// range is spread over the target's (0 stays 0, the source's top value
// becomes the target's top value).  Scaling by the source's own minimum and
// maximum would turn a flat source into all 0 (a separation image that is
// one object filling the area) and an AND would then wipe the target.
#include "flt.h"

#include "corcnv.h"
#include "opxaoi.h"
#include "opxop.h"
#include "vtimg/pixeltraits.h"

namespace flt {

namespace {

constexpr int kDirectConversion = 0x400; // bit 10 of the code
constexpr int kAccumulate = OPA_ACC;
constexpr int kBackground = 255; // background correction

int areaType(CORAREA area)
{
    LONG type = -1;
    const CORIMG image = CorImgAreaImage(area);
    if (image < 0 || CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) != 0)
        return -1;
    return type == IMC_PALETTE ? IMC_GRAY : static_cast<int>(type);
}

bool accumulatesAsIs(int target, int source)
{
    return ((target == IMC_GRAY12 || target == IMC_GRAY16) && source == IMC_GRAY)
        || ((target == IMC_RGB36 || target == IMC_RGB48) && source == IMC_RGB);
}

// The source converted into a new image of the target's type, open for
// reading with the source's mask; released by its destructor.
class ConvertedSource {
public:
    ConvertedSource(CORAREA source, int sourceType, int targetType, bool direct)
    {
        if (direct) {
            m_image = CorCnvToType(source, targetType | CORCNV_DIRECT, nullptr);
        } else if (const double top = SampleTop(sourceType); top > 0) {
            const double range[2] = {0.0, top};
            LONG frame = 0;
            if (CorImgAreaInfo(source, COR_CTL_AREA_FRAME, 0, 0, &frame) != 0 || frame < 0)
                frame = 0;
            m_image = CorCnvToTypeEx(source, targetType, static_cast<int>(frame), 1, range);
        } else {
            m_image = CorCnvToType(source, targetType | CORCNV_SCALE, nullptr);
        }
        if (m_image < 0)
            return;
        m_area = CorImgOpenArea(m_image, COR_ACCESS_READ, nullptr);
        if (m_area)
            OpxAoiSetAreaShape(m_area, OpxAoiGetAreaShape(source));
    }
    ~ConvertedSource()
    {
        if (m_area) {
            OpxAoiSetAreaShape(m_area, 0);
            CorImgCloseArea(m_area);
        }
        if (m_image >= 0)
            CorImgFree(m_image);
    }
    ConvertedSource(const ConvertedSource&) = delete;
    ConvertedSource& operator=(const ConvertedSource&) = delete;

    CORAREA area() const { return m_area; }
    int error() const { return m_image < 0 ? static_cast<int>(m_image) : COR_ERR_NO_MEMORY; }

private:
    CORIMG m_image = -1;
    CORAREA m_area = nullptr;
};

int callLibrary(CORAREA target, CORAREA source, const double* values, int operation, void* progress)
{
    if (values)
        return operation == kBackground ? OpxOpConstant(target, source, values, progress)
                                        : OpxOpImageEx(target, source, values, operation, progress);
    return operation == kBackground ? OpxOpImageSpecial(target, source, progress)
                                    : OpxOpImage(target, source, operation, progress);
}

} // namespace

double SampleTop(int type)
{
    return vtimg::visitPixelType(type, [](auto px) { return decltype(px)::maxValue; });
}

int CombineAreas(CORAREA target, CORAREA source, const double* values, int code, void* progress)
{
    if (!target || !source)
        return COR_ERR_BAD_PARAMETER;
    const int targetType = areaType(target);
    const int sourceType = areaType(source);
    if (targetType < 0 || sourceType < 0)
        return COR_ERR_BAD_IMAGE;
    const int operation = code & 0xFF;
    if (targetType == sourceType || (operation == kAccumulate && accumulatesAsIs(targetType, sourceType)))
        return callLibrary(target, source, values, operation, progress);
    const ConvertedSource converted(source, sourceType, targetType, (code & kDirectConversion) != 0);
    if (!converted.area())
        return converted.error();
    return callLibrary(target, converted.area(), values, operation, progress);
}

} // namespace flt
