#include "platform/win32/WideText.h"

#include <gtest/gtest.h>

namespace velbrook {
namespace {

TEST(WideTextTest, ValidTextsGoBothWaysUnchanged) {
    for (const std::string text : {"", "a.mp3", "Bj\xC3\xB6rk", "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x8E\xB5 note"}) {
        const auto wide = ToWide(text);
        ASSERT_TRUE(wide) << text;
        EXPECT_EQ(FromWide(*wide), text);
    }
    EXPECT_EQ(ToWide("\xF0\x9F\x8E\xB5")->size(), 2u) << "a note outside the first plane is a surrogate pair";
}

TEST(WideTextTest, InvalidTextsHaveNoCounterpart) {
    for (const std::string text : {"\xFF", "a\xC3", "\xED\xA0\x80", "\xC0\xAF"}) EXPECT_FALSE(ToWide(text)) << text;
    for (const std::wstring& text : {std::wstring(1, wchar_t(0xD800)), std::wstring(L"a") + wchar_t(0xDC00)}) {
        EXPECT_FALSE(FromWide(text));
    }
}

}  // namespace
}  // namespace velbrook
