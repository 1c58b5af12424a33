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

bool ReadsAsFormula(std::string_view field) {
    return !field.empty() &&
           std::string_view("=+-@").find(field.front()) != std::string_view::npos &&
           !IsNumber(field);
}

void AppendCsvRecord(std::string& out, const Row& row, std::size_t firstOutsideColumn) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        if (i >= firstOutsideColumn && ReadsAsFormula(row[i])) {
            AppendCsvField(out, "'" + row[i]);
        } else {
            AppendCsvField(out, row[i]);
        }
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
    return row < table.rows.size() ? TabText({table.rows[row]}, lineEnd) : std::string();
}

std::string AllText(const HostTable& table, std::string_view lineEnd) {
    std::vector<Row> lines{table.headers};
    lines.insert(lines.end(), table.rows.begin(), table.rows.end());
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
    AppendCsvRecord(out, table.headers, table.headers.size());
    for (const Row& row : table.rows) {
        AppendCsvRecord(out, row, table.firstOutsideColumn);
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
