// The one-line edit boxes of the main window and their typing rules.
#pragma once

#include <QLineEdit>
#include <QString>

namespace pelnor {

class EditBox : public QLineEdit {
    Q_OBJECT

  public:
    // accepted: the characters that typing may enter, or empty for any;
    // typingLimit: at most that many characters by typing, and a paste is
    // cut to fit. Both rules leave WriteContent alone.
    EditBox(const QString& name, QString accepted, int typingLimit, QWidget* parent = nullptr);

    // On losing the focus the content becomes its value limited to a short
    // integer, and "0" becomes empty.
    void SetShortIntegerOnLeave(bool on) { shortIntegerOnLeave_ = on; }
    // Replaces the content whatever its length or characters.
    void WriteContent(const QString& content);

    // The value a short-integer box shows for a content: leading blanks, a
    // sign and digits, limited to -32768..32767; "0" shows as empty.
    static QString ShortIntegerText(const QString& content);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    bool Accepts(const QString& typed) const;

    QString accepted_;
    bool shortIntegerOnLeave_ = false;
    bool writing_ = false;
};

}  // namespace pelnor
