#pragma once

#include <QColor>

// Text colours that stay readable on the background they are drawn on, whatever the desktop's
// theme: the contrast measure of the web accessibility guidelines and the least change of a
// wanted colour that reaches it.

// Relative luminance of a colour, 0 for black to 1 for white.
double relativeLuminance(const QColor &color);
// From 1 (no contrast) to 21 (black on white); the order of the two does not matter.
double contrastRatio(const QColor &a, const QColor &b);

// Normal text needs at least this much.
constexpr double ReadableContrast = 4.5;

// The wanted colour when it is readable on the background, otherwise the same hue made lighter
// (on a dark background) or darker (on a light one) until it is.
QColor readableOn(const QColor &wanted, const QColor &background);
