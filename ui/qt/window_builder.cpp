#include "ui/qt/window_builder.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

#include "scan/catalogue_zh_cn.h"
#include "ui/layout/chosen_texts.h"
#include "ui/qt/address_box.h"
#include "ui/qt/artwork.h"
#include "ui/qt/edit_box.h"
#include "ui/qt/fonts.h"
#include "ui/qt/from_layout.h"
#include "ui/qt/host_list.h"
#include "ui/qt/plain_tips.h"
#include "ui/qt/progress_box.h"

namespace pelnor {
namespace {

// Where a control keeps what assistive tools read for it, from the layout.
constexpr char SpokenProperty[] = "pelnorSpoken";

QLabel* MakeLabel(const layout::ControlSpec& spec) {
    auto* label = layout::Has(spec, layout::EtchedText)
                      ? new EtchedLabel(FromUtf8(layout::InChosen(spec.text)))
                      : new QLabel(FromUtf8(layout::InChosen(spec.text)));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(false);
    label->setTextFormat(Qt::PlainText);
    label->setMargin(0);
    label->setIndent(0);
    // Captions may carry file names and the system's errors.
    ShowToolTipAsPlainText(*label);
    if (layout::Has(spec, layout::ThinSunkenEdge)) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(1);
    }
    if (!spec.parent.empty()) {
        // Opaque, so that the group box beneath is not repainted with every
        // new caption.
        label->setAutoFillBackground(true);
    }
    return label;
}

EditBox* MakeEdit(const layout::ControlSpec& spec) {
    auto* edit =
        new EditBox(FromUtf8(layout::NameOf(spec)), FromUtf8(spec.accepts), spec.maxLength);
    edit->SetShortIntegerOnLeave(layout::Has(spec, layout::ShortIntegerOnLeave));
    if (layout::Has(spec, layout::CentredText)) {
        edit->setAlignment(Qt::AlignCenter);
    }
    edit->setText(FromUtf8(layout::InChosen(spec.text)));
    return edit;
}

// A one-line edit box is at least as tall as its font plus two edges.
void PlaceEdit(QLineEdit* edit, QRect place) {
    constexpr int EdgeHeight = 2;
    place.setHeight(std::max(place.height(), edit->fontMetrics().height() + 2 * EdgeHeight));
    edit->setGeometry(place);
}

QPushButton* MakeButton(const layout::ControlSpec& spec) {
    auto* button = new QPushButton(FromUtf8(layout::InChosen(spec.text)));
    // The window presses the access keys itself, so that Ctrl or Shift with
    // Alt do nothing.
    button->setShortcut(QKeySequence());
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Black on white, as a text box reads, also when it is read-only.
QPlainTextEdit* MakeTextBox(const layout::ControlSpec& spec) {
    auto* box = new QPlainTextEdit;
    box->setReadOnly(layout::Has(spec, layout::ReadOnly));
    if (box->isReadOnly()) {
        // keyboard selection and the caret stay usable for reading
        box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setVerticalScrollBarPolicy(layout::Has(spec, layout::VerticalScrollBar)
                                        ? Qt::ScrollBarAlwaysOn
                                        : Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setFocusPolicy(Qt::StrongFocus);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    box->setPalette(palette);
    box->setPlainText(FromUtf8(layout::InChosen(spec.text)));
    box->moveCursor(QTextCursor::Start);
    box->verticalScrollBar()->setValue(0);
    return box;
}

QWidget* MakeWidget(const layout::ControlSpec& spec) {
    switch (spec.kind) {
        case layout::Kind::Label:
            return MakeLabel(spec);
        case layout::Kind::AddressBox:
            return new AddressBox(FromUtf8(layout::NameOf(spec)),
                                  FromUtf8(layout::InChosen(spec.spoken)));
        case layout::Kind::EditBox:
            return MakeEdit(spec);
        case layout::Kind::GroupBox:
            return new QGroupBox(FromUtf8(layout::InChosen(spec.text)));
        case layout::Kind::HostList:
            return new HostList;
        case layout::Kind::CheckBox: {
            auto* box = new QCheckBox(FromUtf8(layout::InChosen(spec.text)));
            box->setChecked(layout::Has(spec, layout::Checked));
            return box;
        }
        case layout::Kind::ProgressBar:
            return new ProgressBox;
        case layout::Kind::PushButton:
            return MakeButton(spec);
        case layout::Kind::PictureButton: {
            auto* button = new PictureButton;
            button->setFocusPolicy(Qt::ClickFocus);
            return button;
        }
        case layout::Kind::TextBox:
            return MakeTextBox(spec);
    }
    return new QWidget;
}

}  // namespace

void DescribeLabelByItsName(QLabel& label) {
    label.setAccessibleDescription(label.property(SpokenProperty).toString());
}

void NameLabelForAssistiveTools(QLabel& label) {
    label.setAccessibleName(QString());
    DescribeLabelByItsName(label);
}

void BuildWindow(QWidget& window, const layout::WindowSpec& spec,
                 const std::function<void(const layout::ControlSpec&, QWidget*)>& built) {
    window.setWindowTitle(FromUtf8(layout::InChosen(spec.title)));
    window.setObjectName(FromUtf8(spec.name));
    window.setWindowIcon(ProgramIcon());
    window.setFixedSize(spec.clientWidth, spec.clientHeight);
    window.setBackgroundRole(QPalette::Button);
    window.setAutoFillBackground(true);
    // Created in the order of the rows, which is the focus chain; a parent
    // comes before its children.
    for (const layout::ControlSpec& row : spec.controls) {
        QWidget* const parent =
            row.parent.empty() ? &window : window.findChild<QWidget*>(FromUtf8(row.parent));
        QWidget* widget = MakeWidget(row);
        widget->setParent(parent);
        widget->setObjectName(FromUtf8(layout::NameOf(row)));
        widget->setProperty(SpokenProperty, FromUtf8(layout::InChosen(row.spoken)));
        if (!row.font.face.empty()) {
            widget->setFont(SimSunFont(row.font.pixelHeight));
        } else if (&catalogue::Chosen() != &catalogue::Chinese) {
            // Latin letters of the toolkit's face overrun the described
            // places; those of the Chinese window's own font fit them.
            widget->setFont(SimSunFont(layout::ChineseGuiFont.pixelHeight));
        }
        // The controls without a caption of their own.
        const bool named = row.kind == layout::Kind::HostList ||
                           row.kind == layout::Kind::ProgressBar ||
                           row.kind == layout::Kind::PictureButton;
        if (named) {
            widget->setAccessibleName(FromUtf8(layout::InChosen(row.spoken)));
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            NameLabelForAssistiveTools(*label);
        }
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            PlaceEdit(edit, PlaceOf(row));
        } else {
            widget->setGeometry(PlaceOf(row));
        }
        // The place is the described one even where the caption is wider.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            ShowWholeTextWhenCut(*label);
        }
        built(row, widget);
    }
}

}  // namespace pelnor
