// An IPv4 address entry of four fields of 0 to 255 with dots between them,
// as users know it from the Windows address control. The box is one stop of
// the Tab cycle: focus entering it goes to its first field, and Tab or
// Shift+Tab from any field leaves the box.
#pragma once

#include <QFrame>
#include <QLineEdit>
#include <array>

#include "core/values.h"
#include "ui/layout/control_rules.h"

namespace pelnor {

class AddressBox;

// One field: digits only, at most three. Marked with the property
// "pelnorAddressField" so that the control skin leaves it alone.
class AddressField : public QLineEdit {
    Q_OBJECT

  public:
    AddressField(AddressBox& box, int index);

    // Lowers a value above 255 to 255, as on leaving the field.
    void Normalise();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    // Fills the whole box from a dotted address on the clipboard and refuses
    // what no field takes; false for the digits that the field's own paste
    // then takes.
    bool PasteAddress();

    AddressBox& box_;
    int index_;
};

class AddressBox : public QFrame {
    Q_OBJECT

  public:
    // spoken: its accessible name, and its fields' before their numbers.
    AddressBox(const QString& name, const QString& spoken, QWidget* parent = nullptr);

    // The empty text when every field is blank, else the four values joined
    // by "." with blank fields as 0.
    Text ReadText() const;
    // Fills the fields from a dotted text, or blanks them all when the text
    // does not give four values of 0 to 255.
    void WriteText(const Text& text);

    AddressFields Fields() const;
    void SetFields(const AddressFields& fields);

    AddressField* Field(int index) const { return fields_.at(static_cast<std::size_t>(index)); }
    // Moves the caret into a neighbouring field; false at either end.
    bool FocusField(int index, bool atEnd, bool selectAll);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void PlaceFields();

    std::array<AddressField*, 4> fields_{};
};

}  // namespace pelnor
