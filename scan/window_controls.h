// The operations through which the scan logic reads and changes the main
// window. Controls are addressed by their names from the window's layout.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/values.h"

namespace pelnor {

enum class Control {
    起始地址,      // start address box
    终止地址,      // end address box
    延迟,          // delay box
    列表,          // host list
    显示在线主机,  // "only answering hosts" check box
    在线主机数,    // status line
    进度,          // progress bar
    网络地址,      // host box of the ping series
    连通次数,      // count box of the ping series
    Ping,
    搜索,
    停止搜索,
};

// The control's name, which is also its objectName on the real window.
std::string_view NameOf(Control control);

class WindowControls {
  public:
    virtual ~WindowControls() = default;

    // Edit boxes: their content; labels: their caption; address boxes: the
    // empty text when all four fields are blank, else the four fields joined
    // by "." with a blank field read as 0.
    virtual Text ReadText(Control control) = 0;
    virtual void WriteText(Control control, const Text& text) = 0;
    // 1 disables, 0 enables.
    virtual void SetDisabled(Control control, std::int32_t disabled) = 0;
    // 1 when the check box is set, else 0.
    virtual std::int32_t IsChecked(Control control) = 0;

    // The host list; rows and columns count from 0.
    virtual void ClearHostList() = 0;
    virtual std::int32_t AppendHostRow(const Text& title, std::int32_t icon) = 0;
    virtual std::int32_t HostRowCount() = 0;
    virtual void SetHostCell(std::int32_t row, std::int32_t column, const Text& text) = 0;

    // The progress bar; reading gives back the position last stored.
    virtual std::int32_t ReadProgressPosition() = 0;
    virtual void WriteProgressPosition(std::int32_t position) = 0;
    virtual void WriteProgressMaximum(std::int32_t maximum) = 0;
};

}  // namespace pelnor
