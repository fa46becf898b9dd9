// The value buffers in blocks of the image core.
#include "graphwin/corearray.h"

#include "corimg.h"

#include <limits>
#include <utility>

namespace graphwin {

CoreArray::CoreArray(CoreArray&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{
}

CoreArray& CoreArray::operator=(CoreArray&& other) noexcept
{
    if (this != &other) {
        Free();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

CoreArray::~CoreArray()
{
    Free();
}

bool CoreArray::Allocate(size_t count)
{
    Free();
    // The core's blocks are sized in 32 bits: a larger request would be
    // cut to a small block that the counts then overrun.
    if (count == 0 || count > std::numeric_limits<DWORD>::max() / sizeof(double))
        return false;
    void* block = CorImgAlloc(COR_MEM_MOVEABLE | COR_MEM_ZEROINIT, DWORD(count * sizeof(double)));
    if (!block)
        return false;
    m_data = static_cast<double*>(block);
    m_size = count;
    return true;
}

void CoreArray::Free() noexcept
{
    if (m_data)
        CorImgFreeMem(m_data);
    m_data = nullptr;
    m_size = 0;
}

} // namespace graphwin
