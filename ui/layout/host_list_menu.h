// The host list's context menu: its items in order, their captions with
// access keys, and the status texts of saving, from the catalogue
// (scan/catalogue_zh_cn.h). UTF-8, like the layout; each frontend converts
// them to its own strings.
#pragma once

#include <array>
#include <string_view>

#include "scan/texts.h"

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

inline constexpr std::string_view HostListMenuName = texts::HostListMenuName;

inline constexpr std::array HostListMenu = {
    MenuItem{ListCommand::CopyRow, texts::MenuCopyRow},
    MenuItem{ListCommand::CopyAll, texts::MenuCopyAll},
    MenuItem{ListCommand::CopyAnswering, texts::MenuCopyAnswering},
    MenuItem{ListCommand::SaveAs, texts::MenuSaveAs},
    MenuItem{ListCommand::ShowDetails, texts::MenuShowDetails, true},
    MenuItem{ListCommand::LookUpNames, texts::MenuLookUpNames},
};

// The details columns, right of the list's two, in this order; they show
// while ShowDetails is checked, and copies and files always carry them.
inline constexpr std::array DetailHeaders = {
    texts::MacHeader,
    texts::MakerHeader,
    texts::NameHeader,
};
inline constexpr int DetailColumnWidth = 120;

// A row's info tip, one line each: "MAC地址：…", "厂商：…", "主机名：…",
// and for a host that answered address resolution but not the echo, OnButSilent.
inline constexpr std::string_view TipLabelSeparator = texts::TipLabelSeparator;
inline constexpr std::string_view OwnMacNote = texts::OwnMacNote;
inline constexpr std::string_view LocallyAdministered = texts::LocallyAdministered;
inline constexpr std::string_view OnButSilent = texts::OnButSilent;

// After the status line's summary, in its tooltip and accessible description,
// when hosts that answered ARP but not ping got no row:
// "另有 N 台主机应答了ARP但未应答Ping；取消“CAPTION”即可列出它们。", with
// the check box's caption.
inline constexpr std::string_view SilentHostsBefore = texts::SilentHostsBefore;
inline constexpr std::string_view SilentHostsMiddle = texts::SilentHostsMiddle;
inline constexpr std::string_view SilentHostsAfter = texts::SilentHostsAfter;

// The icon of a row whose host answered.
inline constexpr int AnsweredIcon = 0;

// The save dialog's title and its one filter; the default name when the
// address boxes hold no range.
inline constexpr std::string_view SaveDialogTitle = texts::SaveDialogTitle;
inline constexpr std::string_view CsvFilterName = texts::CsvFilterName;
inline constexpr std::string_view CsvPattern = "*.csv";
inline constexpr std::string_view CsvExtension = ".csv";
inline constexpr std::string_view NoRangeFileName = texts::NoRangeFileName;

// The status line after saving: "已保存到 NAME，共 N 行。" or
// "未能保存到 NAME：REASON".
inline constexpr std::string_view SavedTo = texts::SavedTo;
inline constexpr std::string_view SavedRowsBefore = texts::SavedRowsBefore;
inline constexpr std::string_view SavedRowsAfter = texts::SavedRowsAfter;
inline constexpr std::string_view NotSavedTo = texts::NotSavedTo;
inline constexpr std::string_view NotSavedBecause = texts::NotSavedBecause;
// Reasons of the program's own, where a new file cannot take the old one's
// place as the same file: a rename would cut its other hard links, or its
// folder cannot take the new file beside it.
inline constexpr std::string_view HardLinkedFile = texts::HardLinkedFile;
inline constexpr std::string_view FolderNotWritable = texts::FolderNotWritable;

// The status line when a lookup of names starts and when it has ended, so
// that a screen reader hears both: "正在查询主机名……" and
// "主机名查询完成，找到 N 个。".
inline constexpr std::string_view LookingUpNames = texts::LookingUpNames;
inline constexpr std::string_view NamesFoundBefore = texts::NamesFoundBefore;
inline constexpr std::string_view NamesFoundAfter = texts::NamesFoundAfter;

}  // namespace pelnor::layout
