#include "ui/qt/host_list.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <algorithm>

#include "ui/app/session.h"
#include "ui/details/detail_texts.h"
#include "ui/layout/chosen_texts.h"
#include "ui/layout/host_list_menu.h"
#include "ui/layout/layout.h"
#include "ui/qt/artwork.h"
#include "ui/qt/fonts.h"
#include "ui/qt/from_layout.h"
#include "ui/qt/plain_tips.h"
#include "ui/qt/qt_text.h"

namespace pelnor {
namespace {

constexpr int IconRole = Qt::UserRole + 1;
constexpr int OwnColumns = static_cast<int>(layout::HostListColumns.size());
constexpr int DetailColumns = static_cast<int>(layout::DetailHeaders.size());
// MAC地址 and 厂商, the first details columns, are as wide as their widest
// text: a MAC or a maker is short and cut at the described width. Names keep
// it, and show whole in the tip.
constexpr int FittedDetailColumns = 2;

// The header's height is laid out again for every row a sweep appends, and
// Qt's own hint is dropped with every new cell or text of the list, so that
// it measured the headers' texts anew for each row. The hint depends only on
// the headers' own texts, the columns and the font and style.
class HeaderOfSteadyHeight final : public QHeaderView {
  public:
    explicit HeaderOfSteadyHeight(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        connect(this, &QHeaderView::sectionCountChanged, this, [this] { hint_ = QSize(); });
    }

    void setModel(QAbstractItemModel* model) override {
        if (model == this->model()) {
            return;
        }
        disconnect(headerData_);
        disconnect(reset_);
        QHeaderView::setModel(model);
        hint_ = QSize();
        if (model != nullptr) {
            headerData_ = connect(model, &QAbstractItemModel::headerDataChanged, this,
                                  [this](Qt::Orientation orientation) {
                                      if (orientation == Qt::Horizontal) {
                                          hint_ = QSize();
                                      }
                                  });
            reset_ =
                connect(model, &QAbstractItemModel::modelReset, this, [this] { hint_ = QSize(); });
        }
    }

    QSize sizeHint() const override {
        if (!hint_.isValid()) {
            hint_ = QHeaderView::sizeHint();
        }
        return hint_;
    }

  protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            hint_ = QSize();
        }
        QHeaderView::changeEvent(event);
    }

  private:
    mutable QSize hint_;
    QMetaObject::Connection headerData_;
    QMetaObject::Connection reset_;
};

}  // namespace

HostList::HostList(QWidget* parent) : QTableWidget(0, OwnColumns, parent) {
    {
        auto* header = new HeaderOfSteadyHeight(this);
        header->setObjectName(horizontalHeader()->objectName());
        setHorizontalHeader(header);
    }
    setFont(SimSunFont(layout::SpecOf(Control::列表).font.pixelHeight));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setShowGrid(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setSortingEnabled(false);
    setCornerButtonEnabled(false);
    setIconSize(QSize(layout::HostIconSize, layout::HostIconSize));
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    // The selection stays visible while the list has no focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);

    verticalHeader()->hide();
    // Fixed row heights keep appending a few hundred rows cheap.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(
        std::max(fontMetrics().height() + 3, layout::HostIconSize + 1));

    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(false);
    header->setSectionsMovable(true);
    header->setSortIndicatorShown(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    for (int column = 0; column < columnCount(); ++column) {
        const layout::Column& spec = layout::HostListColumns[static_cast<std::size_t>(column)];
        auto* item = new QTableWidgetItem(QString::fromUtf8(layout::InChosen(spec.title)));
        item->setTextAlignment(spec.align == layout::Align::Centre
                                   ? Qt::AlignCenter
                                   : Qt::AlignLeft | Qt::AlignVCenter);
        setHorizontalHeaderItem(column, item);
        header->resizeSection(column, spec.width);
    }
}

void HostList::ClearHostList() {
    setRowCount(0);
}

std::int32_t HostList::AppendHostRow(const Text& title, std::int32_t icon) {
    const int row = rowCount();
    // Once the rows fill the list, a new row lands below the visible ones and
    // changes only the scroll bar: lay it out at once with the viewport's
    // updates held, sparing a full repaint on every probe of a long sweep.
    const bool offScreen = isVisible() && indexAt(QPoint(0, viewport()->height() - 1)).isValid();
    if (offScreen) {
        viewport()->setAttribute(Qt::WA_UpdatesDisabled);
    }
    insertRow(row);
    icon = std::max(icon, -1);
    auto* first = new QTableWidgetItem(ToQString(title));
    first->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    first->setData(IconRole, icon);
    const auto& icons = HostIcons();
    if (icon >= 0 && static_cast<std::size_t>(icon) < icons.size()) {
        first->setIcon(QIcon(icons[static_cast<std::size_t>(icon)]));
    }
    setItem(row, 0, first);
    auto* second = new QTableWidgetItem();
    second->setTextAlignment(Qt::AlignCenter);
    setItem(row, 1, second);
    if (offScreen) {
        executeDelayedItemsLayout();
        viewport()->setAttribute(Qt::WA_UpdatesDisabled, false);
    }
    return row;
}

std::int32_t HostList::HostRowCount() const {
    return rowCount();
}

void HostList::SetHostCell(std::int32_t row, std::int32_t column, const Text& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        return;
    }
    if (QTableWidgetItem* cell = item(row, column)) {
        cell->setText(ToQString(text));
    }
}

std::int32_t HostList::RowIcon(std::int32_t row) const {
    const QTableWidgetItem* cell = item(row, 0);
    return cell == nullptr ? -1 : cell->data(IconRole).toInt();
}

void HostList::ShowDetailsFrom(const app::Session* session) {
    session_ = session;
    RefreshDetails();
}

bool HostList::DetailColumnsShown() const {
    return columnCount() > OwnColumns;
}

void HostList::ShowDetailColumns(bool shown) {
    if (shown == DetailColumnsShown()) {
        return;
    }
    // The new columns are not part of the selected row's selection, and the
    // current cell may go with the columns: both are put back.
    const std::optional<int> selected = SelectedRow();
    const QModelIndex current = currentIndex();
    // New sections go after the last visual one, wherever the user dragged
    // the list's own; removing them leaves those as they were.
    setColumnCount(shown ? OwnColumns + DetailColumns : OwnColumns);
    if (shown) {
        for (int i = 0; i < DetailColumns; ++i) {
            auto* header =
                new QTableWidgetItem(FromUtf8(layout::DetailHeaders[static_cast<std::size_t>(i)]));
            header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            setHorizontalHeaderItem(OwnColumns + i, header);
            horizontalHeader()->resizeSection(OwnColumns + i, layout::DetailColumnWidth);
        }
        RefreshDetails();
    }
    if (selected) {
        selectionModel()->select(model()->index(*selected, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    if (current.isValid()) {
        const int column = current.column() < columnCount() ? current.column() : 0;
        selectionModel()->setCurrentIndex(model()->index(current.row(), column),
                                          QItemSelectionModel::NoUpdate);
    }
}

void HostList::RefreshDetails() {
    for (int row = 0; row < rowCount(); ++row) {
        ShowDetailsOf(row);
    }
}

void HostList::RefreshDetails(const std::vector<std::size_t>& rows) {
    for (const std::size_t row : rows) {
        if (row < static_cast<std::size_t>(rowCount())) {
            ShowDetailsOf(static_cast<int>(row));
        }
    }
}

void HostList::ShowDetailsOf(int row) {
    const QTableWidgetItem* first = item(row, 0);
    if (session_ == nullptr || first == nullptr) {
        return;
    }
    const auto at = static_cast<std::size_t>(row);
    if (DetailColumnsShown()) {
        const auto cells = session_->DetailCellsOfRow(at);
        for (int i = 0; i < DetailColumns; ++i) {
            QTableWidgetItem* cell = item(row, OwnColumns + i);
            if (cell == nullptr) {
                cell = new QTableWidgetItem();
                cell->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                setItem(row, OwnColumns + i, cell);
            }
            cell->setText(FromUtf8(cells[static_cast<std::size_t>(i)]));
            if (i < FittedDetailColumns && NeededWidth(*cell) > columnWidth(OwnColumns + i)) {
                horizontalHeader()->resizeSection(OwnColumns + i, NeededWidth(*cell));
            }
        }
    }
    // A host new since the last sweep is drawn bold; any other row keeps the
    // list's font untouched.
    const bool added = session_->ChangeOfRow(at) == details::Change::New;
    if (added || first->data(Qt::FontRole).isValid()) {
        QFont bold = font();
        bold.setBold(true);
        for (int column = 0; column < columnCount(); ++column) {
            if (QTableWidgetItem* cell = item(row, column)) {
                cell->setData(Qt::FontRole, added ? QVariant(bold) : QVariant());
            }
        }
    }
    // Makers and names are UTF-8 from outside, never the program's own texts.
    const QString tip = FromUtf8(session_->TipOfRow(at));
    if (tip.isEmpty() && first->toolTip().isEmpty()) {
        return;
    }
    for (int column = 0; column < columnCount(); ++column) {
        if (QTableWidgetItem* cell = item(row, column)) {
            cell->setToolTip(tip);
            cell->setData(Qt::AccessibleDescriptionRole, tip);
        }
    }
}

std::optional<int> HostList::SelectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    return rows.front().row();
}

void HostList::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Mouse) {
        emit menuRequested(event->globalPos());
    } else {
        emit menuRequested(KeyboardMenuPlace(), true);
    }
    event->accept();
}

void HostList::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        emit copyRequested();
        event->accept();
        return;
    }
    // Shift+F10 is no context menu key to Qt. The Menu key is on X11, where a
    // context menu event comes first and the key then goes to the open menu;
    // other platforms send only the key.
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    if (menuKey || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        emit menuRequested(KeyboardMenuPlace(), true);
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

int HostList::NeededWidth(const QTableWidgetItem& cell) const {
    int needed = fontMetrics().horizontalAdvance(cell.text()) + 8;
    if (!cell.icon().isNull()) {
        needed += layout::HostIconSize + 4;
    }
    return needed;
}

QPoint HostList::KeyboardMenuPlace() const {
    QPoint place(0, 0);
    if (const std::optional<int> row = SelectedRow()) {
        const QRect area = visualRect(model()->index(*row, 0));
        if (viewport()->rect().intersects(area)) {
            place = QPoint(std::max(area.left(), 0), area.bottom());
        }
    }
    return viewport()->mapToGlobal(place);
}

bool HostList::viewportEvent(QEvent* event) {
    // The whole text where its column cuts it, then the host's details.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QTableWidgetItem* cell = itemFromIndex(index);
        if (cell == nullptr) {
            QToolTip::hideText();
            return true;
        }
        const QRect area = visualRect(index);
        // A details cell's text is a line of the tip already.
        const bool inTip = cell->column() >= OwnColumns && !cell->toolTip().isEmpty();
        QStringList lines;
        if (!cell->text().isEmpty() && !inTip && NeededWidth(*cell) > area.width()) {
            lines << cell->text();
        }
        if (!cell->toolTip().isEmpty()) {
            lines << cell->toolTip();
        }
        ShowPlainTip(help->globalPos(), lines.join('\n'), viewport(), area);
        return true;
    }
    return QTableWidget::viewportEvent(event);
}

}  // namespace pelnor
