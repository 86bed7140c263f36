#include "seriallines.h"

#include "inilines.h"
#include "savefile.h"

#include <QSettings>
#include <QStringList>

#include <climits>

namespace {
int numberOf(const QVariant &value)
{
    bool ok = false;
    const qlonglong read = value.toLongLong(&ok);
    if (ok)
        return int(qBound<qlonglong>(0, read, INT_MAX));
    const QString text
        = value.type() == QVariant::StringList ? value.toStringList().value(0) : value.toString();
    qint64 digits = 0;
    for (int d = 0; d < text.size() && text[d] >= QLatin1Char('0') && text[d] <= QLatin1Char('9');
         ++d)
        digits = qMin<qint64>(digits * 10 + (text[d].unicode() - '0'), INT_MAX);
    return int(digits);
}

QList<SerialLine> serialLinesOf(const IniText &text, const QString &scratch)
{
    QList<SerialLine> found;
    for (const KeyLine &line : keyLines(text, serialKey(), scratch))
        found.append({ line.line, numberOf(line.value) });
    return found;
}
} // namespace

QList<SerialLine> serialLines(const QByteArray &bytes, const QString &scratch)
{
    return serialLinesOf(iniText(bytes), scratch);
}

int serialInBytes(const QByteArray &bytes, const QString &scratch)
{
    int highest = 0;
    for (const SerialLine &line : serialLines(bytes, scratch))
        highest = qMax(highest, line.number);
    return highest;
}

int serialNotReadAsWritten(const QSettings &read, const QByteArray &bytes)
{
    const QString scratch = scratchFolder(read);
    const IniText text = iniText(bytes);
    bool readOne = false;
    const int serial = readWhole(read, serialKey()).toInt(&readOne);
    for (const SerialLine &line : serialLinesOf(text, scratch)) {
        if (line.number > 0 && (!readOne || serial != line.number))
            return lineReadIn(text, line.line, scratch);
    }
    return 0;
}
