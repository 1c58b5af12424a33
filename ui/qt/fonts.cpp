#include "ui/qt/fonts.h"

#include <QStringList>

namespace pelnor {

QFont SimSunFont(int pixelHeight) {
    QFont font;
    font.setFamilies(
        {QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Zen Hei")});
    font.setPixelSize(pixelHeight);
    font.setWeight(QFont::Normal);
    return font;
}

}  // namespace pelnor
