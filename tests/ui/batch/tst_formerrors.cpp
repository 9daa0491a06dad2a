/*
 * Drives the error window against a real error log: entries are added to the log, `syncLog`
 * carries them into the memo, and the tests compare the two line by line. The log and the window
 * are separate objects, so clearing or resetting one does not tell the other, and several tests
 * check that the next sync still gets it right. Saving is tested through replaceable prompt and
 * report callbacks, so no dialog opens, and the written bytes are read back from the temporary
 * home.
 */
#include "batch/formerrors.h"

#include "app/translators.h"
#include "batch/errorlog.h"
#include "findchild.h"
#include "testhome.h"

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// A constant clock and the C locale make the date line of an entry the same on any machine and at
// any time.
ErrorLog fixedClockLog()
{
    return ErrorLog(QLocale::c(), [] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); });
}

// A missing file and an empty one give the same result, so a test that cares about the difference
// checks `QFile::exists` as well.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestFormErrors : public QObject
{
    Q_OBJECT

private:
    // Shared by the test functions of this class, so files stay from one to the next.
    // `saveCommand` needs its proposed name to be unused, which holds because the other saving
    // test writes "errors.log".
    TestHome m_home;

private Q_SLOTS:
    void followsTheLog()
    {
        ErrorLog log = fixedClockLog();
        TFormErrors window;
        window.syncLog(log);
        QVERIFY(window.lines().isEmpty());

        log.addFailure(ErrorLog::failureText(1, QStringLiteral("first\r\n")));
        window.syncLog(log);
        QCOMPARE(window.lines(), log.lines());
        log.addFailure(ErrorLog::failureText(2, QStringLiteral("second\r\n")));
        window.syncLog(log);
        // The second sync has nothing new to bring and must not append the entry again.
        window.syncLog(log);
        QCOMPARE(window.lines(), log.lines());
        QCOMPARE(window.lines().first(), QStringLiteral("Error # 1"));
        QVERIFY(window.lines().contains(QStringLiteral("Error # 2")));

        // A new batch resets the log; the window starts afresh even when it did not see the reset.
        log.ResetErrorLog();
        // The log now holds one entry while the window still shows two, so this sync has to
        // replace the text, not add to it.
        log.addFailure(ErrorLog::failureText(1, QStringLiteral("again\r\n")));
        window.syncLog(log);
        QCOMPARE(window.lines(), log.lines());
    }

    void resetEmptiesWhatTheUserTyped()
    {
        ErrorLog log = fixedClockLog();
        TFormErrors window;
        child<QPlainTextEdit>(window, "me")->setPlainText(QStringLiteral("typed by the user"));
        // The memo is editable, so it can hold text that came from no log entry; a reset has to
        // remove that too.
        QVERIFY(!child<QPlainTextEdit>(window, "me")->isReadOnly());
        window.ResetErrorLog();
        window.syncLog(log);
        QVERIFY(window.lines().isEmpty());
    }

    void clearKeepsTheNumbering()
    {
        ErrorLog log = fixedClockLog();
        TFormErrors window;
        log.addFailure(ErrorLog::failureText(1, QString()));
        window.syncLog(log);
        QTest::mouseClick(child<QPushButton>(window, "btnClear"), Qt::LeftButton);
        QVERIFY(window.lines().isEmpty());
        QVERIFY(child<QPlainTextEdit>(window, "me")->toPlainText().isEmpty());

        // The 1 passed here is not the entry's number. The log counts its own entries, so this one
        // reads "Error # 2" although the window was cleared in between.
        log.addFailure(ErrorLog::failureText(1, QString()));
        window.syncLog(log);
        QCOMPARE(window.lines().first(), QStringLiteral("Error # 2"));
        // Both entries were made from the same arguments and have equally many lines, so half of
        // the log means that the cleared entry did not come back.
        QCOMPARE(window.lines().size(), log.lines().size() / 2);
    }

    void savesTheMemoWithCrLfReplacingTheFile()
    {
        ErrorLog log = fixedClockLog();
        log.addFailure(ErrorLog::failureText(1, QStringLiteral("out\r\n")));
        TFormErrors window;
        window.syncLog(log);
        const QString path = m_home.filePath(QStringLiteral("errors.log"));
        {
            // The long old content shows whether saving truncates: any "x" left behind the new
            // text would fail the comparison below.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(5000, 'x'));
        }
        QVERIFY(window.saveTo(path));
        QCOMPARE(fileBytes(path), log.text().toUtf8());
        QVERIFY(fileBytes(path).startsWith("Error # 1\r\n----------\r\nDate & Time: "));

        // What is saved is what the memo holds, edits included.
        child<QPlainTextEdit>(window, "me")->appendPlainText(QStringLiteral("note: ąę"));
        QVERIFY(window.saveTo(path));
        QCOMPARE(fileBytes(path), (log.text() + QStringLiteral("note: ąę\r\n")).toUtf8());

        // An emptied memo must give a file of zero bytes, not one with a lone line break.
        window.ResetErrorLog();
        QVERIFY(window.saveTo(path));
        QCOMPARE(fileBytes(path), QByteArray());
    }

    void saveCommand()
    {
        ErrorLog log = fixedClockLog();
        log.addFailure(ErrorLog::failureText(1, QString()));
        TFormErrors window;
        window.syncLog(log);
        window.setSaveDir(m_home.path());
        QString askedDir;
        QString proposed;
        QString answer;
        QWidget *askedParent = nullptr;
        // The prompt captures `answer` by reference, so the steps below choose the outcome by
        // assigning to it; while it is still unset, the prompt counts as cancelled.
        window.setSavePrompt([&](QWidget *parent, const QString &dir, const QString &name) {
            askedParent = parent;
            askedDir = dir;
            proposed = name;
            return answer;
        });
        QStringList reports;
        window.setErrorReport([&](QWidget *, const QString &text) { reports << text; });

        // Cancelled: nothing written, nothing reported.
        QTest::mouseClick(child<QPushButton>(window, "btnSave"), Qt::LeftButton);
        QCOMPARE(askedParent, &window);
        QCOMPARE(askedDir, m_home.path());
        QCOMPARE(proposed, QStringLiteral("Tarnell_Errors.log"));
        QVERIFY(reports.isEmpty());
        QVERIFY(!QFile::exists(m_home.filePath(proposed)));

        answer = m_home.filePath(QStringLiteral("Tarnell_Errors.log"));
        // The action is triggered directly this time, so both ways into the command, button and
        // action, are covered.
        child<QAction>(window, "actSaveLog")->trigger();
        QCOMPARE(fileBytes(answer), log.text().toUtf8());
        QVERIFY(reports.isEmpty());

        // A file that cannot be created: the reason is shown and the log stays.
        answer = m_home.filePath(QStringLiteral("missing folder/x.log"));
        child<QAction>(window, "actSaveLog")->trigger();
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.first().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(answer)),
                 qPrintable(reports.first()));
        // Something must follow the fixed beginning of the message, namely the reason; its wording
        // is left open.
        QVERIFY(reports.first().size() > QStringLiteral("Cannot create file \"%1\". ").arg(answer).size());
        QCOMPARE(window.lines(), log.lines());
    }

    void caption_data()
    {
        QTest::addColumn<bool>("polish");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("caption");
        QTest::newRow("none") << false << 0 << "Errors";
        QTest::newRow("two") << false << 2 << "Errors (2)";
        QTest::newRow("none pl") << true << 0 << "Błędy";
        QTest::newRow("one pl") << true << 1 << "Błędy (1)";
    }

    void caption()
    {
        QFETCH(bool, polish);
        QFETCH(int, count);
        QFETCH(QString, caption);
        TFormErrors window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Errors"));
        // The count is set before the language changes, so the new caption has to be built with it
        // again: with a count of 1, "Errors (1)" becomes "Błędy (1)".
        window.setErrorCount(count);
        Translators translators;
        if (polish) {
            translators.apply(Language::Polish);
            // Qt posts the language change to top-level windows, so their texts are still the old
            // ones until events are processed.
            QCoreApplication::processEvents();
        }
        QCOMPARE(window.windowTitle(), caption);
        if (polish) {
            QCOMPARE(child<QPushButton>(window, "btnClear")->text(), QStringLiteral("&Wyczyść log"));
            QCOMPARE(child<QPushButton>(window, "btnSave")->text(), QStringLiteral("&Zapisz log..."));
            QCOMPARE(child<QPushButton>(window, "btnClose")->text(), QStringLiteral("Za&mknij"));
        } else {
            QCOMPARE(child<QPushButton>(window, "btnClear")->text(), QStringLiteral("C&lear log"));
            QCOMPARE(child<QPushButton>(window, "btnSave")->text(), QStringLiteral("&Save log..."));
            QCOMPARE(child<QPushButton>(window, "btnClose")->text(), QStringLiteral("&Close"));
        }
    }

    void closing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc") << true;
        QTest::newRow("Close button") << false;
    }

    void closing()
    {
        QFETCH(bool, escape);
        QWidget owner;
        TFormErrors window(&owner);
        QVERIFY(window.windowFlags().testFlag(Qt::Tool));
        QCOMPARE(window.size(), QSize(673, 328));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (escape)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            QTest::mouseClick(child<QPushButton>(window, "btnClose"), Qt::LeftButton);
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(TestFormErrors)
#include "tst_formerrors.moc"
