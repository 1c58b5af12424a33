// The operations through which the scan logic reads and changes the main
// window. Controls are addressed by their names from the window's layout.
#pragma once

#include <cstdint>

#include "core/values.h"
#include "scan/controls.h"

namespace pelnor {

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
