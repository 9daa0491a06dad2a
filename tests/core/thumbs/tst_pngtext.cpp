#include "thumbs/pngtext.h"

#include <QTest>
#include <QtEndian>

#include <cstddef>

namespace {

// A literal with the NUL bytes inside it.
template <std::size_t N>
QByteArray raw(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A chunk as a PNG file holds it; the checksum is not checked by the reader, so zeros do.
QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    return bigEndian(quint32(data.size())) + type + data + bigEndian(0);
}

// A zlib stream, as zTXt and compressed iTXt hold it (qCompress puts the length in front).
QByteArray zlib(const QByteArray &text)
{
    return qCompress(text).mid(4);
}

const QByteArray Signature("\x89PNG\r\n\x1a\n", 8);
const QByteArray Header = chunk("IHDR", QByteArray(13, '\1'));
const QByteArray Rest = chunk("IDAT", "pixels") + chunk("IEND", {});

} // namespace

class TestPngText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pictures of other programs: each kind of text chunk is read the same way.
    void read_data()
    {
        QTest::addColumn<QByteArray>("texts");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        const QByteArray uri = "file:///home/ja/Wideo/%C5%9Bwi%C4%99ta%202024/d%C5%82ugi%20film.mp4";
        QTest::newRow("tEXt") << chunk("tEXt", raw("Thumb::URI\0") + uri) << QByteArray("Thumb::URI") << uri;
        QTest::newRow("tEXt Latin-1") << chunk("tEXt", raw("Software\0Caf\xe9")) << QByteArray("Software")
                                      << QByteArray("Caf\xc3\xa9");
        QTest::newRow("zTXt") << chunk("zTXt", raw("Thumb::URI\0\0") + zlib(uri)) << QByteArray("Thumb::URI") << uri;
        QTest::newRow("iTXt") << chunk("iTXt", raw("Thumb::MTime\0\0\0\0\0") + "1700000000")
                              << QByteArray("Thumb::MTime") << QByteArray("1700000000");
        QTest::newRow("iTXt compressed") << chunk("iTXt", raw("Thumb::URI\0\1\0pl\0\0") + zlib(uri))
                                         << QByteArray("Thumb::URI") << uri;
        QTest::newRow("after the picture: not read") << QByteArray() << QByteArray("Late") << QByteArray();
        // 16 MiB of one letter packs into a few KiB: no tag is that long, and it is not unpacked.
        QTest::newRow("zTXt that unpacks too large: not read")
            << chunk("zTXt", raw("Comment\0\0") + zlib(QByteArray(16 * 1024 * 1024, 'a'))) << QByteArray("Comment")
            << QByteArray();
    }
    void read()
    {
        QFETCH(QByteArray, texts);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        const QByteArray late = chunk("tEXt", raw("Late\0after"));
        const QByteArray png = Signature + Header + texts + chunk("IDAT", "pixels") + late + chunk("IEND", {});
        QCOMPARE(PngText::read(png).value(key), value);
    }

    void writtenTextsAreReadBack()
    {
        const QByteArray png = Signature + Header + Rest;
        const QByteArray tagged =
            PngText::withTexts(png, {{"Thumb::URI", "file:///a%20b.mp4"}, {"Thumb::MTime", "42"}});
        // Right after the header, the picture's own chunks unchanged after them.
        QVERIFY(tagged.startsWith(Signature + Header));
        QVERIFY(tagged.endsWith(Rest));
        const QHash<QByteArray, QByteArray> texts = PngText::read(tagged);
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts.value("Thumb::URI"), QByteArray("file:///a%20b.mp4"));
        QCOMPARE(texts.value("Thumb::MTime"), QByteArray("42"));
        // The checksum of a chunk: CRC-32 of type and data, as PNG readers check it.
        const QByteArray first = tagged.mid(Signature.size() + Header.size(), 4 + 4 + 28 + 4);
        QCOMPARE(first.mid(4, 4), QByteArray("tEXt"));
        QCOMPARE(qFromBigEndian<quint32>(first.constData() + first.size() - 4), 0xd0049430u);
    }

    void notPng_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("other file") << QByteArray("GIF89a and more bytes than a header");
        QTest::newRow("cut short") << (Signature + Header + chunk("tEXt", raw("Key\0value")).left(10));
        QTest::newRow("length beyond the end") << (Signature + Header + bigEndian(0x7fffffff) + "tEXt");
    }
    void notPng()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(PngText::read(bytes).isEmpty());
        if (!bytes.startsWith(Signature + Header))
            QVERIFY(PngText::withTexts(bytes, {{"Key", "value"}}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPngText)
#include "tst_pngtext.moc"
