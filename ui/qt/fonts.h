// The program's fonts. SimSun where it is installed; the CJK font that the
// set-up installs stands in for it elsewhere.
#pragma once

#include <QFont>

namespace pelnor {

QFont SimSunFont(int pixelHeight);

}  // namespace pelnor
