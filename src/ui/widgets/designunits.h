#pragma once

#include <QFontMetrics>
#include <QSize>

// The window was designed in pixels for an 8-point Tahoma at 96 dpi. DesignUnits turns such
// design pixels into pixels of the font really in use, so that the same design keeps its
// proportions with larger fonts and at higher resolutions.
class DesignUnits
{
public:
    explicit DesignUnits(const QFontMetrics &metrics);

    int width(int designPixels) const;
    int height(int designPixels) const;
    QSize size(int designWidth, int designHeight) const { return {width(designWidth), height(designHeight)}; }

    // The design font's average letter width and line height, in pixels.
    static constexpr double DesignCharWidth = 6.0;
    static constexpr double DesignLineHeight = 13.0;

private:
    double m_charWidth;
    double m_lineHeight;
};
