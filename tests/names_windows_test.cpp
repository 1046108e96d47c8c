#include "names_windows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace tagfind {
namespace {

TEST(NameEncoding, UTF16NamesBecomeUTF8AndBackUnchanged) {
    const std::pair<std::u16string, std::string> cases[] = {
        {u"level.map", "level.map"},
        {u"", ""},
        {u"\u00C4\u00DF", "\xC3\x84\xC3\x9F"},
        // Cyrillic, CJK, an emoji (a surrogate pair), and the first and last value of each UTF-8 length.
        {u"\u041A\u0430\u0440\u0442\u0430.map", "\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0.map"},
        {u"\u5730\u56FE", "\xE5\x9C\xB0\xE5\x9B\xBE"},
        {u"\U0001F5FA", "\xF0\x9F\x97\xBA"},
        {u"\u007F\u07FF\uFFFF\U0010FFFF", "\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},
        {std::u16string{char16_t{0x0001}}, "\x01"},
        {u"\u0080", "\xC2\x80"},
        {u"\u0800", "\xE0\xA0\x80"},
        {u"\U00010000", "\xF0\x90\x80\x80"},
        // Lone surrogates, which a Windows name may hold: each in three bytes.
        {std::u16string{u'a', char16_t{0xD800}, u'b'},
         "a\xED\xA0\x80"
         "b"},
        {std::u16string{char16_t{0xDC00}, char16_t{0xD83D}}, "\xED\xB0\x80\xED\xA0\xBD"},
    };
    for (const auto& [units, bytes] : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(utf8_from_utf16(units), bytes);
        EXPECT_EQ(utf16_from_utf8(bytes), units);
        // The bound that the entry point's fixed buffers rely on.
        EXPECT_LE(bytes.size(), UTF8_PER_UNIT * units.size());
    }
}

TEST(NameEncoding, BytesThatAreNotUTF8NameNothing) {
    const char* const cases[] = {
        "\x80",              // a continuation byte first
        "\xC3",              // a sequence cut short
        "a\xE5\x9C",         // likewise
        "\xC3\x28",          // a lead byte without its continuation
        "\xC1\xBF",          // an overlong form of 0x7F
        "\xE0\x9F\xBF",      // an overlong form of 0x7FF
        "\xF0\x8F\xBF\xBF",  // an overlong form of 0xFFFF
        "\xF4\x90\x80\x80",  // beyond 0x10FFFF
        "\xFF",
    };
    for (const char* bytes : cases) {
        EXPECT_EQ(utf16_from_utf8(bytes), std::nullopt) << bytes;
    }
}

}  // namespace
}  // namespace tagfind
