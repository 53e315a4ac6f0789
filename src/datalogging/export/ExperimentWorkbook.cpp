#include "ExperimentWorkbook.h"

#include "datalogging/table/DataSource.h"
#include "device/DeviceController.h"
#include "device/DeviceSensorTables.h"
#include "settings/Translations.h"
#include "settings/UnitText.h"

#include <QDir>
#include <QLoggingCategory>

#include <xlsxwriter.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

Q_LOGGING_CATEGORY(lcWorkbook, "brenlow.datalogging.workbook")

namespace brenlow {

namespace {

// Magnitudes from here on keep all their digits (their fixed-point text is
// the number itself).
constexpr double kFixedLimit = 1e21;
// Room around the text of a fitted column, in pixels; a column of w
// characters is 7 w + 5 pixels wide in the default font.
constexpr int kColumnPadding = 7;
constexpr int kDigitPixels = 7;

int charPixels(char32_t c)
{
    if (c >= '0' && c <= '9')
        return kDigitPixels;
    switch (c) {
    case '.': case ',': case ':': case ';': case 'i': case 'j': case 'l': case '|': case '!': case '\'':
        return 3;
    case ' ': case 'f': case 't': case 'r': case 'I': case '(': case ')': case '[': case ']': case '-':
    case '/': case '\\':
        return 4;
    case 'm': case 'w': case 'M': case 'W': case '%': case '@':
        return 11;
    default:
        break;
    }
    if (c >= 'A' && c <= 'Z')
        return 8;
    if (c < 0x80)
        return kDigitPixels;
    // Wide (East Asian) characters take two digit widths.
    if ((c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000)
        return 2 * kDigitPixels;
    return kDigitPixels;
}

int asciiPixels(const char *begin, const char *end)
{
    int pixels = 0;
    for (const char *p = begin; p != end; ++p)
        pixels += charPixels(char32_t(static_cast<unsigned char>(*p)));
    return pixels;
}

// About the text a number cell shows in the default format: up to eleven
// significant digits, and six in exponent form from 1e11 on.
std::to_chars_result shownNumber(char *begin, char *end, double value)
{
    return std::to_chars(begin, end, value, std::chars_format::general, std::fabs(value) >= 1e11 ? 6 : 11);
}

int numberPixels(double value)
{
    char buffer[64];
    const auto r = shownNumber(buffer, buffer + sizeof buffer, value);
    return asciiPixels(buffer, r.ptr);
}

// Reads a text written by to_chars back as the number it shows.
double readBack(const char *begin, const char *end)
{
    double value = 0;
    std::from_chars(begin, end, value);
    return value;
}

double fixedRoundTrip(double value, int decimals)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return value;
    return readBack(buffer, r.ptr);
}

// A worksheet name the writer accepts: at most 31 characters, none of the
// brackets, colon, star, question mark or slashes, and no apostrophe at either
// end; "Experiment" when nothing is left.
QString sheetNameFrom(const QString &wanted)
{
    QString name;
    for (const QChar c : wanted)
        if (!QStringLiteral("[]:*?/\\").contains(c) && c.category() != QChar::Other_Control)
            name.append(c);
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    // 31 characters as the spreadsheet counts them (a surrogate pair is one).
    const auto codePoints = name.toUcs4();
    if (codePoints.size() > 31)
        name = QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()), 31);
    return name.trimmed().isEmpty() ? QStringLiteral("Experiment") : name;
}

struct WorkbookCloser {
    void operator()(lxw_workbook *workbook) const
    {
        if (workbook)
            workbook_close(workbook);
    }
};

} // namespace

QString ExperimentWorkbook::columnHeader(qint64 id)
{
    return DeviceController::idCoefficient_getDisplayName(id) + QStringLiteral(" [") +
           Helpers::getSensorUnitBySensorId_coefficient(id) + QLatin1Char(']');
}

std::optional<double> ExperimentWorkbook::readingCell(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    if (std::fabs(*value) >= kFixedLimit)
        return *value;
    return fixedRoundTrip(*value, 2);
}

int ExperimentWorkbook::textPixels(const QString &text)
{
    int pixels = 0;
    for (const char32_t c : text.toUcs4())
        pixels += charPixels(c);
    return pixels;
}

double ExperimentWorkbook::columnWidthForPixels(int pixels)
{
    return double(pixels + kColumnPadding - 5) / kDigitPixels;
}

QString ExperimentWorkbook::numberText(double value)
{
    char buffer[64];
    const auto r = shownNumber(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(r.ptr - buffer));
}

ExperimentWorkbook::Content ExperimentWorkbook::ofHeldExperiment()
{
    const auto &device = DeviceController::to();
    Content content;
    content.sheetName = translate(QStringLiteral("Experiment"));
    content.rows = device.onlineData();
    // The table's header as shown, less the marks that keep its unit's order on
    // screen: the sheet's headers stay plain text in every language.
    content.timeHeader = UnitText::plain(DataSource::getColumnTimeName(content.rows.size()));
    for (const qint64 id : device.onlineSensorsId())
        content.headers.append(columnHeader(id));
    content.timeText = [](double x) { return DataSource::getColumnTimeValueExcel(x); };
    return content;
}

ExperimentWorkbook::Result ExperimentWorkbook::write(const Content &content, const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    // Rows go out as they are written: a long experiment never sits in memory twice.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(workbook_new_opt(file.constData(), &options));
    if (!workbook)
        return {false, QStringLiteral("cannot create the workbook")};
    const QByteArray sheetName = sheetNameFrom(content.sheetName).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(workbook.get(), sheetName.constData());
    if (!sheet)
        return {false, QStringLiteral("cannot add the worksheet")};

    auto fail = [&](lxw_error error) {
        return Result{false, QString::fromLatin1(lxw_strerror(error))};
    };

    // Columns 1 to (readings of the first row + 1) are fitted to rows 1 to n + 1.
    const qsizetype fitted = 1 + (content.rows.isEmpty() ? 0 : content.rows.first().data.size());
    std::vector<int> widest(size_t(fitted), 0);
    auto widen = [&](qsizetype column, int pixels) {
        if (column < fitted && pixels > widest[size_t(column)])
            widest[size_t(column)] = pixels;
    };

    const auto writeText = [&](lxw_row_t row, lxw_col_t column, const QString &text) {
        widen(column, textPixels(text));
        return worksheet_write_string(sheet, row, column, text.toUtf8().constData(), nullptr);
    };
    if (lxw_error e = writeText(0, 0, content.timeHeader))
        return fail(e);
    for (qsizetype k = 0; k < content.headers.size(); ++k)
        if (lxw_error e = writeText(0, lxw_col_t(k + 1), content.headers[k]))
            return fail(e);

    lxw_row_t row = 1;
    for (const OnlineData &sample : content.rows) {
        const QByteArray time = content.timeText(double(sample.sampleNumber)).toLatin1();
        const double seconds = readBack(time.constData(), time.constData() + time.size());
        widen(0, numberPixels(seconds));
        if (lxw_error e = worksheet_write_number(sheet, row, 0, seconds, nullptr))
            return fail(e);
        for (qsizetype k = 0; k < sample.data.size(); ++k) {
            const auto cell = readingCell(sample.data.value(k));
            if (!cell)
                continue;
            widen(k + 1, numberPixels(*cell));
            if (lxw_error e = worksheet_write_number(sheet, row, lxw_col_t(k + 1), *cell, nullptr))
                return fail(e);
        }
        ++row;
    }
    for (qsizetype column = 0; column < fitted; ++column)
        if (widest[size_t(column)] > 0)
            worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column),
                                 columnWidthForPixels(widest[size_t(column)]), nullptr);

    const lxw_error closed = workbook_close(workbook.release());
    if (closed != LXW_NO_ERROR) {
        qCWarning(lcWorkbook).noquote() << "workbook not written:" << path << lxw_strerror(closed);
        return fail(closed);
    }
    return {true, QString()};
}

} // namespace brenlow
