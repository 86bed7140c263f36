/*
 * Reads the QR serial from config.ini in two ways: as QSettings reads the whole file, and line by
 * line from the raw bytes through keyLines. serialInBytes keeps the highest line number as a
 * floor. serialNotReadAsWritten reports the first line whose number the whole-file read does not
 * match.
 */
#include "seriallines.h"

#include "formsettings.h"
#include "inilines.h"
#include "savefile.h"

#include <QSettings>
#include <QStringList>

#include <climits>

namespace {
// The number a serial line's value holds: what QSettings reads, else the
// digits it starts with. Up to INT_MAX, 0 for none.
int numberOf(const QVariant &value)
{
    // For example, "-5" reads as a number and clamps to 0. "123abc" fails to read, so its leading
    // digits give 123. A value read as a list, such as "12,3", uses its first item, "12".
    bool ok = false;
    const qlonglong read = value.toLongLong(&ok);
    if (ok)
        return int(qBound<qlonglong>(0, read, INT_MAX));
    const QString text
        = value.type() == QVariant::StringList ? value.toStringList().value(0) : value.toString();
    qint64 digits = 0;
    // Clamping at each step keeps the running value at INT_MAX or below, so long digit runs cannot
    // overflow.
    for (int d = 0; d < text.size() && text[d] >= QLatin1Char('0') && text[d] <= QLatin1Char('9');
         ++d)
        digits = qMin<qint64>(digits * 10 + (text[d].unicode() - '0'), INT_MAX);
    return int(digits);
}

struct SerialLine
{
    int line = 0; // from 1, counted as QSettings ends lines
    int number = 0;
};

QList<SerialLine> serialLines(const IniText &text, const QString &scratch, SaveResult *why)
{
    QList<SerialLine> found;
    for (const KeyLine &line : keyLines(text, serialKey(), scratch, why))
        found.append({ line.line, numberOf(line.value) });
    return found;
}
} // namespace

bool readSerial(const QSettings &s, int *serial)
{
    s.allKeys(); // as valueAsSaved
    return readSettingInt(s, serialKey(), serial);
}

int serialInBytes(const QByteArray &bytes, const QString &scratch, SaveResult *why)
{
    int highest = 0;
    for (const SerialLine &line : serialLines(iniText(bytes), scratch, why))
        highest = qMax(highest, line.number);
    return highest;
}

int serialNotReadAsWritten(const QSettings &read, const QByteArray &bytes, SaveResult *why)
{
    const QString scratch = scratchFolder(read);
    const IniText text = iniText(bytes);
    int serial = 0;
    const bool readOne = readSerial(read, &serial);
    // Lines with no digits (number 0) are never reported. If the whole file reads as 30 and a line
    // holds 7, that line's position is looked up and returned.
    for (const SerialLine &line : serialLines(text, scratch, why)) {
        if (line.number > 0 && (!readOne || serial != line.number))
            return lineReadIn(text, line.line, scratch, why);
    }
    return 0;
}
