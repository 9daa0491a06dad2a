/*
 * Checks the window that previews the encoder's parameters: showPreview() both fills it and brings
 * it up, text() reads the content back. It also covers the read-only fixed-width text field, the
 * translated title and closing with Esc.
 */
#include "formcmdline.h"

#include "app/translators.h"
#include "findchild.h"
#include "testhome.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QtTest>

class TestFormCmdLine : public QObject
{
    Q_OBJECT

private:
    TestHome m_home;

private Q_SLOTS:
    void showsThePreview()
    {
        // Declared before the window so that it is destroyed after it: a parent deletes the
        // children it still has, and this window lives on the stack.
        QWidget owner;
        TFormCmdLine window(&owner);
        // The double space after "-r 25" has to come back unchanged, as the text is shown exactly
        // as given.
        const QString text = QStringLiteral("-y -i <input_file> -vcodec mpeg4 -f psp -b 500k -r 25  -ab 96k <output_file>");
        window.showPreview(text);
        QVERIFY(window.isVisible());
        QVERIFY(!window.isModal());
        QCOMPARE(window.text(), text);
        const auto *memo = child<QPlainTextEdit>(window, "me");
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->font().pixelSize(), 12);
        // The desktop's fixed-width font, whatever fontconfig resolves it to (Noto Sans Mono, for one,
        // is a dual-width font that QFontInfo does not count as fixed pitch).
        const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        QCOMPARE(memo->font().family(), fixed.family());
        QCOMPARE(memo->font().styleHint(), fixed.styleHint());
        QVERIFY(window.windowFlags().testFlag(Qt::Tool));
        QCOMPARE(window.size(), QSize(794, 73));

        // A second preview replaces the first instead of being appended, and needs no closing in
        // between.
        window.showPreview(QStringLiteral("second"));
        QCOMPARE(window.text(), QStringLiteral("second"));
    }

    void titleFollowsTheLanguage()
    {
        TFormCmdLine window;
        window.showPreview(QStringLiteral("x"));
        QCOMPARE(window.windowTitle(), QStringLiteral("FFmpeg command-line parameters"));
        Translators translators;
        // The title has to change while the window is open, without another call to showPreview().
        translators.apply(Language::Polish);
        QCoreApplication::processEvents();
        QCOMPARE(window.windowTitle(), QStringLiteral("Parametry, które zostaną przekazane do kodera FFmpeg"));
        translators.apply(Language::English);
        QCoreApplication::processEvents();
        QCOMPARE(window.windowTitle(), QStringLiteral("FFmpeg command-line parameters"));
    }

    void escCloses()
    {
        TFormCmdLine window;
        window.showPreview(QStringLiteral("x"));
        // The key is sent only once the window is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(TestFormCmdLine)
#include "tst_formcmdline.moc"
