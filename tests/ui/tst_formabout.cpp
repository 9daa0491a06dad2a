/*
 * Drives the about window through its child widgets, found by object name, and compares what they
 * show with the encoder's answers, the translations and the link table. Each test builds a fresh
 * home folder, parameters and window in that order, so the window is destroyed first. The window's
 * state follows events: showing it asks the encoder, a language change rewrites its texts, and
 * clicks, hovering and keys act on its labels and action.
 */
#include "formabout.h"

#include "app/appparams.h"
#include "app/translators.h"
#include "app/weblinks.h"
#include "findchild.h"
#include "widgets/linklabel.h"
#include "testhome.h"
#include "urlcatcher.h"

#include <QAction>
#include <QLabel>
#include <QtTest>

class TestFormAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The constructor must not start the encoder; showing the window does. The labels are checked
    // right after show() with no turn of the event loop, so the query has to finish inside show().
    // The test needs a real FFmpeg 5 at the given path.
    void encoderIsAskedOnlyWhenShown()
    {
        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        params.FFmpegExe = QStringLiteral("/usr/bin/ffmpeg");
        TFormAbout about(params);
        QVERIFY(!about.encoderQueried());
        // An empty label before showing proves that no text, not even a "not found", is set too
        // early.
        QVERIFY(child<QLabel>(about, "Label5")->text().isEmpty());

        about.show();
        QVERIFY(about.encoderQueried());
        // The same program is asked a second time for the expected texts. The two prefix checks
        // come before the comparison, because two failed queries would give equal empty strings
        // and pass.
        const TFormAbout::EncoderVersion expected = TFormAbout::QueryEncoderVersion(params.FFmpegExe);
        QVERIFY(expected.version.startsWith(QStringLiteral("FFmpeg 5.")));
        QVERIFY(expected.build.startsWith(QStringLiteral("built with ")));
        QCOMPARE(child<QLabel>(about, "Label5")->text(), expected.version);
        QCOMPARE(child<QLabel>(about, "Label6")->text(), expected.build);
    }

    void missingEncoder()
    {
        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        // The path lies in the test's own home, where nothing creates the file, so starting it is
        // sure to fail.
        params.FFmpegExe = home.filePath(QStringLiteral("no-such-ffmpeg"));
        TFormAbout about(params);
        about.show();
        QCOMPARE(child<QLabel>(about, "Label5")->text(), QStringLiteral("FFmpeg"));
        QCOMPARE(child<QLabel>(about, "Label6")->text(), QStringLiteral("not found"));

        // The fallback text is translated too, so an open window has to rewrite it when the
        // language changes, although the encoder has not been asked about anything new.
        Translators translators;
        params.language = Language::Polish;
        translators.apply(Language::Polish);
        QCoreApplication::processEvents();
        QCOMPARE(child<QLabel>(about, "Label6")->text(), QStringLiteral("nie znaleziono"));
    }

    void notAnEncoder()
    {
        // A program that runs but prints nothing useful counts as no encoder.
        QCOMPARE(TFormAbout::QueryEncoderVersion(QStringLiteral("/bin/false")).version, QString());
        // Here the program cannot even be started, while /bin/false starts and ends without
        // output; both cases give an empty version.
        QCOMPARE(TFormAbout::QueryEncoderVersion(QStringLiteral("/nonexistent/ffmpeg")).version, QString());
    }

    // The window is never shown here, so its texts have to be right from construction and follow
    // the language while hidden.
    void languageSwitch()
    {
        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        TFormAbout about(params);
        QCOMPARE(about.windowTitle(), QStringLiteral("About"));
        // The version macro has to be a string literal: it is joined to the text before it at
        // compile time.
        QCOMPARE(child<QLabel>(about, "lblVersion")->text(), QStringLiteral("Version " QUORVEX_PROJECT_VERSION));
        QCOMPARE(child<QLabel>(about, "lblWWW")->text(), WebLinks::homePage(Language::English));

        Translators translators;
        params.language = Language::Polish;
        translators.apply(Language::Polish);
        // Qt posts the language change to the windows instead of delivering it at once, so the
        // event queue has to run before the texts are read.
        QCoreApplication::processEvents();
        QCOMPARE(about.windowTitle(), QStringLiteral("O programie"));
        QCOMPARE(child<QLabel>(about, "lblDonation")->text(), QStringLiteral("WSPARCIE"));
        QCOMPARE(child<QLabel>(about, "lblVersion")->text(), QStringLiteral("Wersja " QUORVEX_PROJECT_VERSION));
        QCOMPARE(child<QLabel>(about, "lblWWW")->text(), WebLinks::homePage(Language::Polish));
        QCOMPARE(child<QLabel>(about, "lblDonation")->toolTip(), WebLinks::donationPage(Language::Polish));

        // Switching back catches texts that change only once or stay in the language used before.
        params.language = Language::English;
        translators.apply(Language::English);
        QCoreApplication::processEvents();
        QCOMPARE(child<QLabel>(about, "lblDonation")->text(), QStringLiteral("DONATION"));
        QCOMPARE(child<QLabel>(about, "lblWWW")->text(), WebLinks::homePage(Language::English));
    }

    void links()
    {
        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        TFormAbout about(params);
        about.show();
        // The catcher has to exist before the first click, or the click would go unrecorded.
        UrlCatcher catcher;
        QTest::mouseClick(child<QLabel>(about, "lblWWW"), Qt::LeftButton);
        QTest::mouseClick(child<QLabel>(about, "lblDonation"), Qt::LeftButton);
        QTest::mouseClick(child<QLabel>(about, "lblWwwFFmpeg"), Qt::LeftButton);
        QTest::mouseClick(child<QLabel>(about, "lblVantor"), Qt::LeftButton);
        // The whole list is compared, so a label that opens nothing, opens its page twice or opens
        // another label's page fails the test.
        QCOMPARE(catcher.opened, (QList<QUrl>{QUrl(WebLinks::homePage(Language::English)),
                                              QUrl(WebLinks::donationPage(Language::English)),
                                              QUrl(WebLinks::ffmpegProject()),
                                              QUrl(WebLinks::developmentToolPage(Language::English))}));
    }

    void hoverUnderlinesAndKeepsBold()
    {
        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        TFormAbout about(params);
        // The events are sent straight to the label, so the test depends neither on the real
        // pointer nor on a visible window.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(child<QLabel>(about, "lblDonation"), &enter);
        QVERIFY(child<QLabel>(about, "lblDonation")->font().underline());
        // The underline has to be added to the label's own font: replacing the font would lose the
        // bold, both on entering and on leaving.
        QVERIFY(child<QLabel>(about, "lblDonation")->font().bold());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(child<QLabel>(about, "lblDonation"), &leave);
        QVERIFY(!child<QLabel>(about, "lblDonation")->font().underline());
        QVERIFY(child<QLabel>(about, "lblDonation")->font().bold());
    }

    void keysClose()
    {
        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        TFormAbout about(params);
        about.setCloseShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F1));
        about.toggle();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // The action is triggered directly; that the configured keys belong to it is checked
        // separately below.
        child<QAction>(about, "actClose")->trigger();
        QVERIFY(!about.isVisible());
        QCOMPARE(child<QAction>(about, "actClose")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F1));
        // A window closed by its action must open again with a single toggle, so toggle() has to
        // go by the real visibility.
        about.toggle();
        QVERIFY(about.isVisible());
        about.activateWindow();
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(!about.isVisible());
    }
};

// A class with Q_OBJECT defined in a .cpp file needs its moc output included after the class
// definition, as done below.
QTEST_MAIN(TestFormAbout)
#include "moc_urlcatcher.cpp"
#include "tst_formabout.moc"
