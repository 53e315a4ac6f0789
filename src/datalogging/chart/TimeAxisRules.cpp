/*
 * Derives seconds, label intervals and unit names for a time axis from rate codes, axis maxima and
 * zoom factors. Nothing here holds state: the rate functions compare the code's text and end in
 * scaleByRate, while fittedInterval and liveInterval both look for a divisor through
 * divisorInterval and differ in what they do when there is none. Both pass the result through
 * usable, so the interval they hand out is finite and above 0, with 1 as the fallback.
 */
#include "TimeAxisRules.h"

#include <QStringList>

#include <cmath>

namespace brenlow::TimeAxis {

namespace {

// Remainder that is never negative, as the multiples are tested.
double remainder(double v, double d)
{
    const double r = std::fmod(v, d);
    return r < 0 ? r + d : r;
}

bool usable(double interval) { return std::isfinite(interval) && interval > 0; }

} // namespace

double scaleByRate(const QString &code, double v)
{
    if (code == QLatin1String("01"))
        return v * 60;
    if (code == QLatin1String("03"))
        return v / 10;
    if (code == QLatin1String("04"))
        return v / 25;
    if (code == QLatin1String("05"))
        return v / 100;
    if (code == QLatin1String("06"))
        return v / 1000;
    if (code == QLatin1String("07"))
        return v / 25000;
    if (code == QLatin1String("08"))
        return v / 100000;
    return v;
}

bool isKnownRate(const QString &code)
{
    static const QStringList codes = {"00", "01", "02", "03", "04", "05", "06", "07", "08"};
    return codes.contains(code);
}

double totalDurationInSeconds(const QString &code, double n)
{
    if (code == QLatin1String("00"))
        return 0;
    return scaleByRate(code, n);
}

double secondsPerSampleForZoom(const QString &code, bool noDevice, double lineChartMaximumX)
{
    if (code == QLatin1String("00") || code == QLatin1String("02"))
        return 1;
    if (code == QLatin1String("01"))
        return 60;
    // Only "03" to "08" get this far, so one sample scales to its length: 0.1 at "03", 0.04 at
    // "04".
    if (isKnownRate(code))
        return scaleByRate(code, 1);
    return noDevice ? 1 : lineChartMaximumX;
}

std::optional<double> divisorInterval(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    // The smallest divisor wins: 60 gives 15, though 5 and 6 divide it too. 0 and negative
    // multiples also match, which is why callers check the result with usable.
    for (int d = 4; d <= 9; ++d)
        if (remainder(v, d) == 0)
            return v / d;
    return std::nullopt;
}

double fittedInterval(double v)
{
    if (!std::isfinite(v) || v <= 0)
        return 1;
    // From a whole number one of four consecutive ones is a multiple of 4; the
    // cap only matters where v + 1 == v (beyond 2^53).
    for (int bumps = 0; bumps < 8; ++bumps) {
        if (const auto interval = divisorInterval(v))
            return usable(*interval) ? *interval : 1;
        // 12.3 goes to 13, which has no divisor, then to 14, which 7 divides: the interval is 2.
        v = std::floor(v) == v ? v + 1 : std::ceil(v);
    }
    return usable(v / 4) ? v / 4 : 1;
}

LiveInterval liveInterval(const QString &code, double m)
{
    if (const auto interval = divisorInterval(m))
        return {usable(*interval) ? *interval : 1, false};
    LiveInterval out{usable(m / 4) ? m / 4 : 1, false};
    bool ok = false;
    const int number = code.toInt(&ok);
    // With m = 11 no divisor fits and the value is 2.75; "03" sets advance, "05" does not.
    out.advance = !code.isEmpty() && ok && number < 5;
    return out;
}

QString zoomEndUnit(double totalSeconds, double zoomFactor)
{
    // Negated so that a total that is not a number ends here as well.
    if (!(totalSeconds > 0))
        return QString();
    const double visible = totalSeconds * zoomFactor;
    if (visible < 180)
        return QStringLiteral("second");
    if (visible >= 10800)
        return QStringLiteral("hour");
    return QStringLiteral("minute");
}

} // namespace brenlow::TimeAxis
