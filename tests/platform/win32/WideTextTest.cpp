/*
 * Checks the conversion between UTF-8 and UTF-16 in both directions, the long form given to deep
 * Windows paths, and the splitting of a wide command line into UTF-8 arguments. Text that is
 * malformed in either encoding gives an empty result instead of a replacement character. Non-ASCII
 * text is spelled as byte or code point escapes, so the expected values do not depend on the
 * encoding of the source file.
 */
#include "platform/win32/WideText.h"

#include <gtest/gtest.h>

#include "platform/win32/WideArguments.h"

namespace velbrook {
namespace {

TEST(WideTextTest, ValidTextsGoBothWaysUnchanged) {
    for (const std::string text : {"", "a.mp3", "Bj\xC3\xB6rk", "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x8E\xB5 note"}) {
        const auto wide = ToWide(text);
        ASSERT_TRUE(wide) << text;
        EXPECT_EQ(FromWide(*wide), text);
    }
    // The four bytes encode U+1F3B5, which lies above U+FFFF and so becomes the two units D83C
    // DFB5.
    EXPECT_EQ(ToWide("\xF0\x9F\x8E\xB5")->size(), 2u) << "a note outside the first plane is a surrogate pair";
}

TEST(WideTextTest, InvalidTextsHaveNoCounterpart) {
    // In turn: a byte that UTF-8 never uses, a lead byte without its continuation, an encoded
    // surrogate (U+D800), and "/" in an overlong two-byte form.
    for (const std::string text : {"\xFF", "a\xC3", "\xED\xA0\x80", "\xC0\xAF"}) EXPECT_FALSE(ToWide(text)) << text;
    for (const std::wstring& text : {std::wstring(1, wchar_t(0xD800)), std::wstring(L"a") + wchar_t(0xDC00)}) {
        EXPECT_FALSE(FromWide(text));
    }
}

// Windows takes long absolute paths only in the \\?\ form; Wine takes any.
TEST(WideTextTest, LongAbsolutePathsTakeTheLongForm) {
    // 6 + 250 + 9 = 265 characters, so even with "E:" in front it exceeds the 260 of MAX_PATH,
    // while the folder name itself stays at 255.
    const std::wstring deep = L"\\Music" + std::wstring(250, L'a') + L"\\song.mp3";
    const struct {
        std::wstring path;
        std::wstring wide;
    } cases[] = {
        {L"E:\\Music\\song.mp3", L"E:\\Music\\song.mp3"},                    // short: as it is
        {L"E:" + deep, L"\\\\?\\E:" + deep},                                 // a drive path
        {L"\\\\server\\share" + deep, L"\\\\?\\UNC\\server\\share" + deep},  // a network path
        {L"\\\\?\\E:" + deep, L"\\\\?\\E:" + deep},                          // already long
        {L"E:\\x\\..\\" + deep, L"E:\\x\\..\\" + deep},                      // ".." is left to Windows
        {L"E:/" + deep, L"E:/" + deep},                                      // so is "/"
        {L"Music" + deep, L"Music" + deep},                                  // relative
    };
    for (const auto& [path, wide] : cases) EXPECT_EQ(WithLongPathPrefix(path), wide) << *FromWide(path);
    EXPECT_EQ(*ToWidePath("E:" + *FromWide(deep)), L"\\\\?\\E:" + deep);
}

// The arguments as typed, whatever the code page: Latin-1, Greek and CJK names.
TEST(WideTextTest, TheWideCommandLineKeepsEveryName) {
    // The program name is dropped and the quotes around the source path are removed, while its
    // backslashes stay.
    const auto arguments = ArgumentsOf(
        L"velbrook.exe fill --source \"Z:\\music\\Bj\u00F6rk\" --destination E:\\\u0395\u03BB\u03AD\u03BD\u03B7 "
        L"--exclude *\u65E5\u672C*");
    ASSERT_TRUE(arguments);
    EXPECT_EQ(*arguments, (std::vector<std::string>{"fill", "--source", "Z:\\music\\Bj\xC3\xB6rk", "--destination",
                                                    "E:\\\xCE\x95\xCE\xBB\xCE\xAD\xCE\xBD\xCE\xB7", "--exclude",
                                                    "*\xE6\x97\xA5\xE6\x9C\xAC*"}));
    EXPECT_FALSE(ArgumentsOf((std::wstring(L"velbrook.exe a") + wchar_t(0xD800)).c_str()))
        << "half a surrogate pair is no text";
}

}  // namespace
}  // namespace velbrook
