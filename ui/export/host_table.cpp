#include "ui/export/host_table.h"

#include "ui/layout/host_list_menu.h"

namespace pelnor::table {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

void AppendCsvField(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

// "-1", "+5" and "-0.5" are numbers, which a spreadsheet reads as such.
bool IsNumber(std::string_view field) {
    std::size_t at = field.find_first_not_of("+-") == 1 ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; at < field.size(); ++at) {
        if (field[at] >= '0' && field[at] <= '9') {
            digits = true;
        } else if (field[at] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

// OWASP's cases of CSV injection: a field that starts with "=", "+", "-" or
// "@" after any blanks, or with a tab or a CR, is what a spreadsheet may run.
bool ReadsAsFormula(std::string_view field) {
    if (field.empty()) {
        return false;
    }
    if (field.front() == '\t' || field.front() == '\r') {
        return true;
    }
    const std::size_t start = field.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return false;
    }
    const std::string_view rest = field.substr(start);
    return std::string_view("=+-@").find(rest.front()) != std::string_view::npos && !IsNumber(rest);
}

// The row with each field from outside that a spreadsheet would run made
// text by a leading "'": the one guard of the copies and the file.
Row Guarded(const Row& row, std::size_t firstOutsideColumn) {
    Row guarded = row;
    for (std::size_t i = firstOutsideColumn; i < guarded.size(); ++i) {
        if (ReadsAsFormula(guarded[i])) {
            guarded[i].insert(0, 1, '\'');
        }
    }
    return guarded;
}

void AppendCsvRecord(std::string& out, const Row& row) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        AppendCsvField(out, row[i]);
    }
    out += "\r\n";
}

}  // namespace

std::string TabText(const std::vector<Row>& lines, std::string_view lineEnd) {
    std::string out;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        if (line > 0) {
            out += lineEnd;
        }
        for (std::size_t i = 0; i < lines[line].size(); ++i) {
            if (i > 0) {
                out += '\t';
            }
            out += lines[line][i];
        }
    }
    return out;
}

std::string RowText(const HostTable& table, std::size_t row, std::string_view lineEnd) {
    return row < table.rows.size()
               ? TabText({Guarded(table.rows[row], table.firstOutsideColumn)}, lineEnd)
               : std::string();
}

std::string AllText(const HostTable& table, std::string_view lineEnd) {
    std::vector<Row> lines{table.headers};
    for (const Row& row : table.rows) {
        lines.push_back(Guarded(row, table.firstOutsideColumn));
    }
    return TabText(lines, lineEnd);
}

std::string AnsweringText(const HostTable& table, std::string_view lineEnd) {
    std::vector<Row> lines;
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        if (row < table.answered.size() && table.answered[row] && !table.rows[row].empty()) {
            lines.push_back({table.rows[row].front()});
        }
    }
    return TabText(lines, lineEnd);
}

bool AnyAnswered(const HostTable& table) {
    for (const bool answered : table.answered) {
        if (answered) {
            return true;
        }
    }
    return false;
}

std::string CsvText(const HostTable& table) {
    std::string out(ByteOrderMark);
    AppendCsvRecord(out, table.headers);
    for (const Row& row : table.rows) {
        AppendCsvRecord(out, Guarded(row, table.firstOutsideColumn));
    }
    return out;
}

std::string DefaultFileName(std::string_view start, std::string_view end) {
    std::string name;
    if (!start.empty() && !end.empty()) {
        const std::size_t dot = end.rfind('.');
        name.append(start).append("-").append(
            end.substr(dot == std::string_view::npos ? 0 : dot + 1));
    } else if (!start.empty() || !end.empty()) {
        name = start.empty() ? end : start;
    } else {
        name = layout::NoRangeFileName;
    }
    return name.append(layout::CsvExtension);
}

std::string SavedStatus(std::string_view fileName, std::size_t rows) {
    std::string out(layout::SavedTo);
    out.append(fileName).append(layout::SavedRowsBefore).append(std::to_string(rows));
    return out.append(layout::SavedRowsAfter);
}

std::string NotSavedStatus(std::string_view fileName, std::string_view reason) {
    std::string out(layout::NotSavedTo);
    return out.append(fileName).append(layout::NotSavedBecause).append(reason);
}

}  // namespace pelnor::table
