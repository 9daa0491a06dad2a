#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>

// The key/value text chunks of a PNG file, read and written without decoding the picture.
namespace PngText {

// The texts of the tEXt, zTXt and iTXt chunks before the image data, keyed by keyword (Latin-1
// keywords, values as stored: Latin-1 for tEXt and zTXt, UTF-8 for iTXt, all returned as UTF-8).
// Empty when `png` is no PNG file or a chunk is cut short.
QHash<QByteArray, QByteArray> read(const QByteArray &png);

// `png` with one tEXt chunk a pair added right after its header chunk; empty when `png` is no
// PNG file. Keywords are Latin-1 of 1 to 79 characters; values are written as given.
QByteArray withTexts(const QByteArray &png, const QList<QPair<QByteArray, QByteArray>> &texts);

} // namespace PngText
