// Objects behind handle numbers: kernel objects, drawing objects and image
// lists each keep a table that hands out ids from a range of its own, finds
// an object by its id and takes it out again, under one lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <unordered_map>

namespace vtsys {

// Pointer is the std::unique_ptr or std::shared_ptr that owns an object.
template<typename Pointer> class IdTable {
public:
    // Ids run from `first` up to `last` in steps of `step`, then from
    // `first` again; an id still in use is passed over.
    IdTable(uint32_t first, uint32_t last, uint32_t step)
        : m_first(first)
        , m_last(last)
        , m_step(step)
        , m_next(first)
    {
    }

    // The object's new id; 0 when every id of the range is in use.
    uint32_t add(Pointer object)
    {
        std::lock_guard lock(m_mutex);
        for (uint64_t tries = 0; tries <= (uint64_t {m_last} - m_first) / m_step; ++tries) {
            const uint32_t id = m_next;
            m_next = id > m_last - m_step ? m_first : id + m_step;
            if (m_objects.try_emplace(id, std::move(object)).second)
                return id;
        }
        return 0;
    }

    // The object of an id (a share of it in a table of shared objects);
    // null when the id is not in use.
    auto find(uint32_t id)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(id);
        if constexpr (kShared)
            return it == m_objects.end() ? Pointer() : it->second;
        else
            return it == m_objects.end() ? nullptr : it->second.get();
    }

    // Takes the object out of the table; null when the id is not in use.
    // The caller destroys it outside the lock (destroying may call back).
    Pointer take(uint32_t id)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(id);
        if (it == m_objects.end())
            return nullptr;
        Pointer object = std::move(it->second);
        m_objects.erase(it);
        return object;
    }

private:
    static constexpr bool kShared = std::is_same_v<Pointer, std::shared_ptr<typename Pointer::element_type>>;

    std::mutex m_mutex;
    std::unordered_map<uint32_t, Pointer> m_objects;
    const uint32_t m_first;
    const uint32_t m_last;
    const uint32_t m_step;
    uint32_t m_next;
};

} // namespace vtsys
