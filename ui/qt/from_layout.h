// The layout's values as Qt takes them.
#pragma once

#include <QRect>
#include <QString>
#include <string_view>

// moc cannot read the control names' identifiers; it needs none of this.
#ifndef Q_MOC_RUN
#include "ui/layout/layout.h"

namespace pelnor {

// The layout's texts are UTF-8.
inline QString FromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline QRect PlaceOf(const layout::ControlSpec& spec) {
    return {spec.place.left, spec.place.top, spec.place.width, spec.place.height};
}

}  // namespace pelnor
#endif
