// The program's status texts and the design-time contents of its boxes, in
// UTF-8. Each frontend and the scan logic convert them at their edge: the
// scan logic with Cp936<>(), the windows to their own strings.
#pragma once

#include <string_view>

namespace pelnor::texts {

// Design-time contents.
inline constexpr std::string_view DefaultDelay = "100";
inline constexpr std::string_view DefaultCount = "3";

// The default range.
inline constexpr std::string_view LocalAddress = "本机IP：";
inline constexpr std::string_view NoLocalAddress = "未能获取本机IP地址。";

// The sweep.
inline constexpr std::string_view Starting = "开始搜索……";
inline constexpr std::string_view Connecting = "连接：";
inline constexpr std::string_view Ellipsis = "……";
inline constexpr std::string_view BlankStart = "起始地址为空，不能进行搜索。";
inline constexpr std::string_view BlankEnd = "终止地址为空，不能进行搜索。";
inline constexpr std::string_view DoneAnswering = "搜索完成，在线主机数：";
inline constexpr std::string_view DoneSearched = "搜索完成，此次搜索主机数：";
inline constexpr std::string_view StoppedAnswering = "已经停止，在线主机数：";
inline constexpr std::string_view StoppedSearched = "已经停止，此次搜索主机数：";
inline constexpr std::string_view FullStop = "。";

// The ping series.
inline constexpr std::string_view Pinging = "正在进行Ping操作……";
inline constexpr std::string_view EmptyHost = "网络地址为空，不能进行Ping操作。";
inline constexpr std::string_view AttemptBefore = "正在进行Ping操作，当前第";
inline constexpr std::string_view AttemptAfter = "次。";
inline constexpr std::string_view NotOnline = "-_-||  网络主机当前不在线。";
inline constexpr std::string_view DoneBefore = "完成Ping操作：共";
inline constexpr std::string_view DoneAverage = "次，平均：";
inline constexpr std::string_view DoneAfter = "ms。";

// Both, in place of the result when the system allows this program no ICMP
// socket: otherwise every host would read as silent.
inline constexpr std::string_view NoIcmp = "无法Ping：本程序无权使用ICMP。";

}  // namespace pelnor::texts
