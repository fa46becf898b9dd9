// The value buffers of the graph window tools' records (counts, bin
// values, samples, distances): doubles in a block of the image core.
#ifndef GRAPHWIN_COREARRAY_H
#define GRAPHWIN_COREARRAY_H

#include <cstddef>
#include <span>

namespace graphwin {

// Doubles in a block of the image core (CorImgAlloc movable, zero-filled),
// freed with CorImgFreeMem.  Movable, never copied.  An empty array holds no
// block.  Allocate answers false (and stays empty) for a count of 0, when
// the core has no room, or when the size does not fit a block.
class CoreArray {
public:
    CoreArray() noexcept = default;
    CoreArray(const CoreArray&) = delete;
    CoreArray& operator=(const CoreArray&) = delete;
    CoreArray(CoreArray&& other) noexcept;
    CoreArray& operator=(CoreArray&& other) noexcept;
    ~CoreArray();

    [[nodiscard]] bool Allocate(size_t count);
    void Free() noexcept;

    double* data() noexcept { return m_data; }
    const double* data() const noexcept { return m_data; }
    size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_data == nullptr; }
    double& operator[](size_t i) noexcept { return m_data[i]; }
    const double& operator[](size_t i) const noexcept { return m_data[i]; }
    std::span<double> span() noexcept { return {m_data, m_size}; }
    std::span<const double> span() const noexcept { return {m_data, m_size}; }

private:
    double* m_data = nullptr;
    size_t m_size = 0;
};

} // namespace graphwin

#endif // GRAPHWIN_COREARRAY_H
