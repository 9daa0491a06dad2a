/*
 * Turns the bytes of a file name into a QString that keeps even those that are not valid UTF-8,
 * and spells such names out for display. decodeFileName asks validSequence at each position and
 * stores a byte that starts no sequence as one code unit, EscapeBase plus the byte.
 * readableFileName later writes these units as hex.
 */
#include "util/filenamebytes.h"

#include <algorithm>

namespace {

constexpr char16_t EscapeBase = 0xDC00;

bool isEscapedByte(QChar c)
{
    return c.unicode() >= EscapeBase + 0x80 && c.unicode() <= EscapeBase + 0xFF;
}

bool isContinuation(uchar b)
{
    return (b & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence starting at `i` and its code point; 0 when there is none
// (stray or missing continuation bytes, overlong forms, surrogates, values above U+10FFFF).
int validSequence(QByteArrayView bytes, qsizetype i, char32_t &code)
{
    const uchar lead = static_cast<uchar>(bytes.at(i));
    int length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const uchar b = static_cast<uchar>(bytes.at(i + k));
        if (!isContinuation(b))
            return 0;
        code = (code << 6) | (b & 0x3F);
    }
    // `min` rejects overlong forms: C0 AF gives 0x2F, below 0x80. Without the surrogate test, ED
    // B3 A9 would decode to U+DCE9, the same unit that stands for a lone byte E9.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString decodeFileName(QByteArrayView bytes)
{
    QString name;
    name.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t code = 0;
        const int length = validSequence(bytes, i, code);
        if (length == 0) {
            // Only this byte is given up, so decoding resumes at the next one: E9 41 becomes
            // U+DCE9 and "A".
            name.append(QChar(char16_t(EscapeBase + static_cast<uchar>(bytes.at(i)))));
            ++i;
            continue;
        }
        name.append(QChar::fromUcs4(code));
        i += length;
    }
    return name;
}

bool hasUndecodableBytes(QStringView name)
{
    return std::any_of(name.begin(), name.end(), isEscapedByte);
}

QString readableFileName(QStringView name)
{
    QString text;
    text.reserve(name.size());
    for (const QChar c : name) {
        // The lowest escaped byte is 0x80, so the number has two digits without padding: U+DCE9
        // prints as \xE9.
        if (isEscapedByte(c))
            text += QStringLiteral("\\x") + QString::number(c.unicode() - EscapeBase, 16).toUpper();
        else
            text += c;
    }
    return text;
}
