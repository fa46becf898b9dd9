// The calibration objects of this process, addressed by 32-bit ids.
#ifndef OPXCAL_CALSTORE_H
#define OPXCAL_CALSTORE_H

#include "opxcal.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace opxcal {

struct SpatialCal {
    std::string name;
    std::string unit = "pixels";
    double pixelsPerUnit[2] = {1.0, 1.0};
    double origin[2] = {0.0, 0.0};
    double angle = 0.0;
};

struct CurvePoint {
    double in;
    double out;
};

struct IntensityCal {
    std::string name;
    std::string unit = "Gray Level";
    int type = 0;
    double low = 0.0;
    double high = 255.0;
    std::vector<CurvePoint> points;
    int sampleCount = 256;
    std::vector<double> table;
    double black = 0.0;
    double incident = 255.0;
    int fitMode = 0;
    int imageClass = IMC_GRAY;
    int flags = 0;
};

// Calibrated value of one input: a snapshot of the calibration with the
// curve fitted once, so converting a row does no per-pixel set-up.
class IntensityMapper {
public:
    explicit IntensityMapper(const IntensityCal& cal);
    double operator()(double value) const;

private:
    double curve(double value) const;

    int m_type;
    double m_low;
    double m_high;
    double m_black;
    double m_incident;
    bool m_positive;
    std::vector<CurvePoint> m_points; // sorted by input
    std::vector<double> m_poly;       // least-squares coefficients, lowest order first
    std::vector<double> m_table;
};

enum class Kind { Spatial, Intensity };

// Every access holds the store's lock for the whole operation: values are
// small and callers are few, so one lock keeps free-while-reading safe.
class Store {
public:
    static Store& instance();

    std::mutex& mutex() { return m_mutex; }
    uint32_t add(Kind kind); // 0 when out of ids or memory
    bool remove(uint32_t id, Kind kind);
    SpatialCal* spatial(uint32_t id); // null unless a live spatial id
    IntensityCal* intensity(uint32_t id);

private:
    struct Entry {
        Kind kind;
        std::unique_ptr<SpatialCal> spatial;
        std::unique_ptr<IntensityCal> intensity;
    };
    Entry* find(uint32_t id, Kind kind);

    std::mutex m_mutex;
    std::unordered_map<uint32_t, Entry> m_entries;
    uint32_t m_nextId = 1;
};

// Copies a text into a caller's buffer of OPXCAL_TEXT_SIZE bytes.
void readText(const std::string& text, void* data);
// A text from a caller, cut to 127 bytes at a character boundary.
std::string writtenText(const void* data);

inline uint32_t idOf(OPXCAL calibration)
{
    return vtHandleId(calibration);
}
inline OPXCAL handleOf(uint32_t id)
{
    return vtHandleFromId<OPXCAL>(id);
}

// The create and free calls of either kind, under the store's lock.
inline OPXCAL createCalibration(Kind kind)
{
    Store& store = Store::instance();
    std::lock_guard lock(store.mutex());
    return handleOf(store.add(kind));
}

inline int freeCalibration(OPXCAL calibration, Kind kind)
{
    Store& store = Store::instance();
    std::lock_guard lock(store.mutex());
    return store.remove(idOf(calibration), kind) ? 0 : OPXCAL_ERR_BAD_HANDLE;
}

} // namespace opxcal

#endif
