#include "widgets/readablecolor.h"

#include <cmath>

namespace {

double linear(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &wanted, const QColor &background)
{
    if (contrastRatio(wanted, background) >= ReadableContrast)
        return wanted;
    // Towards white on a background darker than middle grey, towards black otherwise; the ends
    // themselves always reach the ratio against such a background.
    const bool lighter = relativeLuminance(background) < 0.18;
    const QColor hsl = wanted.toHsl();
    const int steps = 100;
    for (int i = 1; i <= steps; ++i) {
        const double from = hsl.lightnessF();
        const double to = lighter ? 1.0 : 0.0;
        // Measured as it will be drawn: in 8 bits a channel.
        const QColor candidate(
            QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), from + (to - from) * i / steps).rgb());
        if (contrastRatio(candidate, background) >= ReadableContrast)
            return candidate;
    }
    return lighter ? QColor(Qt::white) : QColor(Qt::black);
}
