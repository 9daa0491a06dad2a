#include "terminalprogress.h"

#include <QTextStream>
#include <QtTest>

#include <cwchar>

namespace {

// Columns a terminal gives the character.
int columnsOf(char32_t c)
{
    const int columns = ::wcwidth(wchar_t(c));
    return columns < 0 ? 1 : columns;
}

// What a terminal `width` columns wide shows after `text`: enough of a VT100 for the progress
// block (carriage return, line feed, cursor up, erase line, wide characters, and a line that
// reaches the right edge going on on the next row).
QStringList screen(const QString &text, int width = 1000)
{
    // A cell per column; the second column of a wide character is an empty cell.
    QList<QStringList> rows{QStringList()};
    int row = 0;
    int column = 0;
    const auto nextRow = [&] {
        ++row;
        column = 0;
        if (row == rows.size())
            rows << QStringList();
    };
    const QList<uint> characters = text.toUcs4();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const char32_t c = characters.at(i);
        if (c == u'\r') {
            column = 0;
        } else if (c == u'\n') {
            nextRow();
        } else if (c == u'\x1b' && i + 1 < characters.size() && characters.at(i + 1) == u'[') {
            qsizetype end = i + 2;
            int count = 0;
            while (end < characters.size() && characters.at(end) >= u'0' && characters.at(end) <= u'9')
                count = count * 10 + int(characters.at(end++) - u'0');
            if (characters.at(end) == u'A')
                row = qMax(0, row - qMax(1, count));
            else if (characters.at(end) == u'K' && count == 2)
                rows[row].clear();
            i = end;
        } else {
            const int columns = columnsOf(c);
            if (columns == 0) {
                // A combining mark joins the character before it.
                if (column > 0)
                    rows[row][column - 1] += QString::fromUcs4(&c, 1);
                continue;
            }
            if (column + columns > width)
                nextRow();
            QStringList &cells = rows[row];
            while (cells.size() < column + columns)
                cells << QStringLiteral(" ");
            cells[column] = QString::fromUcs4(&c, 1);
            if (columns == 2)
                cells[column + 1] = QString();
            column += columns;
        }
    }
    QStringList lines;
    for (const QStringList &cells : std::as_const(rows))
        lines << cells.join(QString());
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

int columnsOf(const QString &line)
{
    int columns = 0;
    for (const uint c : line.toUcs4())
        columns += columnsOf(c);
    return columns;
}

} // namespace

class TestTerminalProgress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileAndBatchLines()
    {
        QString text;
        QTextStream out(&text);
        TerminalProgress live(out, 80);
        live.setFile(2, QStringLiteral("b.avi"), 7, -1, 3, -1);
        live.setFile(1, QStringLiteral("a.avi"), 42, 1.5, 65, 40);
        live.setBatch(30, QStringLiteral("1:10 elapsed, 2:00 left of the batch"));
        QCOMPARE(live.lines(), (QStringList{QStringLiteral(" 42%  1.50x 1:05 elapsed, 0:40 left  a.avi"),
                                            QStringLiteral("  7%   ?   0:03 elapsed, ? left  b.avi"),
                                            QStringLiteral("batch  30% 1:10 elapsed, 2:00 left of the batch")}));
    }

    void linesNeverWrap()
    {
        QString text;
        QTextStream out(&text);
        TerminalProgress live(out, 30);
        live.setFile(1, QString(100, u'x'), 1, 1, 1, 1);
        for (const QString &line : live.lines())
            QVERIFY(line.size() < 30);
    }

    // Redrawn in place: the block stays under the rows printed so far, shrinks without leaving
    // stale lines and is gone after clear().
    void redrawsInPlace()
    {
        QString text;
        QTextStream out(&text);
        TerminalProgress live(out, 80);
        out << "start\n";
        live.setBatch(0, QStringLiteral("t0"));
        live.setFile(1, QStringLiteral("a.avi"), 10, 1, 1, 9);
        live.setFile(2, QStringLiteral("b.avi"), 20, 1, 2, 8);
        live.draw();
        live.setFile(1, QStringLiteral("a.avi"), 50, 1, 5, 5);
        live.setBatch(40, QStringLiteral("t1"));
        live.draw();
        QCOMPARE(screen(text).size(), 4);
        QVERIFY(screen(text).at(1).startsWith(QStringLiteral(" 50%")));
        QCOMPARE(screen(text).at(3), QStringLiteral("batch  40% t1"));

        // A row ends: the block makes way for its line and comes back below it.
        live.clear();
        out << "1/2 a.avi -> a.mp4: Done\n";
        live.removeFile(1);
        live.draw();
        QCOMPARE(screen(text), (QStringList{QStringLiteral("start"), QStringLiteral("1/2 a.avi -> a.mp4: Done"),
                                            live.lines().at(0), QStringLiteral("batch  40% t1")}));

        // Fewer lines than shown: no stale line stays below.
        live.removeFile(2);
        live.draw();
        QCOMPARE(screen(text), (QStringList{QStringLiteral("start"), QStringLiteral("1/2 a.avi -> a.mp4: Done"),
                                            QStringLiteral("batch  40% t1")}));
        live.clear();
        out << "Summary\n";
        QCOMPARE(screen(text), (QStringList{QStringLiteral("start"), QStringLiteral("1/2 a.avi -> a.mp4: Done"),
                                            QStringLiteral("Summary")}));
    }
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::newRow("Japanese, 80 columns") << QString(54, QChar(0x6620)) + QStringLiteral(".avi") << 80;
        QTest::newRow("Japanese, 40 columns") << QStringLiteral("日本語の動画ファイル名前です。") << 40;
        QTest::newRow("emoji") << QStringLiteral("\U0001F3AC\U0001F600").repeated(30) + QStringLiteral(".avi") << 80;
        QTest::newRow("wide character at the edge") << QStringLiteral("ab") + QString(40, QChar(0x30A2)) << 61;
        QTest::newRow("combining marks") << QStringLiteral("e\u0301").repeated(70) << 80;
        QTest::newRow("newline") << QStringLiteral("first\nsecond\r\nthird.avi") << 80;
        QTest::newRow("escape sequences") << QStringLiteral("\x1b[2J\x1b]0;title\x07\x1b[1A.avi") << 80;
    }

    // Lines are cut by the columns a terminal gives each character, and a name is one line, so
    // the block stays the rows it takes: redrawn, shrunk and cleared, it leaves nothing behind.
    void names()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        QString text;
        QTextStream out(&text);
        TerminalProgress live(out, width);
        out << "start\n";
        for (int round = 0; round < 3; ++round) {
            for (int fileNo = 1; fileNo <= 3; ++fileNo)
                live.setFile(fileNo, QString::number(fileNo) + name, 10 * round, 1, round, 9);
            live.setBatch(10 * round, QStringLiteral("t"));
            live.draw();
            const QStringList lines = live.lines();
            QCOMPARE(lines.size(), 4);
            for (const QString &line : lines) {
                QVERIFY2(columnsOf(line) < width, qPrintable(line));
                QVERIFY(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\x1b')));
            }
            QCOMPARE(screen(text, width), QStringList{QStringLiteral("start")} + lines);
        }
        live.removeFile(2);
        live.removeFile(3);
        live.draw();
        QCOMPARE(screen(text, width).size(), 3);
        live.clear();
        out << "end\n";
        QCOMPARE(screen(text, width), (QStringList{QStringLiteral("start"), QStringLiteral("end")}));
    }
};

QTEST_GUILESS_MAIN(TestTerminalProgress)
#include "tst_terminalprogress.moc"
