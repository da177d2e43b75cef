#include "collections/CSVReader.h"

#include <fstream>

#include "engine/core/Log.h"

namespace Utilities {

bool CSVReader::TryParseCsvText(const std::string& text, Rows& rows, std::string& error) {
    rows.clear();
    size_t i = 0;
    const size_t n = text.size();
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
    if (i >= n) return true;

    int line = 1;  // physical line of the character at i
    std::vector<std::string> row;
    std::string field;
    auto fail = [&](int at, const std::string& why) {
        rows.clear();
        error = "line " + std::to_string(at) + ": " + why;
        return false;
    };
    // Consumes a line end at i (LF, CRLF or CR); false when there is none.
    auto lineEnd = [&]() {
        if (text[i] == '\n') {
            ++i;
        } else if (text[i] == '\r') {
            ++i;
            if (i < n && text[i] == '\n') ++i;
        } else {
            return false;
        }
        ++line;
        return true;
    };

    while (true) {
        // At the start of a field.
        if (i < n && text[i] == '"') {
            const int opened = line;
            ++i;
            while (true) {
                if (i >= n) return fail(opened, "a quoted field is not closed");
                const char c = text[i];
                if (c == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (c == '\n' || (c == '\r' && !(i + 1 < n && text[i + 1] == '\n'))) ++line;
                field += c;
                ++i;
            }
            if (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
                return fail(line, "text after the closing quote of a field");
        } else {
            while (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
                if (text[i] == '"') return fail(line, "a quote inside an unquoted field (quote the field and double the quote)");
                field += text[i];
                ++i;
            }
        }
        row.push_back(std::move(field));
        field.clear();
        if (i >= n) break;
        if (text[i] == ',') {
            ++i;
            continue;  // another field follows, empty if the record ends here
        }
        lineEnd();
        rows.push_back(std::move(row));
        row.clear();
        if (i >= n) return true;  // a line end at the very end starts no row
    }
    rows.push_back(std::move(row));
    return true;
}

bool CSVReader::TryReadCsv(const std::string& path, Rows& rows, std::string& error) {
    rows.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the file";
        return false;
    }
    // Read through the stream itself so that a failed read (a folder opens like a
    // file) sets its bad state; copying the buffer would hide it as an empty file.
    std::string text;
    char chunk[1 << 14];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) text.append(chunk, size_t(in.gcount()));
    if (in.bad()) {
        error = path + ": read error";
        return false;
    }
    if (!TryParseCsvText(text, rows, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

CSVReader::Rows CSVReader::ReadCsv(const std::string& path) {
    Rows rows;
    std::string error;
    if (!TryReadCsv(path, rows, error)) Engine::Log::Error("[CSVReader.ReadCsv] " + error);
    return rows;
}

CSVReader::Rows CSVReader::ParseCsvText(const std::string& text) {
    Rows rows;
    std::string error;
    if (!TryParseCsvText(text, rows, error)) Engine::Log::Error("[CSVReader.ParseCsvText] " + error);
    return rows;
}

}  // namespace Utilities
