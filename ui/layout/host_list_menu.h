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
    ShowDetails,    // shows or hides the details columns; checked while shown
    LookUpNames,    // looks up a name for every listed row, in the background
};

struct MenuItem {
    ListCommand command;
    std::string_view text;
    // A separator goes before the item.
    bool startsGroup = false;
};

inline constexpr std::string_view HostListMenuName = "列表菜单";

inline constexpr std::array HostListMenu = {
    MenuItem{ListCommand::CopyRow, "复制(&C)"},
    MenuItem{ListCommand::CopyAll, "复制全部(&A)"},
    MenuItem{ListCommand::CopyAnswering, "复制在线IP地址(&I)"},
    MenuItem{ListCommand::SaveAs, "另存为(&S)…"},
    MenuItem{ListCommand::ShowDetails, "显示详细信息(&D)", true},
    MenuItem{ListCommand::LookUpNames, "查询主机名(&N)"},
};

// The details columns, right of the list's two, in this order; they show
// while ShowDetails is checked, and copies and files always carry them.
inline constexpr std::array DetailHeaders = {
    std::string_view("MAC地址"),
    std::string_view("厂商"),
    std::string_view("主机名"),
};
inline constexpr int DetailColumnWidth = 120;

// A row's info tip, one line each: "MAC地址：…", "厂商：…", "主机名：…",
// and for a host that answered address resolution but not the echo, OnButSilent.
inline constexpr std::string_view TipLabelSeparator = "：";
inline constexpr std::string_view OwnMacNote = "（本机）";
inline constexpr std::string_view LocallyAdministered = "本地管理的地址";
inline constexpr std::string_view OnButSilent =
    "未应答Ping，但应答了ARP：主机开着，只是不回应Ping。";

// After the status line's summary, in its tooltip and accessible description,
// when hosts that answered ARP but not ping got no row:
// "另有 N 台主机应答了ARP但未应答Ping；取消“CAPTION”即可列出它们。", with
// the check box's caption.
inline constexpr std::string_view SilentHostsBefore = "另有 ";
inline constexpr std::string_view SilentHostsMiddle = " 台主机应答了ARP但未应答Ping；取消“";
inline constexpr std::string_view SilentHostsAfter = "”即可列出它们。";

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
// Reasons of the program's own, where a new file cannot take the old one's
// place as the same file: a rename would cut its other hard links, or its
// folder cannot take the new file beside it.
inline constexpr std::string_view HardLinkedFile =
    "该文件另有硬链接，替换会断开它们；原文件未改动。";
inline constexpr std::string_view FolderNotWritable =
    "所在文件夹不可写，无法安全替换该文件；原文件未改动。";

// The status line when a lookup of names starts and when it has ended, so
// that a screen reader hears both: "正在查询主机名……" and
// "主机名查询完成，找到 N 个。".
inline constexpr std::string_view LookingUpNames = "正在查询主机名……";
inline constexpr std::string_view NamesFoundBefore = "主机名查询完成，找到 ";
inline constexpr std::string_view NamesFoundAfter = " 个。";

}  // namespace pelnor::layout
