#include "filelistview.h"

#include "model/filelistmodel.h"

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

QStringList names(const FileListModel &model)
{
    QStringList result;
    for (int i = 0; i < model.count(); ++i)
        result << model.row(i).FileName;
    return result;
}

// Pixels of the middle of the list's free area that differ from its background.
int markedPixelsInTheMiddle(FileListView &view)
{
    const QImage image = view.viewport()->grab().toImage();
    const QColor background = image.pixelColor(2, image.height() - 2);
    const QRect middle(image.width() / 4, image.height() / 3, image.width() / 2, image.height() / 3);
    int marked = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y) {
        for (int x = middle.left(); x <= middle.right(); ++x)
            marked += image.pixelColor(x, y) != background ? 1 : 0;
    }
    return marked;
}

} // namespace

class TestFileListView : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FileListModel> m_model;
    std::unique_ptr<FileListView> m_view;

    void clickHeader(int column)
    {
        QHeaderView *header = m_view->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

private Q_SLOTS:
    void init()
    {
        m_model = std::make_unique<FileListModel>();
        m_view = std::make_unique<FileListView>();
        m_view->setFileListModel(m_model.get());
        m_view->resize(900, 400);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void cleanup()
    {
        m_view.reset();
        m_model.reset();
    }

    // A click sorts by the column and shows it on the header; the same column
    // again reverses.
    void headerClickSortsAndReverses()
    {
        for (const char *name : {"/v/b.avi", "/v/c.avi", "/v/a.avi"})
            QVERIFY(m_model->AddToList(QString::fromLatin1(name)));
        m_model->setChecked(1, false);
        QCOMPARE(m_view->horizontalHeader()->sortIndicatorSection(), -1);

        clickHeader(FileListModel::ColFileName);
        QCOMPARE(names(*m_model), (QStringList{"a.avi", "b.avi", "c.avi"}));
        QCOMPARE(m_view->horizontalHeader()->sortIndicatorSection(), int(FileListModel::ColFileName));
        QCOMPARE(m_view->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        QVERIFY(!m_model->isChecked(2));

        clickHeader(FileListModel::ColFileName);
        QCOMPARE(names(*m_model), (QStringList{"c.avi", "b.avi", "a.avi"}));
        QCOMPARE(m_view->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        QVERIFY(!m_model->isChecked(0));

        // Another column starts upwards again.
        clickHeader(FileListModel::ColNumber);
        QCOMPARE(m_view->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(names(*m_model), (QStringList{"c.avi", "b.avi", "a.avi"}));
    }

    // An order broken by hand (a drag, an added file) is no longer claimed on the
    // header.
    void reorderingByHandDropsTheIndicator()
    {
        for (const char *name : {"/v/b.avi", "/v/a.avi", "/v/c.avi"})
            QVERIFY(m_model->AddToList(QString::fromLatin1(name)));
        clickHeader(FileListModel::ColFileName);
        m_view->selectRow(0);
        m_view->exchangeWithRowAt(m_view->visualRect(m_model->index(2, 1)).center());
        QCOMPARE(names(*m_model), (QStringList{"c.avi", "b.avi", "a.avi"}));
        QCOMPARE(m_view->horizontalHeader()->sortIndicatorSection(), -1);
        QCOMPARE(m_view->firstSelectedRow(), 0);

        clickHeader(FileListModel::ColFileName);
        QCOMPARE(m_view->horizontalHeader()->sortIndicatorSection(), int(FileListModel::ColFileName));
        QVERIFY(m_model->AddToList(QStringLiteral("/v/0.avi")));
        QCOMPARE(m_view->horizontalHeader()->sortIndicatorSection(), -1);
    }

    // While a batch runs the window disables the list: its rows must not move
    // under the batch.
    void disabledListIgnoresHeaderClicks()
    {
        for (const char *name : {"/v/b.avi", "/v/a.avi"})
            QVERIFY(m_model->AddToList(QString::fromLatin1(name)));
        m_view->setEnabled(false);
        clickHeader(FileListModel::ColFileName);
        QCOMPARE(names(*m_model), (QStringList{"b.avi", "a.avi"}));
        m_view->setEnabled(true);
        clickHeader(FileListModel::ColFileName);
        QCOMPARE(names(*m_model), (QStringList{"a.avi", "b.avi"}));
    }

    // The empty list says how to fill it; a list with rows shows only its rows.
    void emptyListShowsTheHint()
    {
        QCOMPARE(m_view->emptyListHint(), QStringLiteral("Drop videos here, or press Add files"));
        QVERIFY(markedPixelsInTheMiddle(*m_view) > 0);
        QVERIFY(m_model->AddToList(QStringLiteral("/v/a.avi")));
        QCOMPARE(m_view->emptyListHint(), QString());
        QCOMPARE(markedPixelsInTheMiddle(*m_view), 0);
        m_model->clear();
        QVERIFY(markedPixelsInTheMiddle(*m_view) > 0);
    }

    // The rows in view are reported, once a turn of the event loop, after rows come and after scrolling.
    void shownRowsReported()
    {
        QSignalSpy shown(m_view.get(), &FileListView::rowsShown);
        for (int i = 0; i < 50; ++i)
            QVERIFY(m_model->AddToList(QStringLiteral("/v/%1.avi").arg(i)));
        QVERIFY(shown.wait());
        QCOMPARE(shown.size(), 1);
        const int lastInView = m_view->rowAt(m_view->viewport()->height() - 1);
        QVERIFY(lastInView > 0 && lastInView < 49);
        QCOMPARE(shown.last(), (QVariantList{0, lastInView}));
        m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
        QVERIFY(shown.wait());
        QCOMPARE(shown.last().at(1).toInt(), 49);
        QVERIFY(shown.last().at(0).toInt() > 0);
    }

    // Rows are as high as the pictures while their column shows, and as the text without it.
    void rowHeightFollowsThePictureColumn()
    {
        QVERIFY(m_model->AddToList(QStringLiteral("/v/a.avi")));
        QVERIFY(m_view->rowHeight(0) >= FileListView::ThumbnailHeight);
        m_view->setColumnShown(FileListModel::ColThumbnail, false);
        QVERIFY(m_view->isColumnHidden(FileListModel::ColThumbnail));
        QVERIFY(m_view->rowHeight(0) < FileListView::ThumbnailHeight);
        QCOMPARE(m_view->rowHeight(0), m_view->fontMetrics().height() + 6);
        m_view->setColumnShown(FileListModel::ColThumbnail, true);
        QVERIFY(m_view->rowHeight(0) >= FileListView::ThumbnailHeight);
        // The check marks and the name are never hidden.
        for (const int column : {FileListModel::ColNumber, FileListModel::ColFileName}) {
            m_view->setColumnShown(column, false);
            QVERIFY(!m_view->isColumnHidden(column));
        }
    }

    // The folder takes the width the other columns leave; when they leave none it shrinks to its
    // least, so that the columns after it stay as near to view as they can.
    void directoryTakesTheSpareWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("room to spare") << 2400;
        QTest::newRow("no room") << 700;
    }
    void directoryTakesTheSpareWidth()
    {
        QFETCH(int, width);
        m_view->resize(width, 400);
        QCoreApplication::processEvents();
        QHeaderView *header = m_view->horizontalHeader();
        const auto others = [this] {
            int sum = 0;
            for (int column = 0; column < FileListModel::ColumnCount; ++column) {
                if (column != FileListModel::ColDirectory && !m_view->isColumnHidden(column))
                    sum += m_view->columnWidth(column);
            }
            return sum;
        };
        const int directory = m_view->columnWidth(FileListModel::ColDirectory);
        const int spare = m_view->viewport()->width() - others();
        QCOMPARE(directory, std::max(header->minimumSectionSize(), spare));
        // Hiding a column or widening one gives or takes the folder's width.
        m_view->setColumnShown(FileListModel::ColPicture, false);
        QCOMPARE(m_view->columnWidth(FileListModel::ColDirectory),
                 std::max(header->minimumSectionSize(), m_view->viewport()->width() - others()));
        m_view->setColumnWidth(FileListModel::ColFileName, m_view->columnWidth(FileListModel::ColFileName) + 50);
        QCOMPARE(m_view->columnWidth(FileListModel::ColDirectory),
                 std::max(header->minimumSectionSize(), m_view->viewport()->width() - others()));
    }
};

QTEST_MAIN(TestFileListView)
#include "tst_filelistview.moc"
