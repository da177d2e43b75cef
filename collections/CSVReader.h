#pragma once
// Comma-separated values, as spreadsheets and scripts write them:
//   - fields are separated by commas; empty fields stay in their rows;
//   - a field may be quoted ("a, b"): inside quotes commas and line breaks are
//     text, and a doubled quote ("") is one quote character;
//   - records end at LF, CRLF or a lone CR; the last record may lack its line end,
//     and a line end at the very end of the text does not start another row;
//   - a UTF-8 byte-order mark at the start is skipped; an empty text has no rows.
// A malformed record (a quote inside an unquoted field, text after a closing
// quote, a quoted field never closed) is not guessed at: the read fails with the
// line number where the fault is.
#include <string>
#include <vector>

namespace Utilities {

class CSVReader {
public:
    using Rows = std::vector<std::vector<std::string>>;

    // Reads a whole file. On failure logs "[CSVReader.ReadCsv] <path>: <error>" and
    // returns no rows.
    static Rows ReadCsv(const std::string& path);
    // Parses a text. On failure logs "[CSVReader.ParseCsvText] <error>" and returns no rows.
    static Rows ParseCsvText(const std::string& text);

    // The same, reporting instead of logging: false with an error such as
    // "line 3: text after the closing quote of a field" (a file read failure names
    // the file); `rows` is left empty on failure.
    static bool TryReadCsv(const std::string& path, Rows& rows, std::string& error);
    static bool TryParseCsvText(const std::string& text, Rows& rows, std::string& error);
};

}  // namespace Utilities
