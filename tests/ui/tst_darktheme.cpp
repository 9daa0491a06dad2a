/*
 * Checks that status texts and links stay readable on a dark palette, by measuring the pixels a
 * window really draws. The dark palette is set for the whole application before the first window
 * is made, and the old one is put back at the end. Each window test fills its window and hands it
 * to checkReadable(), which shows it, has drawn() find the text and background colours, and
 * compares their contrast with the required minimum. Two further tests check the contrast measure
 * and the colour correction by themselves, without a window.
 */
#include "findchild.h"
#include "formabout.h"
#include "formfileinfo.h"
#include "batch/formprogress.h"
#include "widgets/readablecolor.h"
#include "testhome.h"

#include "app/appparams.h"
#include "ffmpeg/mediaprobe.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>

namespace {

// A dark theme as desktops ship them, with a link colour that is too dark for its window colour.
QPalette darkPalette()
{
    // Setting a colour without naming a group sets it for active, inactive and disabled widgets
    // alike, so the result does not depend on which window has the focus.
    QPalette p;
    const QColor window(0x35, 0x35, 0x35);
    const QColor text(0xEE, 0xEE, 0xEE);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    p.setColor(QPalette::HighlightedText, Qt::black);
    // Against the window colour this comes to a contrast of only about 3.1:1.
    p.setColor(QPalette::Link, QColor(0x2A, 0x82, 0xDA));
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    return p;
}

struct Drawn
{
    QColor text;
    QColor background;
};

// The label as the window draws it: its background is the colour most of its pixels have, its
// text the pixel that stands out most from that.
Drawn drawn(QWidget &window, const QLabel &label)
{
    const QImage picture = window.grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    // The picture is in device pixels and the label in logical ones. At a ratio of 2, a label at
    // (10, 20) of size 100 by 16 is read at (20, 40) with size 200 by 32.
    const QRect place(label.mapTo(&window, QPoint(0, 0)) * ratio, label.size() * ratio);
    QHash<QRgb, int> counts;
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x)
            ++counts[picture.pixel(x, y)];
    // A colour that was not counted has the count 0, so the first real colour replaces this
    // starting value.
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    // Smoothed glyph edges lie between text and background, so the strongest contrast finds the
    // true text colour. A label without text keeps the background here, which gives 1:1 and fails
    // the check.
    QRgb text = background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (contrastRatio(QColor(it.key()), QColor(background)) > contrastRatio(QColor(text), QColor(background)))
            text = it.key();
    return {QColor(text), QColor(background)};
}

QString describe(const char *name, const Drawn &d)
{
    // Black on white, for example, reads "#000000 on #ffffff, 21.00:1" after the name.
    return QStringLiteral("%1: %2 on %3, %4:1")
        .arg(QLatin1String(name), d.text.name(), d.background.name())
        .arg(contrastRatio(d.text, d.background), 0, 'f', 2);
}

} // namespace

class TestDarkTheme : public QObject
{
    Q_OBJECT

private:
    QPalette m_saved;

    // A failed check returns from this function only, not from the test that called it, so it has
    // to be the last step of a test.
    static void checkReadable(QWidget &window, const char *name)
    {
        window.show();
        // The label has its final place and size only once the window is shown.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const Drawn d = drawn(window, *child<QLabel>(window, name));
        QVERIFY2(contrastRatio(d.text, d.background) >= ReadableContrast, qPrintable(describe(name, d)));
        // The theme's background, not one of the program's own.
        QCOMPARE(d.background, darkPalette().color(QPalette::Window));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_saved = QApplication::palette();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // Set after the style, because a change of style can bring back default colours.
        QApplication::setPalette(darkPalette());
    }
    void cleanupTestCase()
    {
        QApplication::setPalette(m_saved);
    }

    void contrastMeasure()
    {
        // The ratio is (lighter + 0.05) / (darker + 0.05) of the luminances: 1.05 / 0.05 = 21 for
        // black and white in either order, and 1.05 / 0.1222 = 8.59 for blue, whose luminance is
        // 0.0722.
        QCOMPARE(contrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(contrastRatio(Qt::white, Qt::black), 21.0);
        QCOMPARE(contrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0);
        // Pure blue on white, a textbook figure.
        QVERIFY(qAbs(contrastRatio(Qt::blue, Qt::white) - 8.59) < 0.01);
    }

    void readableVariants_data()
    {
        QTest::addColumn<QColor>("wanted");
        QTest::addColumn<QColor>("background");
        // The pairs start from very different contrasts, about 1.1:1 for yellow on white and 1.4:1
        // for blue on dark grey up to 8.6:1 for blue on white.
        QTest::newRow("blue on dark grey") << QColor(Qt::blue) << QColor(0x35, 0x35, 0x35);
        QTest::newRow("red on dark grey") << QColor(Qt::red) << QColor(0x35, 0x35, 0x35);
        QTest::newRow("red on light grey") << QColor(Qt::red) << QColor(0xEF, 0xEF, 0xEF);
        QTest::newRow("yellow on white") << QColor(Qt::yellow) << QColor(Qt::white);
        QTest::newRow("blue on white") << QColor(Qt::blue) << QColor(Qt::white);
    }
    void readableVariants()
    {
        QFETCH(QColor, wanted);
        QFETCH(QColor, background);
        const QColor readable = readableOn(wanted, background);
        QVERIFY2(contrastRatio(readable, background) >= ReadableContrast, qPrintable(readable.name()));
        // A colour that is readable already must come back unchanged. Otherwise the hue has to
        // stay, or plain white would do for blue; one degree is allowed for rounding.
        if (contrastRatio(wanted, background) >= ReadableContrast)
            QCOMPARE(readable, wanted);
        else
            QVERIFY(qAbs(readable.toHsl().hslHue() - wanted.toHsl().hslHue()) <= 1);
    }

    void progressStatus_data()
    {
        QTest::addColumn<bool>("success");
        QTest::newRow("Done") << true;
        QTest::newRow("Error") << false;
    }
    void progressStatus()
    {
        QFETCH(bool, success);
        TFormProgress window;
        window.setStatusText(success ? QStringLiteral("Done") : QStringLiteral("Error (1)"));
        const TAppParams params;
        // The bare settings colour goes in, so making it readable is left to the window.
        window.setStatusColor(success ? params.SuccessColor : params.FailureColor);
        checkReadable(window, "lblStatus");
    }

    void fileInfoLinks_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("file name") << QByteArray("lblFileName");
        QTest::newRow("folder") << QByteArray("lblDirectory");
    }
    void fileInfoLinks()
    {
        QFETCH(QByteArray, name);
        TFormFileInfo window;
        TMediaInfo media;
        // The labels need some text to measure, since an empty one would be a single colour.
        media.FileName = QStringLiteral("/videos/clip.avi");
        window.UpdateList(media);
        checkReadable(window, name.constData());
    }

    void aboutLinks_data()
    {
        QTest::addColumn<QByteArray>("name");
        for (const char *name : {"lblWWW", "lblDonation", "lblWwwFFmpeg", "lblVantor"})
            QTest::newRow(name) << QByteArray(name);
    }
    void aboutLinks()
    {
        QFETCH(QByteArray, name);
        TestHome home;
        TAppParams params = TAppParams::forDataDir(home.path());
        // Names a file that the test does not create, so the window does not depend on an ffmpeg
        // installed on the machine.
        params.FFmpegExe = home.filePath(QStringLiteral("no-ffmpeg"));
        TFormAbout window(params);
        checkReadable(window, name.constData());
    }
};

QTEST_MAIN(TestDarkTheme)
#include "tst_darktheme.moc"
