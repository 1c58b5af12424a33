// The program's pictures.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <array>

namespace pelnor {

// 32 x 32: a house with a blue roof; both windows' icon.
QIcon ProgramIcon();
// 32 x 32 with alpha: a blue shield with a white question mark.
QIcon HelpIcon();
// The host list's 16 x 16 row icons: 0 answered, 1 no reply.
const std::array<QPixmap, 2>& HostIcons();

}  // namespace pelnor
