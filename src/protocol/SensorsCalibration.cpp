// Calibration tables of the four thermistor sensors: piecewise-linear from raw
// counts to degrees Celsius.

#include "Sensors.h"

#include <span>

namespace brenlow {

namespace {

// One table row: at raw count R the temperature is T; below R, down to the next
// row's R, it rises by `slope` degrees per count.
struct Point {
    qint64 raw;
    double celsius;
    double slope;
};

// Rows ordered by falling raw count; `end` is the lowest count a table covers.
struct Table {
    std::span<const Point> rows;
    qint64 end;
};

// A count at or above the first row gives the first temperature; otherwise the
// segment k with R(k+1) <= x < R(k) (R after the last row being the end value)
// gives T(k) + s(k) × (R(k) − x), the difference taken in whole counts. Below
// the end value the table holds no temperature: the caller decides.
double interpolate(const Table &table, qint64 x)
{
    const auto &rows = table.rows;
    if (x >= rows.front().raw)
        return rows.front().celsius;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const qint64 lower = k + 1 < rows.size() ? rows[k + 1].raw : table.end;
        if (x >= lower)
            return rows[k].celsius + rows[k].slope * double(rows[k].raw - x);
    }
    return rows.back().celsius;  // not reached for x >= end
}

// The value at the end of the last segment: where a table runs out the reading
// stays at the temperature the table ends with, rather than being undefined.
double atEnd(const Table &table)
{
    const Point &last = table.rows.back();
    return last.celsius + last.slope * double(last.raw - table.end);
}

// Slopes of the three NTC tables are stored in 1e-7 degrees per count.
constexpr double e7(double s) { return s / 1e7; }

constexpr Point extTempRows[] = {
    {62587, -40, 0.0056201}, {61698, -35, 0.0046082}, {60613, -30, 0.0038338}, {59309, -25, 0.0032394},
    {57765, -20, 0.0027826}, {55968, -15, 0.0024331}, {53913, -10, 0.002168},  {51607, -5, 0.0019704},
    {49069, 0, 0.0018274},   {46333, 5, 0.001731},    {43445, 10, 0.0016739},  {40458, 15, 0.0016514},
    {37430, 20, 0.0016621},  {34422, 25, 0.0017029},  {31486, 30, 0.0017738},  {28667, 35, 0.0018773},
    {26003, 40, 0.0020116},  {23518, 45, 0.0021819},  {21226, 50, 0.0023894},  {19134, 55, 0.0026435},
    {17242, 60, 0.0029314},  {15537, 65, 0.0032898},  {14017, 70, 0.0036839},  {12659, 75, 0.0041677},
    {11460, 80, 0.0046932},  {10394, 85, 0.0053328},  {9457, 90, 0.0060505},   {8630, 95, 0.0068394},
    {7899, 100, 0.0078301},  {7261, 105, 0.0088086},  {6693, 110, 0.0101603},  {6201, 115, 0.0114695},
    {5765, 120, 0.0128549},
};
constexpr Table extTemp{extTempRows, 5376};

constexpr Point ambTempNtcRows[] = {
    {53873, -10, e7(20202)}, {51398, -5, e7(18245)}, {48657, 0, e7(16857)},  {45691, 5, e7(15931)},
    {42552, 10, e7(15403)},  {39306, 15, e7(15221)}, {36021, 20, e7(15366)}, {32769, 25, e7(15817)},
    {29606, 30, e7(16576)},  {26590, 35, e7(17652)}, {23757, 40, e7(19091)}, {21135, 45, e7(20858)},
};
constexpr Table ambTempNtc{ambTempNtcRows, 18738};

constexpr Point extTempNtcRows[] = {
    {63772, -40, e7(76172)}, {63116, -35, e7(58802)}, {62265, -30, e7(45907)}, {61176, -25, e7(36750)},
    {59816, -20, e7(29891)}, {58143, -15, e7(24959)}, {56140, -10, e7(21232)}, {53785, -5, e7(18606)},
    {51097, 0, e7(16690)},   {48102, 5, e7(15422)},   {44860, 10, e7(14606)},  {41436, 15, e7(14249)},
    {37927, 20, e7(14263)},  {34422, 25, e7(14612)},  {31000, 30, e7(15314)},  {27735, 35, e7(16410)},
    {24688, 40, e7(17862)},  {21889, 45, e7(19760)},  {19358, 50, e7(22105)},  {17097, 55, e7(25076)},
    {15103, 60, e7(28624)},  {13356, 65, e7(32893)},  {11836, 70, e7(38107)},  {10524, 75, e7(44296)},
    {9395, 80, e7(51149)},   {8417, 85, e7(59727)},   {7580, 90, e7(69437)},   {6860, 95, e7(80817)},
    {6241, 100, e7(94093)},  {5710, 105, e7(109290)}, {5253, 110, e7(126751)}, {4858, 115, e7(146877)},
    {4518, 120, e7(171320)},
};
constexpr Table extTempNtc{extTempNtcRows, 4226};

constexpr Point corbanelTempRows[] = {
    {52465, -25, e7(36619)}, {51100, -20, e7(31455)}, {49510, -15, e7(27505)}, {47692, -10, e7(24508)},
    {45652, -5, e7(22274)},  {43408, 0, e7(20658)},   {40987, 5, e7(19567)},   {38432, 10, e7(18922)},
    {35789, 15, e7(18668)},  {33111, 20, e7(18789)},  {30450, 25, e7(19250)},  {27853, 30, e7(20052)},
    {25359, 35, e7(21221)},  {23003, 40, e7(22740)},  {20804, 45, e7(24665)},  {18777, 50, e7(27010)},
    {16926, 55, e7(29883)},  {15253, 60, e7(33138)},  {13744, 65, e7(37189)},  {12399, 70, e7(41644)},
    // This one segment runs straight from 75 degrees at 11199 to 80 at 10137.
    {11199, 75, 5.0 / (11199 - 10137)},
    {10137, 80, e7(53053)},  {9195, 85, e7(60284)},   {8366, 90, e7(68397)},   {7635, 95, e7(77315)},
    {6988, 100, e7(88514)},  {6423, 105, e7(99576)},  {5921, 110, e7(114855)}, {5486, 115, e7(129656)},
    {5100, 120, e7(145316)},
};
constexpr Table corbanelTemp{corbanelTempRows, 4756};

} // namespace

double Sensors::calibrateExtTemp(qint64 raw)
{
    if (raw < extTemp.end)
        return 120;
    return interpolate(extTemp, raw);
}

double Sensors::calibrateAmbTempNTC(qint64 raw)
{
    return raw < ambTempNtc.end ? atEnd(ambTempNtc) : interpolate(ambTempNtc, raw);
}

double Sensors::calibrateExtTempNTC(qint64 raw)
{
    return raw < extTempNtc.end ? atEnd(extTempNtc) : interpolate(extTempNtc, raw);
}

double Sensors::calibrateCorbanelTemp(qint64 raw)
{
    return raw < corbanelTemp.end ? atEnd(corbanelTemp) : interpolate(corbanelTemp, raw);
}

} // namespace brenlow
