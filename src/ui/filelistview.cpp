#include "filelistview.h"

#include "widgets/designunits.h"

#include "model/filelistmodel.h"
#include "util/sizetext.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <iterator>

FileListView::FileListView(QWidget *parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("lv"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setShowGrid(true);
    setWordWrap(false);
    setAlternatingRowColors(false);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Sorting is done here rather than by the view's own sorting, which would sort again whenever it is
    // switched on and keep showing an order that a drag or an added file has since broken.
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &FileListView::sortByHeader);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Tab moves on to the next control instead of from cell to cell.
    setTabKeyNavigation(false);
    setIconSize(QSize(32, 32));
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { columnMenu()->exec(horizontalHeader()->mapToGlobal(pos)); });
    m_shownRows.setSingleShot(true);
    m_shownRows.setInterval(0);
    connect(&m_shownRows, &QTimer::timeout, this, &FileListView::reportShownRows);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, &m_shownRows, qOverload<>(&QTimer::start));
}

void FileListView::setFileListModel(FileListModel *model)
{
    m_model = model;
    setModel(model);
    connect(model, &QAbstractItemModel::rowsInserted, this, &FileListView::forgetSortIndicator);
    connect(model, &QAbstractItemModel::modelReset, this, &FileListView::forgetSortIndicator);
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, &m_shownRows, qOverload<>(&QTimer::start));
    connect(model, &QAbstractItemModel::layoutChanged, &m_shownRows, qOverload<>(&QTimer::start));
    connect(model, &QAbstractItemModel::modelReset, &m_shownRows, qOverload<>(&QTimer::start));
    const DesignUnits units(fontMetrics());
    const int widths[] = {42, 190, 285, 65, 90, 0, 60, 130, 50};
    static_assert(std::size(widths) == FileListModel::ColumnCount);
    for (int i = 0; i < FileListModel::ColumnCount; ++i)
        setColumnWidth(i, units.width(widths[i]));
    // The folder takes whatever width the other columns leave, and no more than its least when they
    // leave none (the header's own stretching would keep the folder's old width then, pushing the
    // status off to the side).
    horizontalHeader()->setSectionResizeMode(FileListModel::ColDirectory, QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(units.width(30));
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column != FileListModel::ColDirectory)
            fitDirectoryColumn();
    });
    // The picture of a film is wider than high; the cell's margins on both sides.
    setColumnWidth(FileListModel::ColThumbnail, ThumbnailHeight * 16 / 9 + 8);
    // The picture next to the number, where a person looks first; the model keeps its place after the
    // columns that earlier versions stored widths for.
    horizontalHeader()->moveSection(horizontalHeader()->visualIndex(FileListModel::ColThumbnail), 1);
    fitRowHeight();
}

void FileListView::setColumnShown(int column, bool shown)
{
    if (!canHide(column))
        return;
    setColumnHidden(column, !shown);
    fitRowHeight();
    fitDirectoryColumn();
    if (shown)
        m_shownRows.start();
}

QMenu *FileListView::columnMenu()
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!m_model)
        return menu;
    for (int visual = 0; visual < FileListModel::ColumnCount; ++visual) {
        const int column = horizontalHeader()->logicalIndex(visual);
        if (!canHide(column))
            continue;
        QAction *action = menu->addAction(m_model->headerData(column, Qt::Horizontal).toString());
        action->setCheckable(true);
        action->setChecked(!isColumnHidden(column));
        connect(action, &QAction::toggled, this, [this, column](bool shown) { setColumnShown(column, shown); });
    }
    return menu;
}

bool FileListView::canHide(int column)
{
    // The number's column holds the check marks, which decide what is converted.
    return column > FileListModel::ColFileName && column < FileListModel::ColumnCount;
}

void FileListView::fitRowHeight()
{
    const int text = fontMetrics().height() + 6;
    const bool pictures = m_model && !isColumnHidden(FileListModel::ColThumbnail);
    const int row = pictures ? std::max(text, ThumbnailHeight + 4) : text;
    verticalHeader()->setDefaultSectionSize(row);
    // A few rows stay in view however low the window: the settings below scroll first.
    const int rows = horizontalHeader()->sizeHint().height() + MinimumRowsShown * row +
                     horizontalScrollBar()->sizeHint().height() + 2 * frameWidth();
    setMinimumHeight(std::max(8 * fontMetrics().height(), rows));
}

void FileListView::reportShownRows()
{
    if (!m_model || m_model->count() == 0)
        return;
    const int first = std::max(0, rowAt(0));
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = m_model->count() - 1;
    Q_EMIT rowsShown(first, last);
}

void FileListView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitDirectoryColumn();
    m_shownRows.start();
}

void FileListView::fitDirectoryColumn()
{
    int others = 0;
    for (int column = 0; column < horizontalHeader()->count(); ++column) {
        if (column != FileListModel::ColDirectory && !isColumnHidden(column))
            others += columnWidth(column);
    }
    const int spare = viewport()->width() - others;
    setColumnWidth(FileListModel::ColDirectory, std::max(horizontalHeader()->minimumSectionSize(), spare));
}

QStringList FileListView::sizeTextSamples()
{
    // The widest text of each unit.
    constexpr quint64 kb = 1024;
    return {GetFileSizeStr(kb - 1), GetFileSizeStr(kb * kb - 1), GetFileSizeStr(kb * kb * kb - 1),
            GetFileSizeStr(kb * kb * kb * kb - 1)};
}

int FileListView::textColumnWidth(int column, const QStringList &texts) const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString &text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    // The cell's own margins on both sides and the grid line.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return std::max(horizontalHeader()->sectionSizeHint(column), widest + 2 * margin + 2 + metrics.averageCharWidth());
}

void FileListView::fitTextColumns(const QStringList &statuses)
{
    const auto widen = [this](int column, const QStringList &texts) {
        setColumnWidth(column, std::max(columnWidth(column), textColumnWidth(column, texts)));
    };
    widen(FileListModel::ColSize, sizeTextSamples());
    widen(FileListModel::ColStatus, statuses);
    // The content's columns: at least their captions and the usual texts.
    RowDetails film;
    film.Kind = RowDetails::State::Known;
    film.Duration = 10 * 3600 - 1;
    film.Width = 1920;
    film.Height = 1080;
    film.Fps = 29.97;
    RowDetails unreadable;
    unreadable.Kind = RowDetails::State::Unreadable;
    widen(FileListModel::ColDuration, {film.durationText()});
    widen(FileListModel::ColPicture, {film.pictureText(), unreadable.pictureText()});
    widen(FileListModel::ColAudioTracks, {QStringLiteral("2")});
}

QList<int> FileListView::selectedRowIndexes() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

int FileListView::firstSelectedRow() const
{
    const QList<int> rows = selectedRowIndexes();
    return rows.isEmpty() ? -1 : rows.first();
}

void FileListView::exchangeWithRowAt(const QPoint &pos)
{
    const int source = firstSelectedRow();
    const int target = rowAt(pos.y());
    if (m_model && source >= 0 && target >= 0 && source != target) {
        m_model->ReplaceLvItems(source, target);
        forgetSortIndicator();
    }
}

void FileListView::sortByHeader(int column)
{
    // The header has already turned its indicator: the same column again reverses the order.
    // During a batch the rows it started keep their places (see FileListModel::sort).
    if (m_model)
        m_model->sort(column, horizontalHeader()->sortIndicatorOrder());
}

void FileListView::forgetSortIndicator()
{
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

QString FileListView::emptyListHint() const
{
    if (m_model && m_model->count() > 0)
        return {};
    return tr("Drop videos here, or press Add files");
}

void FileListView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    const QString hint = emptyListHint();
    if (hint.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const int margin = fontMetrics().averageCharWidth() * 2;
    painter.drawText(viewport()->rect().adjusted(margin, 0, -margin, 0), Qt::AlignCenter | Qt::TextWordWrap, hint);
}

void FileListView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        viewport()->update();
    QTableView::changeEvent(event);
}

void FileListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() == this || event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() == this || event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileListView::dropEvent(QDropEvent *event)
{
    if (event->source() == this) {
        exchangeWithRowAt(event->position().toPoint());
        // Nothing may be removed at the source: the drop only exchanged texts.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        Q_EMIT filesDropped(event->mimeData()->urls());
        return;
    }
    event->ignore();
}

void FileListView::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    Q_EMIT touched();
}

void FileListView::keyPressEvent(QKeyEvent *event)
{
    // Space checks or unchecks every selected row, not only the current cell.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && m_model) {
        const QList<int> rows = selectedRowIndexes();
        if (!rows.isEmpty()) {
            for (const int row : rows)
                m_model->setChecked(row, !m_model->isChecked(row));
            event->accept();
            return;
        }
    }
    // With nothing selected yet, the first arrow picks the row the cursor is on (the first one
    // after the list got the focus) rather than the one below it.
    const bool arrow = event->key() == Qt::Key_Down || event->key() == Qt::Key_Up;
    if (arrow && event->modifiers() == Qt::NoModifier && selectedRowIndexes().isEmpty() && currentIndex().isValid()) {
        selectRow(currentIndex().row());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void FileListView::keyReleaseEvent(QKeyEvent *event)
{
    QTableView::keyReleaseEvent(event);
    Q_EMIT touched();
}
