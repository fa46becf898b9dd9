// The one owner of a handle that must be given back exactly once: an open
// area, an image not yet handed out, a shape held.  Movable, never copied,
// so no second owner can close the same handle (a copy left in a vector
// after it grew would have).
//
//     corimg::AreaOwner area(CorImgOpenArea(image, COR_ACCESS_READ, &rect));
//     if (!area)
//         return COR_ERR_BAD_RECT;
//     ... CorImgGetRowPtr(area.get(), y) ...
//
// Release is a small type with `static constexpr Handle none` (the empty
// value), `static bool valid(Handle)` (an error code in place of a handle
// is not valid: nothing to give back) and `static void close(Handle)`.
#pragma once

#include <utility>

namespace vtimg {

template<typename Handle, typename Release> class Owner {
public:
    Owner() noexcept = default;
    explicit Owner(Handle h) noexcept
        : m_handle(h)
    {
    }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    Owner(Owner&& other) noexcept
        : m_handle(other.release())
    {
    }
    Owner& operator=(Owner&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    ~Owner() { reset(); }

    Handle get() const noexcept { return m_handle; }
    explicit operator bool() const noexcept { return Release::valid(m_handle); }

    // Hands the handle to the caller: this owner no longer gives it back.
    [[nodiscard]] Handle release() noexcept { return std::exchange(m_handle, Release::none); }

    // Gives back the handle held now (if any) and takes `h`.
    void reset(Handle h = Release::none) noexcept
    {
        const Handle old = std::exchange(m_handle, h);
        if (Release::valid(old))
            Release::close(old);
    }

private:
    Handle m_handle = Release::none;
};

// The Release of a handle that is a pointer, null when empty, given back by
// the call `Close` (its answer unused).
template<typename Handle, auto Close> struct CloseNonNull {
    static constexpr Handle none = nullptr;
    static bool valid(Handle h) { return h != nullptr; }
    static void close(Handle h) { Close(h); }
};

} // namespace vtimg
