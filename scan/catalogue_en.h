// The program's texts in English, short enough for the places measured for
// the Chinese ones (docs/architecture.md). ASCII but for the file name, so
// code page 936 holds them as they are. The captions keep the Chinese
// captions' access keys.
#pragma once

#include "scan/catalogue.h"

namespace pelnor::catalogue {

inline constexpr Table English{
    .DefaultHost = "www.example.com",
    .StatusAtCreation = "Tavrix",
    .StartLabel = "Start IP:",
    .EndLabel = "End IP:",
    // The unit is in the list's column and in the ping summary.
    .DelayLabel = "Delay:",
    .PanelCaption = "Control panel",
    .AnsweringOnlyCaption = "Online only",
    .CountLabel = "Count:",
    .PingButton = "&Ping",
    .SearchButton = "&Search",
    // "Stop" has no E, the Chinese caption's key.
    .StopButton = "Stop(&E)",
    .AddressColumn = "IP address",
    .DelayColumn = "Time (ms)",
    .VersionBefore = "Version:v",
    .VersionMiddle = " Build:",
    .AboutTitle = "About",
    .HelpLabel = "Help:",
    .AboutProgramName = "Program: ",
    .AboutVersion = "Version: v",
    .AboutReleased = "Released: ",
    .AboutYear = "/",
    .AboutMonth = "/",
    .AboutDay = "",
    .AboutPurpose = "Shows which hosts of a local network are online.",
    .AboutUsage =
        "How to use it:\r\n"
        "1. It searches one range: last numbers 1 to 255.\r\n"
        "2. The delay is in milliseconds, 100 by default.\r\n"
        "3. \"Online only\" lists the hosts that answer.\r\n"
        "4. Ping checks one host.",
    .DefaultDelay = "100",
    .DefaultCount = "3",
    .LocalAddress = "Local IP: ",
    .NoLocalAddress = "Could not get the local IP address.",
    .Starting = "Searching...",
    .Connecting = "Connecting: ",
    .Ellipsis = "...",
    .BlankStart = "No start address: cannot search.",
    .BlankEnd = "No end address: cannot search.",
    .DoneAnswering = "Done, hosts answering: ",
    .DoneSearched = "Done, hosts searched: ",
    .StoppedAnswering = "Stopped, hosts answering: ",
    .StoppedSearched = "Stopped, hosts searched: ",
    .FullStop = ".",
    .Pinging = "Pinging...",
    .EmptyHost = "No host address: cannot ping.",
    .AttemptBefore = "Pinging, attempt ",
    .AttemptAfter = ".",
    .NotOnline = "-_-||  The host is not online.",
    .DoneBefore = "Ping done: ",
    .DoneAverage = " times, average: ",
    .DoneAfter = " ms.",
    .NoIcmp = "Cannot ping: no right to use ICMP.",
    .HostListMenuName = "List menu",
    .MenuCopyRow = "&Copy",
    .MenuCopyAll = "Copy &all",
    .MenuCopyAnswering = "Copy online &IP addresses",
    .MenuSaveAs = "&Save as...",
    .MenuShowDetails = "Show &details",
    .MenuLookUpNames = "Look up host &names",
    .MenuWake = "&Wake host",
    .MacHeader = "MAC address",
    .MakerHeader = "Maker",
    .NameHeader = "Host name",
    .TipLabelSeparator = ": ",
    .OwnMacNote = " (this machine)",
    .LocallyAdministered = "locally administered address",
    .OnButSilent = "No ping reply, but an ARP reply: the host is on and ignores ping.",
    .SilentHostsBefore = "Also ",
    .SilentHostsMiddle = " hosts answered ARP but not ping; clear \"",
    .SilentHostsAfter = "\" to list them.",
    .SaveDialogTitle = "Save as",
    .CsvFilterName = "CSV files (*.csv)",
    // A file name, the same in every language.
    .NoRangeFileName = "列表",
    .SavedTo = "Saved to ",
    .SavedRowsBefore = ", ",
    .SavedRowsAfter = " rows.",
    .NotSavedTo = "Could not save to ",
    .NotSavedBecause = ": ",
    .HardLinkedFile =
        "The file has other hard links, which replacing it would cut; it is unchanged.",
    .FolderNotWritable =
        "Its folder takes no new file, so it cannot be replaced safely; it is unchanged.",
    .LookingUpNames = "Looking up host names...",
    .NamesFoundBefore = "Host names looked up, found ",
    .NamesFoundAfter = ".",
    .WakeSentBefore = "Wake-up packet sent to ",
    .WakeSentAfter = ".",
    .WakeFailedBefore = "Could not send a wake-up packet to ",
    .WakeFailedAfter = ": ",
    .SpokenStartHint = "Hint 1",
    .SpokenEndHint = "Hint 2",
    .SpokenDelayLabel = "Label 1",
    .SpokenStartBox = "Start address",
    .SpokenEndBox = "End address",
    .SpokenHostList = "Host list",
    .SpokenStatusLine = "Hosts online",
    .SpokenProgress = "Progress",
    .SpokenCountLabel = "Count info",
    .SpokenVersion = "Version",
    .SpokenHelpButton = "Help",
    .SpokenHelpLabel = "Label 1",
    .AddressFieldBefore = ", field ",
    .AddressFieldAfter = "",
    .AboutTextName = "Help text",
};

}  // namespace pelnor::catalogue
