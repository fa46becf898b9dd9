// The kit's fixed text fields: a text cut to the field with its
// terminating zero, whatever the field held before; Japanese texts keep
// their bytes.
#include "kspfx/fieldtext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(FieldText, FieldsHoldTheTextCutToFitWithItsZero)
{
    const struct {
        const char* label;
        std::string text;
        size_t size;
        std::string held;
    } rows[] = {
        {"short", "Plot", 10, "Plot"},
        {"one byte too long", "GridStat", 8, "GridSta"},
        {"exactly fitting", "GridSta", 8, "GridSta"},
        {"empty", "", 4, ""},
        {"only the zero fits", "abc", 1, ""},
        {"japanese", "輝度プロファイル", 80, "輝度プロファイル"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        char field[100];
        std::memset(field, 'x', sizeof field);
        pfx::copyField(field, r.size, r.text);
        EXPECT_EQ(std::string(field), r.held);
        // Nothing written past the field.
        EXPECT_EQ(field[r.size], 'x');
    }
}

} // namespace
