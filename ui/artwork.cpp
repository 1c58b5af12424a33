#include "ui/artwork.h"

#include <QColor>

namespace pelnor {
namespace {

QPixmap Filled(int size, QColor colour) {
    QPixmap pixmap(size, size);
    pixmap.fill(colour);
    return pixmap;
}

}  // namespace

QIcon ProgramIcon() { return QIcon(Filled(32, QColor(40, 90, 200))); }

QIcon HelpIcon() { return QIcon(Filled(32, QColor(30, 60, 200))); }

const std::array<QPixmap, 2>& HostIcons() {
    static const std::array<QPixmap, 2> icons{Filled(16, QColor(240, 140, 20)),
                                              Filled(16, QColor(40, 150, 60))};
    return icons;
}

}  // namespace pelnor
