// Texts of fixed capacity, fill, upper-casing, the prefix test, ParseNumber,
// and outside texts as the messages show them.
#include <gtest/gtest.h>

#include <string>

#include "shown_text.h"
#include "text.h"

// Checks the text helpers through tables of inputs and wanted results, and through short series of
// calls on one text. The number table runs each input through the 32-bit and the 16-bit
// conversion. In the series the order of calls matters, because each step starts from the bytes
// and length the last one left.
TEST(ParseNumber, FollowsEveryRuleOfTheConversion) {
    struct Case { const char* text; std::int16_t want16; std::int32_t want32; };
    // The 16-bit result is the low half of the 32-bit one, read as signed: 70000 - 65536 is 4464,
    // and 40000 - 65536 is -25536. Input that is malformed or does not fit in 32 bits gives 0 in
    // both, though "$FFFFFFFF" is accepted as -1.
    const Case kCases[] = {
        {"12", 12, 12},          {" 12", 12, 12},        {"\t12", 12, 12},
        {"12 ", 0, 0},           {"12a", 0, 0},          {"", 0, 0},
        {"   ", 0, 0},           {"-", 0, 0},            {"$", 0, 0},
        {"-$", 0, 0},            {"+", 0, 0},            {"- 5", 0, 0},
        {"-5", -5, -5},          {"+7", 7, 7},           {"$1F", 31, 31},
        {"$1f", 31, 31},         {"-$10", -16, -16},     {"$g", 0, 0},
        {"70000", 4464, 70000},  {"40000", -25536, 40000},
        {"99999", -31073, 99999}, {"99999999999", 0, 0},
        {"2147483647", -1, 2147483647}, {"2147483648", 0, 0},
        {"-2147483648", 0, INT32_MIN},  {"-2147483649", 0, 0},
        {"$FFFFFFFF", -1, -1},   {"$100000000", 0, 0},   {"$00000000FF", 255, 255},
        {"007", 7, 7},           {"+-5", 0, 0},          {"1-150", 0, 0},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(ParseNumber(c.text), c.want32) << '"' << c.text << '"';
        EXPECT_EQ(ParseNumber16(c.text), c.want16) << '"' << c.text << '"';
    }
}

TEST(TextType, AssignCutsToCapacityAndKeepsBytesBehindTheLength) {
    Text<5> text;
    Assign(text, "ABCDEFG");
    EXPECT_EQ(text.View(), "ABCDE");
    Assign(text, "xy");
    EXPECT_EQ(text.View(), "xy");
    // The bytes behind the new length are those of the older, longer text.
    EXPECT_EQ(std::string_view(text.Chars, 5), "xyCDE");
    Append(text, "1234");
    EXPECT_EQ(text.View(), "xy123");
    // The text is full at five characters, so one more is dropped without an error.
    Append(text, '!');
    EXPECT_EQ(text.View(), "xy123");
}

TEST(TextType, FillAppendsSpacesOnlyUpToTheWidth) {
    Text<20> text;
    Assign(text, "abc");
    FillTo(text, 6);
    EXPECT_EQ(text.View(), "abc   ");
    // A width below the present length neither cuts nor adds.
    FillTo(text, 4);
    EXPECT_EQ(text.View(), "abc   ");
    FillTo(text, 30);  // never beyond the capacity
    EXPECT_EQ(text.Length, 20);
}

TEST(TextType, DecimalTexts) {
    struct Case { std::int64_t value; const char* want; };
    // INT64_MIN has no positive counterpart in 64 bits, so it catches a conversion that simply
    // negates the value first.
    const Case kCases[] = {{0, "0"}, {7, "7"}, {-5, "-5"}, {65535, "65535"}, {INT64_MIN, "-9223372036854775808"}};
    for (const auto& c : kCases) {
        Text<30> text;
        AppendDecimal(text, c.value);
        EXPECT_EQ(text.View(), c.want);
    }
}

TEST(TextHelpers, UpperCasingTouchesOnlyAsciiLetters) {
    Text<10> text;
    // "{" comes directly after "z" in ASCII, so it catches a range test that goes one too far.
    Assign(text, "ab\x82z{Z1");  // 0x82 is e-acute in the code page
    UpperAsciiInPlace(text);
    EXPECT_EQ(text.View(), "AB\x82Z{Z1");
}

TEST(TextHelpers, PrefixTestNeedsTheWholeLiteral) {
    struct Case { const char* text; const char* literal; bool want; };
    // The text may be in either case, the literal is in capitals. Text after the literal is fine,
    // but a text that ends before it is no match.
    const Case kCases[] = {
        {"/help", "/HELP", true},     {"/HELPME", "/HELP", true},   {"/HEL", "/HELP", false},
        {"/HEAD", "/HEADER", false},  {"/headers", "/HEADER", true}, {"/NoUpload", "/NOUPL", true},
        {"x/HELP", "/HELP", false},   {"", "/HELP", false},
    };
    for (const auto& c : kCases) EXPECT_EQ(HasUpperPrefix(c.text, c.literal), c.want) << c.text;
}

// Every control character of a name or a text is shown as an escape in the
// coding of the message, never sent to the terminal; the code page's
// letters 0x80 to 0x9F are letters, while in UTF-8 U+0080 to U+009F are controls.
TEST(ShownText, ControlCharactersAreShownInTheMessagesCoding) {
    using enum TextCoding;
    struct Case { std::string text; TextCoding from, to; std::string want; };
    const Case kCases[] = {
        {"\x1b]52;c;aGk=\x07\x1b[2J", Utf8, Utf8, "\\x1B]52;c;aGk=\\x07\\x1B[2J"},
        {"CR\r LF\n NUL" + std::string(1, '\0') + " DEL\x7f", Utf8, Utf8, "CR\\x0D LF\\x0A NUL\\x00 DEL\\x7F"},
        {"\xc2\x9b" "2J \xc2\x80 \xc2\xa0", Utf8, Utf8, "\\u009B2J \\u0080 \xc2\xa0"},
        {"caf\xc3\xa9 \xff \xc3", Utf8, Utf8, "caf\xc3\xa9 \\xFF \\xC3"},
        // The name on the code page's screen: its letters where the page has them.
        {"caf\xc3\xa9 \xe2\x82\xac \x1b \xf0\x9f\x98\x80", Utf8, Cp437, "caf\x82 \\u20AC \\x1B \\u1F600"},
        // A record's or the configuration's text: 0x81 and 0x9B are letters (\u00FC, \u00A2).
        {"\x81\x9b\x1b[2J\x7f", Cp437, Cp437, "\x81\x9b\\x1B[2J\\x7F"},
        {"\x81\x9b\x1b", Cp437, Utf8, "\xc3\xbc\xc2\xa2\\x1B"},
    };
    for (const auto& c : kCases) EXPECT_EQ(ShownText(c.text, c.from, c.to), c.want) << c.text;
}
