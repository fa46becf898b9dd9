// The result of a step inside an image library that can fail in an
// expected way: 0 or one of the library's negative error codes.  The code
// goes out unchanged at the C edge, so a chain of steps reads
//
//     if (Status s = describe(area, view); !s)
//         return s.code();
#pragma once

namespace vtimg {

class [[nodiscard]] Status {
public:
    constexpr Status() noexcept = default;
    // 0 is success; anything else is the failure's code.
    constexpr Status(int code) noexcept // NOLINT: codes convert implicitly
        : m_code(code)
    {
    }
    static constexpr Status ok() noexcept { return {}; }

    constexpr bool isOk() const noexcept { return m_code == 0; }
    constexpr explicit operator bool() const noexcept { return isOk(); }
    constexpr int code() const noexcept { return m_code; }

private:
    int m_code = 0;
};

} // namespace vtimg
