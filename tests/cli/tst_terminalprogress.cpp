#include "terminalprogress.h"

#include <QTextStream>
#include <QtTest>

namespace {

// What a terminal shows after `text`: enough of a VT100 for the progress block (carriage return,
// line feed, cursor up, erase line).
QStringList screen(const QString &text)
{
    QStringList lines{QString()};
    int row = 0;
    int column = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            column = 0;
        } else if (c == u'\n') {
            ++row;
            column = 0;
            if (row == lines.size())
                lines << QString();
        } else if (c == u'\x1b' && text.mid(i + 1, 1) == QLatin1String("[")) {
            qsizetype end = i + 2;
            while (end < text.size() && text.at(end).isDigit())
                ++end;
            const int count = text.mid(i + 2, end - i - 2).toInt();
            if (text.at(end) == u'A')
                row = qMax(0, row - qMax(1, count));
            else if (text.at(end) == u'K' && count == 2)
                lines[row].clear();
            i = end;
        } else {
            QString &line = lines[row];
            if (line.size() <= column)
                line = line.leftJustified(column);
            line.replace(column, 1, c);
            ++column;
        }
    }
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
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
};

QTEST_GUILESS_MAIN(TestTerminalProgress)
#include "tst_terminalprogress.moc"
