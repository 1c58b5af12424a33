// The host list's rows as plain text for the clipboard and as CSV (RFC 4180)
// for a file. Cells are UTF-8, columns in their order of creation; a table
// takes as many columns as its headers name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelnor::table {

using Row = std::vector<std::string>;

struct HostTable {
    Row headers;
    std::vector<Row> rows;
    // Per row: whether its host answered.
    std::vector<bool> answered;
    // Columns from here on hold text from the network (host names, makers):
    // in the copies and the file, a field of theirs that a spreadsheet would
    // run as a formula gets a "'" in front.
    std::size_t firstOutsideColumn = static_cast<std::size_t>(-1);
};

// Cells separated by a tab, lines by lineEnd, none after the last line.
std::string TabText(const std::vector<Row>& lines, std::string_view lineEnd);

// Clipboard texts: one row; every row after the headers; the first column of
// the rows that answered.
std::string RowText(const HostTable& table, std::size_t row, std::string_view lineEnd);
std::string AllText(const HostTable& table, std::string_view lineEnd);
std::string AnsweringText(const HostTable& table, std::string_view lineEnd);
bool AnyAnswered(const HostTable& table);

// The headers and every row as CSV: a UTF-8 byte-order mark, fields quoted
// where they hold a comma, a quote or a line break, CR LF after every record.
std::string CsvText(const HostTable& table);

// "10.0.0.1-255.csv" for the boxes 10.0.0.1 and 10.0.0.255; the one address
// when the other box is blank; a fixed name when both are.
std::string DefaultFileName(std::string_view start, std::string_view end);

// The status line after saving, in UTF-8.
std::string SavedStatus(std::string_view fileName, std::size_t rows);
std::string NotSavedStatus(std::string_view fileName, std::string_view reason);

}  // namespace pelnor::table
