// The caliper's records: creation, copy and comparison of detectors, the
// sampler lists of an image, and the arrowhead of circle samplers.
#include "caliper.h"

#include <algorithm>
#include <cmath>

namespace clpr {

// A switch is needed because the identifiers do not follow the type order: polyline is 32775,
// while the counter-clockwise circle before it is 32784.
int ShapeOfType(int type)
{
    switch (type) {
    case kLine:
        return kToolLine;
    case kCwCircle:
        return kToolCwCircle;
    case kCcwCircle:
        return kToolCcwCircle;
    case kPolyline:
        return kToolPolyline;
    default:
        return 0;
    }
}

// Inverts ShapeOfType by trying each type in turn, so the SamplerType values must stay contiguous
// from kLine to kPolyline. Shape 0 gives -1, as no type in that range maps to it.
int TypeOfShape(int shape)
{
    for (int type = kLine; type <= kPolyline; ++type)
        if (ShapeOfType(type) == shape)
            return type;
    return -1;
}

void EdgeDetector::assign(const EdgeDetector& source)
{
    if (this == &source)
        return;
    name = source.name;
    color = source.color;
    label = source.label;
    kind = source.kind;
    offset = source.offset;
    sensitivity = source.sensitivity;
    styleOrLevel = source.styleOrLevel;
    // A source of another kind leaves the target's old pattern in place. A pattern source without
    // values stores an empty vector, which sameAs treats as equal to none.
    if (source.isPattern())
        pattern = source.pattern.value_or(std::vector<double> {});
}

bool EdgeDetector::sameAs(const EdgeDetector* other) const
{
    if (!other || name != other->name || color != other->color || label != other->label || kind != other->kind
        || offset != other->offset || sensitivity != other->sensitivity || styleOrLevel != other->styleOrLevel)
        return false;
    // The kinds are already known to be equal, so testing this side covers both.
    if (!isPattern())
        return true;
    const std::vector<double> none;
    return pattern.value_or(none) == other->pattern.value_or(none);
}

std::string EdgeDetector::displayText() const
{
    return name + " (" + label + ")";
}

EdgeDetector NewDetector(CaliperSettings& settings)
{
    EdgeDetector d;
    d.name = kUntitled;
    d.label = settings.nextLabel.empty() ? std::string("A") : settings.nextLabel;
    d.color = settings.defaultColor;
    if (settings.nextLabel.empty())
        settings.nextLabel = "A";
    char& first = settings.nextLabel[0];
    // Only the first character advances: label "A" is handed out and "B" is kept for the next
    // call, while "Z" stays "Z" and repeats.
    if (first < 'Z')
        ++first;
    else
        first = 'Z';
    return d;
}

// Compares addresses, not settings, so the copies a sampler holds give -1.
int CaliperTaskData::detectorIndex(const EdgeDetector* detector) const
{
    for (size_t i = 0; i < detectors.size(); ++i)
        if (detectors[i].get() == detector)
            return static_cast<int>(i);
    return -1;
}

EdgeDetector* CaliperTaskData::detectorNamed(const std::string& wanted) const
{
    for (const auto& d : detectors)
        if (d->name == wanted)
            return d.get();
    return nullptr;
}

// Matches by address; null matches any measurement that has a detector unset.
bool CaliperTaskData::detectorInUse(const EdgeDetector* detector) const
{
    return std::any_of(measurements.begin(), measurements.end(),
        [&](const CaliperMeasurement& m) { return m.detector1 == detector || m.detector2 == detector; });
}

Sampler::Sampler(CaliperImageState& owner, const void* createdBy, CkGraphObj* outlineObject, int outlineShape,
    std::string samplerName)
    : state(&owner)
    , window(createdBy)
    , outline(outlineObject)
    , shape(outlineShape)
    , serial(owner.samplerSerial)
    , name(std::move(samplerName))
{
}

void Sampler::dropDetectors()
{
    detectors.clear();
}

Sampler& CaliperImageState::addSampler(const void* window, CkGraphObj* outline, int shape, std::string name)
{
    // Raised before construction because the Sampler constructor copies it; from the initial -1
    // the first sampler gets 0.
    ++samplerSerial;
    samplers.push_back(std::make_unique<Sampler>(*this, window, outline, shape, std::move(name)));
    // The reference survives later growth of the list, since the vector moves only the owning
    // pointers.
    return *samplers.back();
}

int CaliperImageState::currentIndex() const
{
    // Without this test a sampler with a null outline would pass for the current one.
    if (!selectedObject)
        return -1;
    for (size_t i = 0; i < samplers.size(); ++i)
        if (samplers[i]->outline == selectedObject)
            return static_cast<int>(i);
    return -1;
}

Sampler* CaliperImageState::current() const
{
    const int i = currentIndex();
    return i < 0 ? nullptr : samplers[static_cast<size_t>(i)].get();
}

int CaliperImageState::indexOf(const Sampler* sampler) const
{
    for (size_t i = 0; i < samplers.size(); ++i)
        if (samplers[i].get() == sampler)
            return static_cast<int>(i);
    return -1;
}

// Unlike an index, a serial does not depend on the sampler's place in the list.
Sampler* CaliperImageState::withSerial(int wanted) const
{
    for (const auto& s : samplers)
        if (s->serial == wanted)
            return s.get();
    return nullptr;
}

std::array<PointI, 5> ArrowPoints(int left, int top, int right, int bottom, double startAngle, bool clockwise)
{
    // Ordered corners keep the radius below from being negative.
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // The radius comes from the width alone, so the rectangle is taken to be a square.
    const int a = (right - left) / 2;
    const int cx = (left + right) / 2;
    const int cy = (top + bottom) / 2;
    const double theta = startAngle * 3.141592654 / 180;
    // A circle of no radius turns the head by a quarter only.
    const double turn = (a > 0 ? 12.0 / a : 0.0) + 1.570796327;
    // A quarter turn gives the tangent; the extra 12 / a radians bends the head inward along the
    // curve, 0.24 for radius 50.
    const double phi = clockwise ? theta - turn : theta + turn;
    const auto x0 = static_cast<float>(cx + a * std::cos(theta));
    // Subtracted because y grows downward in the image while angles run counter-clockwise.
    const auto y0 = static_cast<float>(cy - a * std::sin(theta));
    const double A = 4 * std::cos(theta) + 0.5;
    const double B = 4 * std::sin(theta) + 0.5;
    const double C = 12 * std::cos(phi) + 0.5;
    const double D = 12 * std::sin(phi) + 0.5;
    const auto t = [](double z) { return static_cast<int>(z + 0.5); };
    const PointI p0 {t(x0), t(y0)};
    // The base lies 4 pixels either way along the radius and the tip 12 pixels along phi; p0 is
    // repeated to close the polygon. For (0, 0, 100, 100), 90 degrees and clockwise, p0 is (50,
    // 0), the base (50, 5) and (50, -4), and the tip (62, 2).
    return {
        p0, PointI {t(x0 - A), t(y0 + B)}, PointI {t(p0.x + C), t(p0.y - D)}, PointI {t(p0.x + A), t(p0.y - B)}, p0};
}

} // namespace clpr
