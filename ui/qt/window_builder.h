// Builds a window of the layout out of Qt widgets. Both windows of the program
// are built here, so that a row added to the layout appears in either and a
// setting of a kind of control is written once.
#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>

// moc cannot read the control names' identifiers; it needs none of this.
#ifndef Q_MOC_RUN
#include "ui/layout/layout.h"

namespace pelnor {

// Gives window the layout's name, title, program icon, fixed client size and
// button-face background, and makes every control of its rows, in their
// order (the focus chain), as its children: each named, placed, with its font
// and its name for assistive tools; built is told of each.
// No accessible name of its own: Qt then reads the current caption and tells
// assistive tools of each new one. What the layout has read for the label
// (its spoken text) goes into the description.
void NameLabelForAssistiveTools(QLabel& label);
// The description alone, as NameLabelForAssistiveTools gives it.
void DescribeLabelByItsName(QLabel& label);

void BuildWindow(QWidget& window, const layout::WindowSpec& spec,
                 const std::function<void(const layout::ControlSpec&, QWidget*)>& built);

}  // namespace pelnor
#endif
