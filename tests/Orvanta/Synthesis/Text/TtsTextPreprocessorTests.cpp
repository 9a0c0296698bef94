/*
 * Checks how written text is reworded for speech: numbers, ranges, money, times, units,
 * abbreviations and aliases. Most tests are tables of a text and its expected reading, run through
 * expectReadings. Several rules can act on one text, as in "$5-$10", so a change to one rule can
 * show up in the table of another. The last tests feed in invalid UTF-8 and long repetitive texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Orvanta/Synthesis/Text/TtsTextPreprocessor.h"

namespace {

using orvanta::TtsTextPreprocessor::preprocessDetailed;

struct Reading {
    const char* text;
    const char* expected;
};

// Also requires that no phonetic override appears, so texts with phonetic markup cannot use this
// helper and call preprocessDetailed directly.
void expectReadings(std::initializer_list<Reading> readings)
{
    for (const auto& [text, expected] : readings) {
        SCOPED_TRACE(text);
        const auto result = preprocessDetailed(text);
        EXPECT_EQ(result.text, expected);
        EXPECT_TRUE(result.phoneticOverrides.empty());
    }
}

TEST(TtsTextPreprocessorTest, CommasGoButNumbersStayApart)
{
    // A comma is dropped inside a number only where it groups thousands. In "2020,2021" it becomes
    // a space, since dropping it would run the two years together as 20202021.
    expectReadings({
        { "Hello, world", "Hello world" },
        { "1,250,000 people", "1250000 people" },
        { "1,2,3", "1 2 3" },
        { "in 2020,2021 and 2022", "in 2020 2021 and 2022" },
        { "", "" },
    });
}

TEST(TtsTextPreprocessorTest, RangesReadWithTo)
{
    // A hyphen becomes "to" between numbers or amounts of money, but stays between letters.
    expectReadings({
        { "10-20", "10 to 20" },
        { "555-1234", "555 to 1234" },
        { "$5-$10", "5 dollars to 10 dollars" },
        { "well-known", "well-known" },
    });
}

TEST(TtsTextPreprocessorTest, CurrencyAmountsReadAsMoney)
{
    // A single decimal digit counts tens of cents, so ".5" is 50 cents and ".05" is 5. A part that
    // is zero is left out. With three decimals, or before "million", the amount is read as a
    // decimal number instead of dollars and cents.
    expectReadings({
        { "It costs $1,250.50", "It costs 1250 dollars and 50 cents" },
        { "$1", "1 dollar" },
        { "$1.00", "1 dollar" },
        { "€3", "3 euros" },
        { "$0.99", "99 cents" },
        { "$0.01", "1 cent" },
        { "$5.5", "5 dollars and 50 cents" },
        { "$5.05", "5 dollars and 5 cents" },
        { "$1.01", "1 dollar and 1 cent" },
        { "£5.50", "5 pounds and 50 pence" },
        { "£0.01", "1 penny" },
        { "$5 million", "5 million dollars" },
        { "$2.5 million", "two point five million dollars" },
        { "$1.234", "one point two three four dollars" },
        { "Tea 🍵 costs $5", "Tea 🍵 costs 5 dollars" },
    });
}

TEST(TtsTextPreprocessorTest, ClockTimesOfTwelveHours)
{
    // Minutes of 00 read as "o'clock" and those below ten with "oh". An hour above 12, an hour
    // with a leading zero, or letters glued to the time leave it as written.
    expectReadings({
        { "3:00", "3 o'clock" },
        { "3:05", "3 oh 5" },
        { "12:45", "12 45" },
        { "13:45", "13:45" },
        { "09:30", "09:30" },
        { "3:30pm", "3:30pm" },
    });
}

TEST(TtsTextPreprocessorTest, DecimalsReadDigitByDigit)
{
    // A full stop that ends the sentence stays, as in "It was 2.5.". The number of twenty nines is
    // too large for a 64-bit integer; its whole part stays in digits and only the fraction is
    // spelled out.
    expectReadings({
        { "Pi is 3.14 today", "Pi is three point one four today" },
        { "It was 2.5.", "It was two point five." },
        { "Was it 0.5? Yes", "Was it zero point five? Yes" },
        { "x.5 away", "x point five away" },
        { "2.5kg", "two point five kilograms" },
        { "version 1.2.3", "version 1.two point three" },
        { "99999999999999999999.5 units", "99999999999999999999 point five units" },
    });
}

TEST(TtsTextPreprocessorTest, UnitsAfterNumbersTakeTheirEnglishNames)
{
    // Only "1" and "one" take the singular; "1.0 kg" is plural. Upper-case "KG" after digits stays
    // as written, while "KM" after a number word is still read as a unit.
    expectReadings({
        { "5 kg", "5 kilograms" },
        { "5kg", "5 kilograms" },
        { "1 kg", "1 kilogram" },
        { "1.0 kg", "one point zero kilograms" },
        { "5 KG", "5 KG" },
        { "one km", "one kilometer" },
        { "One km", "One kilometer" },
        { "two KM", "two kilometers" },
        { "25°C", "25 degrees Celsius" },
        { "1°C", "1 degree Celsius" },
        { "5 ft", "5 feet" },
        { "1 ft", "1 foot" },
        { "3 lbs", "3 pounds" },
        { "5 in", "5 inches" },
        { "5 inch", "5 inch" },
        { "2 fl oz", "2 fluid ounces" },
        { "10 min", "10 minutes" },
        { "wait 5s", "wait 5 seconds" },
        { "twenty five mi", "twenty five miles" },
        { "two sixty km", "two sixty kilometers" },
    });
}

TEST(TtsTextPreprocessorTest, OrdinaryWordsAndDecadesAreNoUnits)
{
    // These are the counterparts of the table above: "5 in" is inches, but "1 in 10" is not. The
    // "s" is seconds in "a 30s wait", but neither in a decade nor before a hyphen.
    expectReadings({
        { "one in ten", "one in ten" },
        { "1 in 10 people", "1 in 10 people" },
        { "the 1990s", "the 1990s" },
        { "the 90s", "the 90s" },
        { "the '80s", "the '80s" },
        { "a 30s wait", "a 30 seconds wait" },
        { "3 t-shirts and two s-bends", "3 t-shirts and two s-bends" },
        { "a 5 km-long road", "a 5 kilometers-long road" },
    });
}

TEST(TtsTextPreprocessorTest, CommonAbbreviationsExpandAndStayApart)
{
    // The full stop goes with the abbreviation, except after "etc.", where it stays. An
    // abbreviation glued to the next word gets a space, as "Dr.Smith" shows.
    expectReadings({
        { "cats vs dogs", "cats versus dogs" },
        { "cats VS dogs", "cats versus dogs" },
        { "cats vs. dogs", "cats versus dogs" },
        { "toys etc.", "toys etcetera." },
        { "Dr. Smith", "Doctor Smith" },
        { "Dr.Smith", "Doctor Smith" },
        { "Mr. and Mrs. Jones", "Mister and Missus Jones" },
        { "e.g. this", "for example this" },
        { "i.e.that", "that is that" },
        { "Main St.", "Main Saint" },
        { "canvas", "canvas" },
    });
}

TEST(TtsTextPreprocessorTest, AliasesReplaceTheirWord)
{
    // An alias runs to the first closing parenthesis, even past another opening one, and loses the
    // white space around it. A blank alias removes the word.
    expectReadings({
        { "[NASA](nasa) launched", "nasa launched" },
        { "[word]( )", "" },
        { "[word](/)", "/" },
        { "[word] (alias)", "[word] (alias)" },
        { "[a](  b c  ) d", "b c d" },
        { "[a]([b](c) d", "[b](c d" },
        { "[a](b [c](d)", "b [c](d" },
    });
    // An alias holds at most 512 characters, counted without the white space around it.
    const std::string longest(512, 'x');
    // The third row tries the outer alias first: "b [c](" adds 6 characters to the 512, which is
    // too long, so the outer markup stays and only the inner one is replaced. Reading merely
    // points at these strings; the temporaries live until the call ends.
    expectReadings({
        { ("[a]( " + longest + "  )").c_str(), longest.c_str() },
        { ("[a](" + longest + "x)").c_str(), ("[a](" + longest + "x)").c_str() },
        { ("[a](b [c](" + longest + ")").c_str(), ("[a](b " + longest).c_str() },
    });
    // The slashes make this a pronunciation and not an alias, so the word itself stays in the
    // text.
    const auto phonetic = preprocessDetailed("[tomato](/t\u0259\u02C8me\u026Ato\u028A/)");
    EXPECT_EQ(phonetic.text, "tomato");
    ASSERT_EQ(phonetic.phoneticOverrides.size(), 1u);
}

TEST(TtsTextPreprocessorTest, ReadsInvalidTextWithoutFailing)
{
    // Each invalid byte becomes one replacement character, and the money rule still works on the
    // text between them.
    const auto result = preprocessDetailed(std::string("caf\xC3 $5 \xFF\xFE end"));
    EXPECT_EQ(result.text, "caf\uFFFD 5 dollars \uFFFD\uFFFD end");
}

constexpr size_t megabyte = 1 << 20;

// Adds whole pieces until the size is reached, so the result may run over by less than one piece.
// The piece must not be empty, or the loop would not end.
std::string repeated(std::string_view piece, size_t size = megabyte / 4)
{
    std::string text;
    while (text.size() < size)
        text += piece;
    return text;
}

// Each of these would take minutes if a rule went back over the text for
// every position; they must finish like any other text.
TEST(TtsTextPreprocessorTest, LongHostileTextsStayLinear)
{
    for (const std::string& text :
        std::vector<std::string> { repeated("[", megabyte), repeated("](", megabyte), repeated("[a](/x", megabyte),
            repeated("[a]( ", megabyte), repeated("1"), repeated("one "), repeated("two  "), repeated("one one kg "),
            repeated("$1"), repeated("1."), repeated("1-"), repeated(",") }) {
        // Only the start is shown, as a failure would otherwise print the whole text.
        SCOPED_TRACE(text.substr(0, 8));
        const auto result = preprocessDetailed(text);
        // Rewriting may lengthen a text, as "$1" grows from 2 to the 8 characters of "1 dollar".
        // The bound leaves room for that but catches runaway growth.
        EXPECT_LE(result.text.size(), 8 * text.size());
    }
}

} // namespace
