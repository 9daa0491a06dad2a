#pragma once

#include <QList>
#include <QTableView>
#include <QTimer>
#include <QUrl>

class FileListModel;
class QMenu;

// The list `lv`: a report view over the rows. Dragging a row onto another exchanges the two;
// files dropped from a file manager are handed on to the window. A click on a column's header
// puts the rows themselves in its order (a second click reverses it), so the batch runs as shown.
class FileListView : public QTableView
{
    Q_OBJECT

public:
    // How high the list shows a video's picture.
    static constexpr int ThumbnailHeight = 48;
    static constexpr int MinimumRowsShown = 3;

    explicit FileListView(QWidget *parent = nullptr);

    void setFileListModel(FileListModel *model);
    // Selected rows in ascending order; the first one is "the selected row".
    QList<int> selectedRowIndexes() const;
    int firstSelectedRow() const;

    // Widens the size column, the status column for these texts and the content's columns for their
    // captions and usual texts, where they are too narrow.
    void fitTextColumns(const QStringList &statuses);

    // Exchanges the first selected row with the row at the given point (none below the last row).
    void exchangeWithRowAt(const QPoint &pos);

    // What the empty list shows in its middle; empty while the list has rows.
    QString emptyListHint() const;

    // Shows or hides a column (never the number's or the file name's) and fits the rows' height to
    // what is shown.
    void setColumnShown(int column, bool shown);
    // The menu of the header: a check box for each column that can be hidden.
    QMenu *columnMenu();

Q_SIGNALS:
    void filesDropped(const QList<QUrl> &urls);
    // A click or key release: check marks may have changed.
    void touched();
    // The rows in view now (scrolled to, added, sorted or the view resized), first to last.
    void rowsShown(int first, int last);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void sortByHeader(int column);
    // Rows added or moved by hand no longer follow the shown order.
    void forgetSortIndicator();

    static bool canHide(int column);
    void fitRowHeight();
    void fitDirectoryColumn();
    void reportShownRows();

    static QStringList sizeTextSamples();
    int textColumnWidth(int column, const QStringList &texts) const;

    FileListModel *m_model = nullptr;
    // Gathers the scrolling and changes of an event loop's turn into one report of the shown rows.
    QTimer m_shownRows;
};
