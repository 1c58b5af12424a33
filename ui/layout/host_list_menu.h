// The host list's context menu: its items in order, their captions with
// access keys, and the status texts of saving. UTF-8, like the layout; each
// frontend converts them to its own strings.
#pragma once

#include <array>
#include <string_view>

namespace pelnor::layout {

enum class ListCommand {
    CopyRow,        // the selected row
    CopyAll,        // every row, after a line of the column headers
    CopyAnswering,  // the addresses of the rows that answered
    SaveAs,         // every row, with the headers, to a CSV file
};

struct MenuItem {
    ListCommand command;
    std::string_view text;
};

inline constexpr std::string_view HostListMenuName = "列表菜单";

inline constexpr std::array HostListMenu = {
    MenuItem{ListCommand::CopyRow, "复制(&C)"},
    MenuItem{ListCommand::CopyAll, "复制全部(&A)"},
    MenuItem{ListCommand::CopyAnswering, "复制在线IP地址(&I)"},
    MenuItem{ListCommand::SaveAs, "另存为(&S)…"},
};

// The icon of a row whose host answered.
inline constexpr int AnsweredIcon = 0;

// The save dialog's title and its one filter; the default name when the
// address boxes hold no range.
inline constexpr std::string_view SaveDialogTitle = "另存为";
inline constexpr std::string_view CsvFilterName = "CSV 文件 (*.csv)";
inline constexpr std::string_view CsvPattern = "*.csv";
inline constexpr std::string_view CsvExtension = ".csv";
inline constexpr std::string_view NoRangeFileName = "列表";

// The status line after saving: "已保存到 NAME，共 N 行。" or
// "未能保存到 NAME：REASON".
inline constexpr std::string_view SavedTo = "已保存到 ";
inline constexpr std::string_view SavedRowsBefore = "，共 ";
inline constexpr std::string_view SavedRowsAfter = " 行。";
inline constexpr std::string_view NotSavedTo = "未能保存到 ";
inline constexpr std::string_view NotSavedBecause = "：";

}  // namespace pelnor::layout
