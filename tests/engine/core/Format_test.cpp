/*
 * Pins down the exact text that number and engine-value formatting produces and what the parsers
 * accept, mostly through tables of inputs and expected results. Seeded random bit patterns check
 * that printing and parsing undo each other. The last test switches the whole process to a German
 * locale, collects its results, restores the old locale and only then checks them, so a failed
 * check can't leave the comma separator active for other tests.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/Format.h"
#include "engine/core/Random.h"

using namespace Engine;

namespace {

TEST(Format, ShortestRoundTripFloats) {
    struct Case { float v; const char* text; };
    // The text has just enough digits to identify the float: a third needs eight, 0.1f needs one.
    // Very large and small values take an exponent of at least two digits, while 100 stays plain.
    const std::vector<Case> cases = {
        {1.0f, "1"},          {0.1f, "0.1"},      {-2.5f, "-2.5"},        {1e20f, "1e+20"},
        {0.0f, "0"},          {-0.0f, "-0"},      {1.0f / 3.0f, "0.33333334"}, {123456.79f, "123456.79"},
        {1e-7f, "1e-07"},     {100.0f, "100"},    {std::numeric_limits<float>::infinity(), "inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToString(c.v), c.text);
    EXPECT_EQ(ToString(0.1), "0.1");
    EXPECT_EQ(ToString(0.1f + 0.2f), "0.3");  // shortest form of the float sum
    // In double the sum lands one step above the double nearest 0.3, so it takes 17 digits to tell
    // the two apart.
    EXPECT_EQ(ToString(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(ToString(-17), "-17");

    // Every float printed reads back to the same bits.
    Random r(3);
    for (int i = 0; i < 2000; ++i) {
        std::uint32_t bits = r.NextUInt();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        // Infinities and NaNs are left out; a NaN's bits would not survive being written as text.
        if (!std::isfinite(v)) continue;
        float back = 0;
        ASSERT_TRUE(ParseFloat(ToString(v), back)) << ToString(v);
        // Bytes are compared because == treats -0 and 0 as equal and would hide a lost sign.
        ASSERT_EQ(std::memcmp(&v, &back, sizeof v), 0) << ToString(v);
    }
}

TEST(Format, FixedDecimals) {
    struct Case { float v; int decimals; const char* text; };
    // Exact ties go to the even digit, so 2.5 gives 2 but 3.5 gives 4. Rounding can carry into the
    // whole part (0.999 becomes 1.00), and a negative count of decimals acts like 0. With 18
    // decimals the float's true stored value shows, not the 0.1 that was typed.
    const std::vector<Case> cases = {
        {1.0f, 2, "1.00"},         {-3.14159f, 3, "-3.142"}, {2.5f, 0, "2"},   {3.5f, 0, "4"},
        {0.1f, 18, "0.100000001490116119"}, {1234567.0f, 1, "1234567.0"},     {0.999f, 2, "1.00"},
        {5.0f, -1, "5"},
    };
    for (const auto& c : cases) EXPECT_EQ(Fixed(c.v, c.decimals), c.text) << c.v;
    EXPECT_EQ(Fixed(0.1, 18), "0.100000000000000006");
}

TEST(Format, EngineValues) {
    EXPECT_EQ(ToString(Vector3{1, 2, 3}), "(1.00, 2.00, 3.00)");
    // The second argument replaces the default number of decimals, which differs by type: two for
    // vectors, three for colours, five for quaternions.
    EXPECT_EQ(ToString(Vector3{0.125f, -2, 1e3f}, 1), "(0.1, -2.0, 1000.0)");
    EXPECT_EQ(ToString(Vector2{0.5f, -0.25f}), "(0.50, -0.25)");
    EXPECT_EQ(ToString(Vector4{1, 2, 3, 4}), "(1.00, 2.00, 3.00, 4.00)");
    EXPECT_EQ(ToString(Vector2Int{1, -2}), "(1, -2)");
    EXPECT_EQ(ToString(Quaternion::identity), "(0.00000, 0.00000, 0.00000, 1.00000)");
    EXPECT_EQ(ToString(Color::red), "RGBA(1.000, 0.000, 0.000, 1.000)");
    // The constructor takes a full size but the text shows half of it, so a size of 1 prints as
    // 0.50.
    EXPECT_EQ(ToString(Bounds({0, 1, 0}, {1, 1, 1})), "Center: (0.00, 1.00, 0.00), Extents: (0.50, 0.50, 0.50)");
    EXPECT_EQ(ToString(Matrix4x4::identity, 1), "1.0\t0.0\t0.0\t0.0\n0.0\t1.0\t0.0\t0.0\n0.0\t0.0\t1.0\t0.0\n0.0\t0.0\t0.0\t1.0\n");
}

TEST(Format, ParseNumbers) {
    struct Case { const char* text; bool ok; float value; };
    // Surrounding whitespace and one sign are accepted, but the rest must be a number to its last
    // character. 1e99 is beyond the float range and counts as a failure, not as infinity.
    const std::vector<Case> cases = {
        {"1.5", true, 1.5f},   {"  2 ", true, 2.0f}, {"+3", true, 3.0f},   {"-0.25", true, -0.25f},
        {"1e3", true, 1000.0f}, {"1,5", false, 0},   {"abc", false, 0},    {"", false, 0},
        {"1.5x", false, 0},    {"+-1", false, 0},    {"+", false, 0},      {"1e99", false, 0},
        {"\t-7\n", true, -7.0f},
    };
    for (const auto& c : cases) {
        // 42 differs from each value in the table, so a parser that wrote 0 before failing would
        // be caught.
        float out = 42.0f;
        EXPECT_EQ(ParseFloat(c.text, out), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(out, c.ok ? c.value : 42.0f) << '"' << c.text << '"';  // untouched on failure
    }
    double d = 0;
    EXPECT_TRUE(ParseDouble("0.30000000000000004", d));
    EXPECT_EQ(d, 0.1 + 0.2);
    int i = 0;
    EXPECT_TRUE(ParseInt(" -12 ", i));
    EXPECT_EQ(i, -12);
    // The point leaves text unread and the next value exceeds a 32-bit int. Both calls must leave
    // i at the -12 parsed before.
    EXPECT_FALSE(ParseInt("1.0", i));
    EXPECT_FALSE(ParseInt("99999999999", i));
    EXPECT_EQ(i, -12);
}

// Switches LC_ALL to a German locale (',' as the decimal separator). Uses an installed one when there
// is one; otherwise compiles de_DE.UTF-8 into the build tree with localedef and points LOCPATH at it.
// Returns the name used, or nullptr when no German locale can be had.
const char* SetGermanLocale() {
    // A name that isn't installed makes setlocale return null and leaves the current locale as it
    // was, so the spellings can be tried in turn.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
        if (std::setlocale(LC_ALL, name)) return name;
#if defined(__linux__) && defined(MERCURY_BINARY_DIR)
    const std::string dir = std::string(MERCURY_BINARY_DIR) + "/test-locales";
    const std::string target = dir + "/de_DE.utf8";
    // The directory must exist before localedef writes below it. The test for LC_NUMERIC lets
    // later runs reuse the compiled locale, and the quotes keep a build path with spaces in one
    // piece.
    const std::string command = "mkdir -p '" + dir + "' && { test -f '" + target + "/LC_NUMERIC' || localedef -i de_DE -f UTF-8 '" +
                                target + "' >/dev/null 2>&1; }";
    if (std::system(command.c_str()) != 0) return nullptr;
    // Has to be set before the next setlocale call, which searches this directory; it is removed
    // again if that call fails.
    setenv("LOCPATH", dir.c_str(), 1);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) return "de_DE.UTF-8 (compiled for the test)";
    unsetenv("LOCPATH");
#endif
    return nullptr;
}

TEST(Format, OutputIgnoresTheLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    const std::string saved = previous ? previous : "C";
    const char* german = SetGermanLocale();
    // setup-deps installs the locale sources, so the German locale can always be made.
    ASSERT_NE(german, nullptr) << "no German locale could be set or compiled";
    // The C library now uses ',' as its decimal separator; our forms must not.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    const std::string cFormatted = buf;
    const std::string shortest = ToString(1.5f), fixed = Fixed(1.5f, 2), vector = ToString(Vector3{1.5f, 2, 3});
    float v = 0;
    const bool parsedDot = ParseFloat("2.25", v);
    const float parsed = v;
    const bool parsedComma = ParseFloat("2,25", v);
    std::setlocale(LC_ALL, saved.c_str());
    unsetenv("LOCPATH");

    // Proves the switch took effect; without it the checks below would also pass in a locale that
    // uses a dot.
    EXPECT_EQ(cFormatted, "1,5") << "the locale " << german << " did not switch the separator";
    EXPECT_EQ(shortest, "1.5");
    EXPECT_EQ(fixed, "1.50");
    EXPECT_EQ(vector, "(1.50, 2.00, 3.00)");
    EXPECT_TRUE(parsedDot);
    EXPECT_EQ(parsed, 2.25f);
    EXPECT_FALSE(parsedComma);
}

}  // namespace
