/*
 * Collects the texts of a PNG byte array by walking its chunks, and splices new tEXt chunks into
 * one, leaving the pixels undecoded. Reading steps from chunk to chunk by the stored lengths,
 * passes compressed values through inflate and stops at the image data. Writing gives each chunk
 * its length and CRC and puts it right behind the header, where a later read meets it before the
 * image data.
 */
#include "thumbs/pngtext.h"

#include <QString>
#include <QtEndian>

#include <array>

namespace {

const QByteArray Signature("\x89PNG\r\n\x1a\n", 8);

quint32 crc32(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The length counts `data` alone, while the CRC covers type and data: an empty IEND becomes
// 00000000 49454e44 ae426082, the ending FrameGrab::grab looks for.
QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    const QByteArray typed = type + data;
    return bigEndian(quint32(data.size())) + typed + bigEndian(crc32(typed));
}

// zTXt and compressed iTXt hold a zlib stream; qUncompress wants the expected size in front.
// A tag is a short text: a larger stream (which could unpack to a thousand times its size) is
// not unpacked at all.
QByteArray inflate(const QByteArray &zlib)
{
    constexpr qsizetype CompressedTextMax = 4 * 1024;
    if (zlib.size() > CompressedTextMax)
        return {};
    return qUncompress(bigEndian(quint32(64 * 1024)) + zlib);
}

} // namespace

namespace PngText {

QHash<QByteArray, QByteArray> read(const QByteArray &png)
{
    QHash<QByteArray, QByteArray> texts;
    if (!png.startsWith(Signature))
        return {};
    qsizetype at = Signature.size();
    while (at + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        // The loop condition leaves room for the 12 bytes of length, type and CRC, so the
        // subtraction cannot go below zero. A length of 50 with 40 data bytes left ends here,
        // before `at` moves past the end.
        if (length > quint32(png.size() - at - 12))
            return {};
        const QByteArray data = png.mid(at + 8, length);
        at += 12 + qsizetype(length);
        if (type == "IDAT" || type == "IEND")
            break;
        const qsizetype nul = data.indexOf('\0');
        if (nul <= 0)
            continue;
        const QByteArray key = data.left(nul);
        if (type == "tEXt") {
            texts.insert(key, QString::fromLatin1(data.mid(nul + 1)).toUtf8());
        } else if (type == "zTXt" && nul + 1 < data.size()) {
            // Skips the NUL and the method byte. A stream that inflate turns down still stores its
            // keyword, with an empty value.
            texts.insert(key, QString::fromLatin1(inflate(data.mid(nul + 2))).toUtf8());
        } else if (type == "iTXt" && nul + 2 < data.size()) {
            // keyword NUL, compression flag, method, language NUL, translated keyword NUL, text
            const bool compressed = data.at(nul + 1) != 0;
            const qsizetype languageEnd = data.indexOf('\0', nul + 3);
            const qsizetype translatedEnd = languageEnd < 0 ? -1 : data.indexOf('\0', languageEnd + 1);
            if (translatedEnd < 0)
                continue;
            const QByteArray text = data.mid(translatedEnd + 1);
            texts.insert(key, compressed ? inflate(text) : text);
        }
    }
    return texts;
}

QByteArray withTexts(const QByteArray &png, const QList<QPair<QByteArray, QByteArray>> &texts)
{
    // Signature (8), length and type (8), IHDR data (13) and CRC (4): new chunks go in at offset
    // 33.
    const qsizetype headerEnd = Signature.size() + 8 + 13 + 4;
    if (!png.startsWith(Signature) || png.size() < headerEnd || png.mid(Signature.size() + 4, 4) != "IHDR")
        return {};
    QByteArray added;
    for (const auto &[key, value] : texts)
        added += chunk("tEXt", key + '\0' + value);
    return png.left(headerEnd) + added + png.mid(headerEnd);
}

} // namespace PngText
