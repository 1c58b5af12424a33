// The window's edge: the program's code page 936 texts to and from QString.
#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>

#include "core/text_codec.h"

namespace pelnor {

inline QString ToQString(const Text& text) {
    return QString::fromUtf8(TextToUtf8(text));
}

inline Text FromQString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return Utf8ToText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace pelnor
