#include "widgets/designunits.h"

#include <QString>

#include <algorithm>
#include <cmath>

DesignUnits::DesignUnits(const QFontMetrics &metrics)
{
    // The average over the 52 letters, as dialog units are measured; a font's own average width
    // counts every glyph it has and overstates fonts with wide symbol sets.
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    m_charWidth = metrics.horizontalAdvance(letters) / double(letters.size());
    m_lineHeight = metrics.height();
}

int DesignUnits::width(int designPixels) const
{
    // Never smaller than designed: the design must at least keep its own size.
    return int(std::ceil(designPixels * std::max(1.0, m_charWidth / DesignCharWidth)));
}

int DesignUnits::height(int designPixels) const
{
    return int(std::ceil(designPixels * std::max(1.0, m_lineHeight / DesignLineHeight)));
}
