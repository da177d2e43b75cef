// The CSV reader over what real files contain, and its refusal of malformed
// records with the line number.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "collections/CSVReader.h"
#include "engine/core/Log.h"

namespace {

using Utilities::CSVReader;
using Rows = CSVReader::Rows;

// Accepted texts and malformed ones each run through a parameterized suite, and a last test
// repeats the contract with files on disk. Each text goes first through the Try form, which
// returns a bool and fills the rows and an error string, and then through the plain form, which
// returns the rows directly and, for malformed text, an empty table with the message in the log. A
// new case is one more entry in a value list.
struct ParseCase {
    const char* name;
    std::string text;
    Rows rows;
};

class CsvParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CsvParseTest, Rows) {
    // The row put in beforehand shows that the output is replaced, not appended to. For the empty
    // text the expected table has no rows, so a leftover row would fail the comparison.
    Rows rows{{"stale"}};
    std::string error;
    ASSERT_TRUE(CSVReader::TryParseCsvText(GetParam().text, rows, error)) << error;
    EXPECT_EQ(rows, GetParam().rows);
    EXPECT_EQ(CSVReader::ParseCsvText(GetParam().text), GetParam().rows);
}

// A line end closes a row without opening another, so "a,b\n1,2\n" gives two rows, yet a blank
// line between rows is a row with one empty field. Each unquoted comma starts a further field, so
// ",," gives three. Between quotes, commas and line breaks are text, and CR LF stays as it was.
// The case names become test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Csv, CsvParseTest,
    ::testing::Values(
        ParseCase{"TwoLinesWithAnEmptyField", "a,b\n1,,3", {{"a", "b"}, {"1", "", "3"}}},
        ParseCase{"EmptyText", "", {}},
        ParseCase{"ByteOrderMarkOnly", "\xEF\xBB\xBF", {}},
        ParseCase{"ByteOrderMarkIsSkipped", "\xEF\xBB\xBFname,id\n", {{"name", "id"}}},
        ParseCase{"LastLineEndStartsNoRow", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
        ParseCase{"CrLfLineEnds", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
        ParseCase{"LoneCrLineEnds", "a\rb\r", {{"a"}, {"b"}}},
        ParseCase{"MixedLineEnds", "a\r\nb\nc", {{"a"}, {"b"}, {"c"}}},
        ParseCase{"BlankLineIsOneEmptyField", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
        ParseCase{"TrailingCommaIsAnEmptyField", "a,\n,b", {{"a", ""}, {"", "b"}}},
        ParseCase{"OnlyCommas", ",,", {{"", "", ""}}},
        ParseCase{"QuotedCommas", "\"Tokyo, Japan\",35.68\n", {{"Tokyo, Japan", "35.68"}}},
        ParseCase{"DoubledQuotes", "\"say \"\"hi\"\"\",x", {{"say \"hi\"", "x"}}},
        ParseCase{"EmptyQuotedField", "\"\",a,\"\"", {{"", "a", ""}}},
        ParseCase{"QuotedLineBreaksAreText", "\"two\nlines\",b\r\n\"cr\r\nlf\",c", {{"two\nlines", "b"}, {"cr\r\nlf", "c"}}},
        ParseCase{"SpacesAreKept", " a , b ", {{" a ", " b "}}},
        ParseCase{"Utf8Text", "名前,水銀\n", {{"名前", "水銀"}}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    std::string text;
    std::string error;
};

class CsvMalformedTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(CsvMalformedTest, ReportsTheLine) {
    Rows rows{{"stale"}};
    std::string error;
    EXPECT_FALSE(CSVReader::TryParseCsvText(GetParam().text, rows, error));
    EXPECT_EQ(error, GetParam().error);
    EXPECT_TRUE(rows.empty()) << "nothing half-read is handed out";
    // Capture starts after the Try call, so the message found below comes from the plain form,
    // which puts its own name in front of the same error text.
    Engine::ScopedMemoryLog log;
    EXPECT_TRUE(CSVReader::ParseCsvText(GetParam().text).empty());
    EXPECT_TRUE(log->Contains("[CSVReader.ParseCsvText] " + GetParam().error));
}

INSTANTIATE_TEST_SUITE_P(
    Csv, CsvMalformedTest,
    ::testing::Values(
        BadCase{"QuoteInsideAnUnquotedField", "a,b\n5'11\",c\n",
                "line 2: a quote inside an unquoted field (quote the field and double the quote)"},
        BadCase{"TextAfterTheClosingQuote", "a\r\nb\r\n\"x\"y,z", "line 3: text after the closing quote of a field"},
        BadCase{"UnclosedQuoteNamesTheLineItOpenedOn", "a\n\"open,\nstill\nopen", "line 2: a quoted field is not closed"},
        BadCase{"FaultAfterAQuotedLineBreakCountsThatLine", "\"a\nb\",c\nd\"e", "line 3: a quote inside an unquoted field (quote the field and double the quote)"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(CsvFileTest, ReadsAFileAndNamesTheFileInErrors) {
    // Named by the process, so suites running at once on one machine do not share the files.
    const std::string dir = ::testing::TempDir() + std::to_string(::getpid()) + "-";
    const std::string good = dir + "csv-good.csv", bad = dir + "csv-bad.csv";
    // Binary mode keeps the CR LF bytes as written on every platform. Each temporary stream closes
    // at the end of its statement, so the data is on disk before the reader opens the file.
    std::ofstream(good, std::ios::binary) << "level,seconds\r\n\"Level 1, easy\",12.5\r\nLevel 2,30";
    std::ofstream(bad, std::ios::binary) << "a\nb\"\n";
    EXPECT_EQ(CSVReader::ReadCsv(good), (Rows{{"level", "seconds"}, {"Level 1, easy", "12.5"}, {"Level 2", "30"}}));

    Engine::ScopedMemoryLog log;
    EXPECT_TRUE(CSVReader::ReadCsv(bad).empty());
    EXPECT_TRUE(log->Contains("[CSVReader.ReadCsv] " + bad + ": line 2: a quote inside an unquoted field"));
    EXPECT_TRUE(CSVReader::ReadCsv(dir + "csv-missing.csv").empty());
    EXPECT_TRUE(log->Contains("[CSVReader.ReadCsv] " + dir + "csv-missing.csv: cannot open the file"));
    // A folder opens like a file but cannot be read: an error, not an empty table.
    Rows rows{{"stale"}};
    std::string error;
    EXPECT_FALSE(CSVReader::TryReadCsv(::testing::TempDir(), rows, error));
    EXPECT_EQ(error, ::testing::TempDir() + ": read error");
    EXPECT_TRUE(rows.empty());
    // An empty file is a table without rows, and no error.
    const std::string empty = dir + "csv-empty.csv";
    std::ofstream(empty, std::ios::binary).flush();
    EXPECT_TRUE(CSVReader::TryReadCsv(empty, rows, error)) << error;
    EXPECT_TRUE(rows.empty());
    // The checks above are all EXPECTs, which do not leave the test, so a failed one still reaches
    // these removals.
    std::remove(empty.c_str());
    std::remove(good.c_str());
    std::remove(bad.c_str());
}

}  // namespace
