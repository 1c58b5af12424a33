// The host list's context menu: its items in order, their captions with
// access keys, and the status texts of saving, from the catalogue
// (scan/catalogue_zh_cn.h). UTF-8, like the layout; each frontend converts
// them to its own strings.
#pragma once

#include <array>
#include <cstddef>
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
    Wake,           // opens the submenu of the hosts to wake (Session::WakeTargets)
};

struct MenuItem {
    ListCommand command;
    catalogue::Spoken text;
    // A separator goes before the item.
    bool startsGroup = false;
    // The item opens a submenu, whose entries the session gives each time it
    // opens; choosing the item itself does nothing.
    bool opensSubmenu = false;
};

inline constexpr catalogue::Spoken HostListMenuName{catalogue::Key::HostListMenuName};

inline constexpr std::array HostListMenu = {
    MenuItem{ListCommand::CopyRow, catalogue::Spoken{catalogue::Key::MenuCopyRow}},
    MenuItem{ListCommand::CopyAll, catalogue::Spoken{catalogue::Key::MenuCopyAll}},
    MenuItem{ListCommand::CopyAnswering, catalogue::Spoken{catalogue::Key::MenuCopyAnswering}},
    MenuItem{ListCommand::SaveAs, catalogue::Spoken{catalogue::Key::MenuSaveAs}},
    MenuItem{ListCommand::ShowDetails, catalogue::Spoken{catalogue::Key::MenuShowDetails}, true},
    MenuItem{ListCommand::LookUpNames, catalogue::Spoken{catalogue::Key::MenuLookUpNames}},
    MenuItem{ListCommand::Wake, catalogue::Spoken{catalogue::Key::MenuWake}, true, true},
};

// The details columns, right of the list's two, in this order; they show
// while ShowDetails is checked, and copies and files always carry them.
inline constexpr std::array DetailHeaders = {
    catalogue::Spoken{catalogue::Key::MacHeader},
    catalogue::Spoken{catalogue::Key::MakerHeader},
    catalogue::Spoken{catalogue::Key::NameHeader},
    catalogue::Spoken{catalogue::Key::ChangeHeader},
};
inline constexpr int DetailColumnWidth = 120;

// A row's info tip, one line each: "MAC地址：…", "厂商：…", "主机名：…",
// and for a host that answered address resolution but not the echo, OnButSilent.
inline constexpr catalogue::Spoken TipLabelSeparator{catalogue::Key::TipLabelSeparator};
inline constexpr catalogue::Spoken OwnMacNote{catalogue::Key::OwnMacNote};
inline constexpr catalogue::Spoken LocallyAdministered{catalogue::Key::LocallyAdministered};
inline constexpr catalogue::Spoken OnButSilent{catalogue::Key::OnButSilent};

// After the status line's summary, in its tooltip and accessible description,
// when hosts that answered ARP but not ping got no row:
// "另有 N 台主机应答了ARP但未应答Ping；取消“CAPTION”即可列出它们。", with
// the check box's caption.
inline constexpr catalogue::Spoken SilentHostsBefore{catalogue::Key::SilentHostsBefore};
inline constexpr catalogue::Spoken SilentHostsMiddle{catalogue::Key::SilentHostsMiddle};
inline constexpr catalogue::Spoken SilentHostsAfter{catalogue::Key::SilentHostsAfter};

// What changed at an address since the last sweep that reached it: the
// change column's texts, the tip's line ("变化：新增（上次搜索时未应答）",
// "变化：MAC已变化（上次：MAC，厂商；这次：MAC，厂商）") and the status line's
// note after its summary ("与上次搜索相比：新增 2 台（10.0.0.23、10.0.0.41），
// 不再应答 1 台（10.0.0.7 00:11:22:33:44:55），MAC已变化 0 台。").
inline constexpr catalogue::Spoken ChangeNew{catalogue::Key::ChangeNew};
inline constexpr catalogue::Spoken ChangeGone{catalogue::Key::ChangeGone};
inline constexpr catalogue::Spoken ChangeMoved{catalogue::Key::ChangeMoved};
inline constexpr catalogue::Spoken ChangeNoReplyBefore{catalogue::Key::ChangeNoReplyBefore};
inline constexpr catalogue::Spoken ChangeLastTime{catalogue::Key::ChangeLastTime};
inline constexpr catalogue::Spoken ChangeNow{catalogue::Key::ChangeNow};
inline constexpr catalogue::Spoken ChangePartSeparator{catalogue::Key::ChangePartSeparator};
inline constexpr catalogue::Spoken ChangeEnd{catalogue::Key::ChangeEnd};
inline constexpr catalogue::Spoken ChangesBefore{catalogue::Key::ChangesBefore};
inline constexpr catalogue::Spoken ChangesNewBefore{catalogue::Key::ChangesNewBefore};
inline constexpr catalogue::Spoken ChangesNewAfter{catalogue::Key::ChangesNewAfter};
inline constexpr catalogue::Spoken ChangesGoneBefore{catalogue::Key::ChangesGoneBefore};
inline constexpr catalogue::Spoken ChangesGoneAfter{catalogue::Key::ChangesGoneAfter};
inline constexpr catalogue::Spoken ChangesMovedBefore{catalogue::Key::ChangesMovedBefore};
inline constexpr catalogue::Spoken ChangesMovedAfter{catalogue::Key::ChangesMovedAfter};
inline constexpr catalogue::Spoken ChangesListOpen{catalogue::Key::ChangesListOpen};
inline constexpr catalogue::Spoken ChangesListSeparator{catalogue::Key::ChangesListSeparator};
inline constexpr catalogue::Spoken ChangesListMore{catalogue::Key::ChangesListMore};
inline constexpr catalogue::Spoken ChangesListClose{catalogue::Key::ChangesListClose};
inline constexpr catalogue::Spoken ChangesKindSeparator{catalogue::Key::ChangesKindSeparator};
inline constexpr catalogue::Spoken ChangesEnd{catalogue::Key::ChangesEnd};
// At most this many addresses of each kind in the note.
inline constexpr std::size_t ChangesListed = 10;

// The icon of a row whose host answered.
inline constexpr int AnsweredIcon = 0;

// The save dialog's title and its one filter; the default name when the
// address boxes hold no range.
inline constexpr catalogue::Spoken SaveDialogTitle{catalogue::Key::SaveDialogTitle};
inline constexpr catalogue::Spoken CsvFilterName{catalogue::Key::CsvFilterName};
inline constexpr std::string_view CsvPattern = "*.csv";
inline constexpr std::string_view CsvExtension = ".csv";
inline constexpr catalogue::Spoken NoRangeFileName{catalogue::Key::NoRangeFileName};

// The status line after saving: "已保存到 NAME，共 N 行。" or
// "未能保存到 NAME：REASON".
inline constexpr catalogue::Spoken SavedTo{catalogue::Key::SavedTo};
inline constexpr catalogue::Spoken SavedRowsBefore{catalogue::Key::SavedRowsBefore};
inline constexpr catalogue::Spoken SavedRowsAfter{catalogue::Key::SavedRowsAfter};
inline constexpr catalogue::Spoken NotSavedTo{catalogue::Key::NotSavedTo};
inline constexpr catalogue::Spoken NotSavedBecause{catalogue::Key::NotSavedBecause};
// Reasons of the program's own, where a new file cannot take the old one's
// place as the same file: a rename would cut its other hard links, or its
// folder cannot take the new file beside it.
inline constexpr catalogue::Spoken HardLinkedFile{catalogue::Key::HardLinkedFile};
inline constexpr catalogue::Spoken FolderNotWritable{catalogue::Key::FolderNotWritable};

// The status line when a lookup of names starts and when it has ended, so
// that a screen reader hears both: "正在查询主机名……" and
// "主机名查询完成，找到 N 个。".
inline constexpr catalogue::Spoken LookingUpNames{catalogue::Key::LookingUpNames};
inline constexpr catalogue::Spoken NamesFoundBefore{catalogue::Key::NamesFoundBefore};
inline constexpr catalogue::Spoken NamesFoundAfter{catalogue::Key::NamesFoundAfter};

// The status line after a wake-up packet went, or did not:
// "已向 MAC 发送唤醒包。" or "未能向 MAC 发送唤醒包：REASON".
inline constexpr catalogue::Spoken WakeSentBefore{catalogue::Key::WakeSentBefore};
inline constexpr catalogue::Spoken WakeSentAfter{catalogue::Key::WakeSentAfter};
inline constexpr catalogue::Spoken WakeFailedBefore{catalogue::Key::WakeFailedBefore};
inline constexpr catalogue::Spoken WakeFailedAfter{catalogue::Key::WakeFailedAfter};

}  // namespace pelnor::layout
