/*
 * Checks the web addresses that WebLinks returns, for both languages where a page has them. Each
 * row calls one function and states the host and path its address must have; the single test then
 * parses the address and compares the parts. Nothing is fetched, so it runs without a network.
 */
#include "app/weblinks.h"

#include <QUrl>
#include <QtTest>

class TestWebLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addresses_data();
    void addresses();
};

void TestWebLinks::addresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("path");
    using namespace WebLinks;
    const Language en = Language::English;
    const Language pl = Language::Polish;
    // The language may change the host, as here, or only the path, as for the development tool's
    // page, so both parts are given for each language.
    QTest::newRow("home en") << homePage(en) << "quorvex.example" << "/products/quorvex/";
    QTest::newRow("home pl") << homePage(pl) << "pl.quorvex.example" << "/products/quorvex/";
    QTest::newRow("donation en") << donationPage(en) << "quorvex.example" << "/donation/";
    QTest::newRow("donation pl") << donationPage(pl) << "pl.quorvex.example" << "/donation/";
    QTest::newRow("tool en") << developmentToolPage(en) << "vantor.example" << "/";
    QTest::newRow("tool pl") << developmentToolPage(pl) << "vantor.example" << "/pl/";
    QTest::newRow("ffmpeg") << ffmpegProject() << "ffmpeg.org" << "/";
    QTest::newRow("psp home en") << pspHome(en) << "uk.playstation.com" << "/psp/";
    QTest::newRow("psp home pl") << pspHome(pl) << "pl.playstation.com" << "/psp/index.html";
    QTest::newRow("psp spec") << pspSpec() << "us.playstation.com" << "/psp/about/specs";
    QTest::newRow("psp guide") << pspUsersGuide() << "manuals.playstation.net"
                               << "/document/en/psp/current/index.html";
    QTest::newRow("psp music") << pspCopyingMusic() << "manuals.playstation.net"
                               << "/document/en/psp/current/music/transfer.html";
    QTest::newRow("psp video") << pspCopyingVideo() << "manuals.playstation.net"
                               << "/document/en/psp/current/video/transfer.html";
}

void TestWebLinks::addresses()
{
    QFETCH(QString, address);
    QFETCH(QString, host);
    QFETCH(QString, path);
    // StrictMode rejects malformed addresses, which the default tolerant mode would quietly
    // repair.
    const QUrl url(address, QUrl::StrictMode);
    QVERIFY(url.isValid());
    // The scheme has no column, because every address has to use https.
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    QCOMPARE(url.host(), host);
    QCOMPARE(url.path(), path);
}

QTEST_GUILESS_MAIN(TestWebLinks)
#include "tst_weblinks.moc"
