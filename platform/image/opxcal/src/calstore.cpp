// The store of calibration objects and the text rules shared by both kinds.
#include "calstore.h"

#include <cstring>
#include <new>

namespace opxcal {

Store& Store::instance()
{
    static auto* store = new Store; // outlives every caller's static destructors
    return *store;
}

uint32_t Store::add(Kind kind)
{
    try {
        // Ids are never 0 and are not reused while their object lives; a
        // wrap-around after four billion creations skips the live ones.
        for (uint32_t tries = 0; tries < 1000; ++tries) {
            const uint32_t id = m_nextId++;
            if (m_nextId == 0)
                m_nextId = 1;
            if (id == 0 || m_entries.count(id))
                continue;
            Entry entry {kind, nullptr, nullptr};
            if (kind == Kind::Spatial)
                entry.spatial = std::make_unique<SpatialCal>();
            else
                entry.intensity = std::make_unique<IntensityCal>();
            m_entries.emplace(id, std::move(entry));
            return id;
        }
    } catch (const std::bad_alloc&) {
    }
    return 0;
}

Store::Entry* Store::find(uint32_t id, Kind kind)
{
    auto it = m_entries.find(id);
    return it != m_entries.end() && it->second.kind == kind ? &it->second : nullptr;
}

bool Store::remove(uint32_t id, Kind kind)
{
    if (!find(id, kind))
        return false;
    m_entries.erase(id);
    return true;
}

SpatialCal* Store::spatial(uint32_t id)
{
    Entry* e = find(id, Kind::Spatial);
    return e ? e->spatial.get() : nullptr;
}

IntensityCal* Store::intensity(uint32_t id)
{
    Entry* e = find(id, Kind::Intensity);
    return e ? e->intensity.get() : nullptr;
}

void readText(const std::string& text, void* data)
{
    auto* out = static_cast<char*>(data);
    const size_t n = std::min(text.size(), static_cast<size_t>(OPXCAL_TEXT_SIZE - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

std::string writtenText(const void* data)
{
    const auto* in = static_cast<const char*>(data);
    size_t n = strnlen(in, OPXCAL_TEXT_SIZE);
    if (n > OPXCAL_TEXT_SIZE - 1) {
        n = OPXCAL_TEXT_SIZE - 1;
        while (n > 0 && (static_cast<unsigned char>(in[n]) & 0xC0) == 0x80)
            --n;
    }
    return std::string(in, n);
}

} // namespace opxcal
