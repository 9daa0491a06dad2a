/*
 * Checks that the program's windows fit small screens, large fonts and display scaling, in English
 * and Polish. For each case windowsFitScreens() writes a screen description for Qt's offscreen
 * platform, sets environment variables and runs this same executable again for
 * windowsFitThisScreen() alone. That child builds the windows one after another and passes each to
 * checkFits(), which measures the controls and ends with checkNoOverlaps(). The parent then judges
 * the child by its exit code and printed result. Two further tests run directly in the parent: one
 * on shortening long paths, one on window bounds stored for a larger screen.
 */
#include "widgets/dialogs.h"
#include "widgets/elidedlabel.h"
#include "fakedialogs.h"
#include "findchild.h"
#include "formabout.h"
#include "formcmdline.h"
#include "batch/formerrors.h"
#include "formfileinfo.h"
#include "formmain.h"
#include "formoptions.h"
#include "formpreview.h"
#include "batch/formprogress.h"
#include "testhome.h"

#include "app/translators.h"
#include "ffmpeg/mediaprobe.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

namespace {

// The child process that checks one screen learns its case from these.
const char CaseVariable[] = "QUORVEX_SCREEN_CASE";
// A font size in points; 0 leaves the application's font as it is.
const char PointSizeVariable[] = "QUORVEX_SCREEN_POINTS";
// "1" makes the child also call checkSettingsSideBySide(), "0" leaves that check out.
const char SideBySideVariable[] = "QUORVEX_SCREEN_SIDE_BY_SIDE";

// Creates missing folders first, since opening a file does not. A failed QVERIFY here marks the
// test as failed but returns from this helper alone, so the caller runs on; the same goes for the
// check functions below.
void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A folder and a file name long enough to be wider than any screen at any font size.
QString longPath()
{
    // Comes to 340 characters: 11 + 3 * 44 + 1 + 7 * 27 + 7. longPathsElidedInTheMiddle() relies
    // on the first 11 and the last 7, so change them together.
    return QStringLiteral("/home/user/") + QStringLiteral("Videos from the family holidays by the lake ").repeated(3)
        + QLatin1Char('/') + QStringLiteral("A very long recording name ").repeated(7) + QStringLiteral("end.avi");
}

// The rectangle is passed separately because callers measure in different coordinates: within the
// parent for overlaps, within the window for fitting. A result reads like "lblStatus (QLabel) at
// 10,20 300x18".
QString describe(const QWidget *w, const QRect &r)
{
    return QStringLiteral("%1 (%2) at %3,%4 %5x%6")
        .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

// Tells the widgets a user reads or operates from mere containers, which checkFits() does not
// measure. The line edit inside a spin box or combo box is left out because its owner sets its
// size and is measured itself. Lists and text boxes count through QAbstractScrollArea.
bool isControl(const QWidget *w)
{
    if ((qobject_cast<const QLineEdit *>(w)
         && (qobject_cast<const QAbstractSpinBox *>(w->parentWidget()) || qobject_cast<const QComboBox *>(w->parentWidget()))))
        return false;
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QLineEdit *>(w)
        || qobject_cast<const QGroupBox *>(w) || qobject_cast<const QAbstractScrollArea *>(w);
}

// No two shown widgets with the same parent lie over each other: one of them would hide the
// other. A widget's own children lie inside it and do not count.
void checkNoOverlaps(QWidget &window)
{
    // findChildren() goes down through all levels but leaves out the window itself, which is
    // therefore added by hand.
    const QList<QWidget *> parents = QList<QWidget *>{&window} + window.findChildren<QWidget *>();
    for (const QWidget *parent : parents) {
        // A dialog owned by this window is among its children too, but it is a window of its own
        // and is not part of this layout.
        if (parent->window() != &window || !parent->isVisible())
            continue;
        QList<const QWidget *> shown;
        for (const QObject *object : parent->children()) {
            const auto *w = qobject_cast<const QWidget *>(object);
            // A dialog's size grip lies over its corner by design.
            if (w && !w->isWindow() && w->isVisible() && !qobject_cast<const QSizeGrip *>(w))
                shown << w;
        }
        for (qsizetype i = 0; i < shown.size(); ++i) {
            for (qsizetype j = i + 1; j < shown.size(); ++j) {
                // Siblings share their parent's coordinates, so their geometries compare directly.
                // Touching edges are no overlap: a widget at x 0 with width 10 covers 0 to 9, and
                // its neighbour may start at 10.
                QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()),
                         qPrintable(QStringLiteral("%1: %2 lies over %3")
                                        .arg(window.objectName(), describe(shown[i], shown[i]->geometry()),
                                             describe(shown[j], shown[j]->geometry()))));
            }
        }
    }
}

// The window and its frame lie inside the screen's available area, and every control shown in
// it lies inside the window at no less than its smallest useful size. Controls in a scrolling
// area may lie above or below its view, never beside it.
void checkFits(QWidget &window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Showing a window can post further layout requests. They have to be handled before anything
    // is measured, or the sizes would be provisional.
    QCoreApplication::processEvents();
    const QRect available = window.screen()->availableGeometry();
    const QString name = window.objectName();
    // frameGeometry() includes the title bar and borders, so a window whose contents just fit can
    // still fail here.
    QVERIFY2(available.contains(window.frameGeometry()),
             qPrintable(QStringLiteral("%1: %2 not in %3x%4")
                            .arg(name, describe(&window, window.frameGeometry()))
                            .arg(available.width())
                            .arg(available.height())));
    const QList<QWidget *> widgets = window.findChildren<QWidget *>();
    for (const QWidget *w : widgets) {
        if (w->window() != &window || !w->isVisible() || !isControl(w))
            continue;
        // Position within the window, however deeply the control is nested, so that it can be
        // compared with the window's or the scroll view's rectangle.
        const QRect place(w->mapTo(&window, QPoint(0, 0)), w->size());
        const QString where = name + QStringLiteral(": ") + describe(w, place);
        // A widget with the Ignored policy gives up its claim to the hinted width, so it may be
        // narrower. The others must have at least their minimum hint.
        QVERIFY2(w->width() >= w->minimumSizeHint().width() || w->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored,
                 qPrintable(where + QStringLiteral(" narrower than %1").arg(w->minimumSizeHint().width())));
        // The smaller of the two heights is enough: a list with a hint of 70 and a text height of
        // 17 passes from 17 pixels up, a control with a hint of 12 from 12.
        QVERIFY2(w->height() >= std::min(w->minimumSizeHint().height(), w->fontMetrics().height()),
                 qPrintable(where + QStringLiteral(" lower than its text")));
        // Climbs to the nearest scroll area, stopping at the window. If there is none, the cast
        // below gives null and the control is measured against the window itself.
        const QWidget *scroller = w->parentWidget();
        while (scroller && scroller != &window && !qobject_cast<const QScrollArea *>(scroller))
            scroller = scroller->parentWidget();
        if (const auto *area = qobject_cast<const QScrollArea *>(scroller)) {
            QVERIFY2(!area->horizontalScrollBar()->isVisible(), qPrintable(where + QStringLiteral(" scrolls sideways")));
            const QRect view(area->viewport()->mapTo(&window, QPoint(0, 0)), area->viewport()->size());
            // Left and right edges alone are compared, since the user can scroll up and down to
            // reach the rest.
            QVERIFY2(place.left() >= view.left() && place.right() <= view.right(),
                     qPrintable(where + QStringLiteral(" beside the view of ") + area->objectName()));
        } else {
            QVERIFY2(window.rect().contains(place), qPrintable(where + QStringLiteral(" outside the window")));
        }
    }
    checkNoOverlaps(window);
}

// The three columns of settings start at the top of the panel's view, side by side and abreast
// of each other, the last one reaching the panel's right side; the list shows five rows.
void checkSettingsSideBySide(TFormMain &main)
{
    const auto *panel = child<QScrollArea>(main, "scrollBottom");
    const QRect view(panel->viewport()->mapTo(&main, QPoint(0, 0)), panel->viewport()->size());
    // Right edge of the columns seen so far. The names are listed from left to right, so a column
    // that wrapped below another would start left of this edge and fail.
    int right = 0;
    for (const char *name : {"pnLeft", "pnAudio", "pnRight"}) {
        const auto *column = child<QWidget>(main, name);
        const QPoint corner = column->mapTo(&main, QPoint(0, 0));
        const QString where = describe(column, QRect(corner, column->size()));
        QVERIFY2(view.contains(corner), qPrintable(where));
        QVERIFY2(corner.x() >= right, qPrintable(where));
        right = corner.x() + column->width();
    }
    // QRect::right() is the last pixel inside, hence the + 1. With a view from 0 to 999, columns
    // ending at 905 leave a gap of 95 and pass; ending at 900 they leave 100, which is no longer
    // under a tenth.
    QVERIFY2(view.right() + 1 - right < view.width() / 10, qPrintable(QString::number(right)));
    const auto *list = child<QAbstractItemView>(main, "lv");
    // Needs at least one row in the list to measure, which the caller provides. A row height of 20
    // then asks for a view at least 100 high.
    const int rowHeight = list->sizeHintForRow(0);
    QVERIFY(rowHeight > 0);
    QVERIFY2(list->viewport()->height() >= 5 * rowHeight,
             qPrintable(QStringLiteral("%1 for rows of %2").arg(list->viewport()->height()).arg(rowHeight)));
}

} // namespace

class TestScreenFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Screen sizes, font sizes and scaling count only when set before the application starts, so
    // each case runs this program again with them set, and the child checks every window.
    void windowsFitScreens_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("points");
        QTest::addColumn<QByteArray>("fontDpi");
        QTest::addColumn<QByteArray>("scale");
        QTest::addColumn<bool>("sideBySide");
        struct Screen
        {
            const char *name;
            QSize size;
            int points;
            QByteArray fontDpi;
            QByteArray scale;
            // The three columns of settings stand side by side, and the list shows five rows.
            bool sideBySide;
        };
        // 0 points, an empty font dpi or an empty scale leaves that setting alone. Scaling shrinks
        // the room the layout has: 1920x1080 at scale 2 gives 960x540 units, 2560x1440 gives
        // 1280x720. A font dpi of 120 against the usual 96 makes text 1.25 times as large.
        const Screen screens[] = {
            {"1366x768 10 pt", {1366, 768}, 10, {}, {}, true},
            {"1366x768 11 pt", {1366, 768}, 11, {}, {}, false},
            {"1366x768 12 pt", {1366, 768}, 12, {}, {}, false},
            {"1366x768 font dpi 120", {1366, 768}, 0, "120", {}, true},
            {"1920x1080 font dpi 144", {1920, 1080}, 0, "144", {}, true},
            {"1920x1080 scale 2", {1920, 1080}, 0, {}, "2", false},
            {"2560x1440 scale 2", {2560, 1440}, 0, {}, "2", true},
        };
        for (const Screen &s : screens) {
            for (const char *language : {"EN", "PL"}) {
                // The language has to stay the last two characters of the row's name, because
                // windowsFitScreens() cuts it out from there.
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(s.name), QLatin1String(language))))
                    << s.size << s.points << s.fontDpi << s.scale << s.sideBySide;
            }
        }
    }
    void windowsFitScreens()
    {
        QFETCH(QSize, screen);
        QFETCH(int, points);
        QFETCH(QByteArray, fontDpi);
        QFETCH(QByteArray, scale);
        QFETCH(bool, sideBySide);
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("screen.json"));
        // The described screen is neutral, with 96 dpi and a pixel ratio of 1, so that fonts and
        // scaling change through the environment variables alone.
        writeText(config, QStringLiteral(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": %1, "height": %2,
                                              "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                              .arg(screen.width())
                              .arg(screen.height())
                              .toUtf8());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        // Values from the surrounding desktop would otherwise leak into cases that mean to run
        // without them.
        env.remove(QStringLiteral("QT_FONT_DPI"));
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        if (!fontDpi.isEmpty())
            env.insert(QStringLiteral("QT_FONT_DPI"), QString::fromLatin1(fontDpi));
        if (!scale.isEmpty())
            env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
        env.insert(QLatin1String(PointSizeVariable), QString::number(points));
        env.insert(QLatin1String(SideBySideVariable), sideBySide ? QStringLiteral("1") : QStringLiteral("0"));
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        // For the row "1366x768 10 pt EN" this passes on "EN".
        env.insert(QLatin1String(CaseVariable), row.right(2));

        QProcess child;
        child.setProcessEnvironment(env);
        // Both output channels go into one text, so a failure message here carries the child's
        // whole report.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("windowsFitThisScreen")});
        QVERIFY(child.waitForFinished(300000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        // A skipped test also exits with 0, so the exit code is not enough: the PASS line proves
        // that the checks really ran.
        QVERIFY2(output.contains("PASS   : TestScreenFit::windowsFitThisScreen()"), output.constData());
    }

    // The child's part: every window and a message box, in the case's language and font.
    void windowsFitThisScreen()
    {
        // Set by the parent for its child. In an ordinary run of the whole program it is empty and
        // the function is skipped.
        const QByteArray language = qgetenv(CaseVariable);
        if (language.isEmpty())
            QSKIP("runs in the child that windowsFitScreens starts");
        if (const int points = qEnvironmentVariableIntValue(PointSizeVariable); points > 0) {
            // Done before any window is built, so that all of them are laid out with this font
            // from the start.
            QFont font = QApplication::font();
            font.setPointSize(points);
            QApplication::setFont(font);
        }
        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        // The language goes in through the settings file, which must be written before the main
        // window is built.
        writeText(params.IniFile, "[MAIN]\r\nLanguage=" + language + "\r\n");
        Translators translators;
        FakeDialogs::State answers;
        TFormMain main(params, translators, {}, std::make_unique<FakeDialogs>(answers));
        // checkFits() puts the object name into its messages, so each window gets one to tell the
        // failures apart.
        main.setObjectName(QStringLiteral("main"));
        const QString file = home.filePath(QStringLiteral("clip.avi"));
        writeText(file, "x");
        // The one row in the list also gives checkSettingsSideBySide() a row height to measure.
        main.AddToList(file);
        // With everything the middle panel can show.
        TOutputOptions output = main.outputOptions();
        output.AfterConversion = AfterConversionAction::CopyToPsp;
        main.setOutputOptions(output);

        TFormProgress progress;
        progress.setObjectName(QStringLiteral("progress"));
        // Paths this long must be shortened inside the window and not stretch it past the screen.
        progress.setInputFile(longPath());
        progress.setOutputFile(longPath());
        progress.setStatusText(QStringLiteral("Done"));
        checkFits(progress);

        TFormFileInfo info;
        info.setObjectName(QStringLiteral("fileInfo"));
        TMediaInfo media;
        media.FileName = longPath();
        media.DurationText = QStringLiteral("00:00:02.00");
        info.UpdateList(media);
        checkFits(info);

        TFormErrors errors;
        errors.setObjectName(QStringLiteral("errors"));
        checkFits(errors);
        TFormCmdLine cmdLine;
        cmdLine.setObjectName(QStringLiteral("cmdLine"));
        checkFits(cmdLine);
        TFormOptions options(params, translators);
        options.setObjectName(QStringLiteral("options"));
        checkFits(options);
        TFormAbout about(params);
        about.setObjectName(QStringLiteral("about"));
        checkFits(about);
        FakeDialogs previewDialogs(answers);
        TFormPreview preview(previewDialogs);
        preview.setObjectName(QStringLiteral("preview"));
        checkFits(preview);

        bool boxChecked = false;
        // warning() below does not return until its box is closed, so the check is queued
        // beforehand and runs inside the box's own event loop. done(0) then closes the box and
        // lets the test go on.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            box->setObjectName(QStringLiteral("messageBox"));
            checkFits(*box);
            boxChecked = true;
            box->done(0);
        });
        QtDialogs().warning(&main, QStringLiteral("Could not open %1.").arg(longPath()));
        // Catches the case in which the queued check never reached its end, which would otherwise
        // go unnoticed.
        QVERIFY(boxChecked);

        checkFits(main);
        const auto *panel = child<QScrollArea>(main, "scrollBottom");
        QVERIFY(panel->isVisible());
        // The panel may scroll up and down, but its contents must not be wider than its view.
        QVERIFY(panel->widget()->width() <= panel->viewport()->width());
        // Only the whole panel scrolls; the advanced column inside it shows all of its groups.
        QVERIFY(!child<QScrollArea>(main, "scrollRight")->verticalScrollBar()->isVisible());
        if (qEnvironmentVariableIntValue(SideBySideVariable) == 1)
            checkSettingsSideBySide(main);

        // The other language, chosen while the window is shown, with its longer or shorter texts.
        params.language = language == "PL" ? Language::English : Language::Polish;
        translators.apply(params.language);
        // Lets the shown window handle the change of language and the layout requests that follow
        // before it is measured again.
        QCoreApplication::processEvents();
        checkFits(main);
        QVERIFY(!child<QScrollArea>(main, "scrollRight")->verticalScrollBar()->isVisible());
    }

    // A path too long for its label shows its start and its end, and whole in the tooltip.
    void longPathsElidedInTheMiddle()
    {
        TFormProgress progress;
        progress.setInputFile(longPath());
        progress.show();
        QVERIFY(QTest::qWaitForWindowExposed(&progress));
        auto *label = child<ElidedLabel>(progress, "lblInputFile");
        // The label keeps the full path as its text and shortens only what it shows, so code that
        // reads text() still gets the real path.
        QCOMPARE(label->text(), longPath());
        const QString shown = label->shownText();
        // U+2026 is the single ellipsis character, not three dots.
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("/home/user/")));
        QVERIFY(shown.endsWith(QStringLiteral("end.avi")));
        // Measured in the label's own font, the shortened text must fit between its margins, or it
        // would be cut off after all.
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());

        // Sent straight to the label, which spares the test the wait for a resting mouse pointer.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(label, &help);
        QCOMPARE(QToolTip::text(), longPath());
        QToolTip::hideText();

        // A short name shows whole, without a tooltip of its own.
        progress.setInputFile(QStringLiteral("/tmp/a.avi"));
        QCOMPARE(label->shownText(), QStringLiteral("/tmp/a.avi"));
    }

    // Bounds stored for a larger screen (or a larger font) are fitted to this one when shown.
    void storedBoundsFittedToScreen()
    {
        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Position and size are both too large on purpose. On a free area of 800x600 at 0,0 they
        // ask for 1600x1200 at 400,300, so the window must shrink, and moving it would not be
        // enough.
        writeText(params.IniFile, QStringLiteral("[MAIN]\r\nLeft=%1\r\nTop=%2\r\nWidth=%3\r\nHeight=%4\r\n")
                                      .arg(available.width() / 2)
                                      .arg(available.height() / 2)
                                      .arg(available.width() * 2)
                                      .arg(available.height() * 2)
                                      .toLatin1());
        Translators translators;
        FakeDialogs::State answers;
        TFormMain main(params, translators, {}, std::make_unique<FakeDialogs>(answers));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Compared with its frame, so the title bar has to be on the screen as well.
        QVERIFY2(available.contains(main.frameGeometry()), qPrintable(describe(&main, main.frameGeometry())));
    }
};

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
