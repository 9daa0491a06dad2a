/*
 * Checks the installed menu entry and the metainfo record against the changelog and the docs
 * folder. The set-up step reads both files once into members, and the test methods compare those
 * with the expected words, the top changelog entry and the picture on disk. A failed check in the
 * set-up stops the run before the other tests, so they can count on a non-empty entry and
 * well-formed XML.
 */
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    // A file that can't be opened gives the same empty text as an empty file, so each caller has
    // to notice that itself.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The value of `key` in the desktop entry's main group; empty when it has none.
QString desktopValue(const QString &entry, const QString &key)
{
    for (const QString &line : entry.split(QLatin1Char('\n'))) {
        // The equals sign belongs to the prefix, so asking for Keywords does not stop at a
        // Keywords[pl]= line.
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

} // namespace

// What the package gives the desktop: its menu entry and its software centre record.
class TestDesktopFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_entry = readText(QStringLiteral(QUORVEX_SOURCE_DIR "/resources/quorvex.desktop"));
        QVERIFY(!m_entry.isEmpty());
        QXmlStreamReader xml(readText(QStringLiteral(QUORVEX_METAINFO_FILE)));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("release")) {
                m_releaseVersion = xml.attributes().value(QLatin1String("version")).toString();
                m_releaseDate = xml.attributes().value(QLatin1String("date")).toString();
            } else if (xml.name() == QLatin1String("screenshot")
                       && xml.attributes().value(QLatin1String("type")) == QLatin1String("default")) {
                m_defaultScreenshot = true;
            } else if (xml.name() == QLatin1String("image")) {
                m_screenshotImage = xml.readElementText();
            }
        }
        // The loop also ends at a parse error, so only this check tells broken or empty XML from a
        // complete read.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    }

    // The menus find the program by what it does, in English and in Polish.
    void keywords_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("English") << QStringLiteral("Keywords") << QStringList{"PSP", "MP4", "FFmpeg", "converter"};
        QTest::newRow("Polish") << QStringLiteral("Keywords[pl]") << QStringList{"PSP", "MP4", "FFmpeg", "konwerter"};
    }
    void keywords()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, words);
        const QString value = desktopValue(m_entry, key);
        // A missing key comes back as an empty value and fails here too, with nothing after the
        // equals sign in the message.
        QVERIFY2(value.endsWith(QLatin1Char(';')), qPrintable(key + QLatin1Char('=') + value));
        // The closing semicolon would otherwise add an empty word: "PSP;MP4;" gives just PSP and
        // MP4.
        const QStringList listed = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &word : std::as_const(words))
            QVERIFY2(listed.contains(word), qPrintable(key + QStringLiteral(" lacks ") + word));
    }

    // The software centre shows the release of the changelog's top entry, with its date.
    void releaseIsTheChangelogs()
    {
        const QString changelog = readText(QStringLiteral(QUORVEX_SOURCE_DIR "/packaging/changelog"));
        // Without the multiline option ^ matches only at the start of the text, so this is the top
        // entry. "quorvex (1.2.0-1)" captures 1.2.0, without the package revision.
        static const QRegularExpression top(QStringLiteral("^quorvex \\(([^-)]+)-[^)]*\\)"));
        const QRegularExpressionMatch version = top.match(changelog);
        QVERIFY(version.hasMatch());
        // Here ^ matches at each line start, and the first match is the first signature line from
        // the top.
        static const QRegularExpression signature(QStringLiteral("^ -- .*>  \\w{3}, (\\d{1,2} \\w{3} \\d{4}) "),
                                                  QRegularExpression::MultilineOption);
        const QRegularExpressionMatch signed_ = signature.match(changelog);
        QVERIFY(signed_.hasMatch());
        // The C locale keeps the English month names readable whatever the language of the
        // machine.
        const QDate date = QLocale::c().toDate(signed_.captured(1), QStringLiteral("d MMM yyyy"));
        QVERIFY(date.isValid());
        QCOMPARE(m_releaseVersion, version.captured(1));
        QCOMPARE(m_releaseDate, date.toString(Qt::ISODate));
    }

    // The default screenshot is the documentation's picture, under the home page's address.
    void screenshot()
    {
        QVERIFY(m_defaultScreenshot);
        QVERIFY2(m_screenshotImage.startsWith(QLatin1String("https://quorvex.example/products/quorvex/")),
                 qPrintable(m_screenshotImage));
        // Takes what follows the last slash: ".../quorvex/main.png" gives main.png, which must
        // exist in docs.
        const QString picture = m_screenshotImage.section(QLatin1Char('/'), -1);
        QVERIFY(QFile::exists(QStringLiteral(QUORVEX_SOURCE_DIR "/docs/") + picture));
    }

private:
    QString m_entry;
    QString m_releaseVersion;
    QString m_releaseDate;
    bool m_defaultScreenshot = false;
    QString m_screenshotImage;
};

QTEST_GUILESS_MAIN(TestDesktopFiles)
#include "tst_desktopfiles.moc"
