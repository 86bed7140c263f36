#include "seriallines.h"

#include "formsettings.h"

#include <QSettings>
#include <QTextCodec>

#include <climits>

namespace {
// as QSettings matches the names of an INI file's groups and keys
#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity iniNames = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity iniNames = Qt::CaseSensitive;
#endif

bool sameName(const QByteArray &name, const char *want)
{
    return QString::fromUtf8(name).compare(QLatin1String(want), iniNames) == 0;
}

// An odd number of "\" at its end: QSettings reads the next line on as
// part of this one.
bool joinsNext(const QByteArray &line)
{
    int backslashes = 0;
    for (int i = line.size() - 1; i >= 0 && line[i] == '\\'; --i)
        ++backslashes;
    return backslashes % 2 == 1;
}
} // namespace

QList<SerialLine> serialLines(const QByteArray &bytes)
{
    QByteArray text = bytes;
    if (QTextCodec *codec = QTextCodec::codecForUtfText(bytes, nullptr))
        text = codec->toUnicode(bytes).toUtf8(); // drops the byte-order mark
    QList<SerialLine> found;
    QByteArray group;
    bool joined = false; // to the line before
    int readIn = 0;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray trimmed = line.trimmed();
        const bool continued = joined;
        if (!continued)
            readIn = i + 1;
        // a ";" ends the line read: what follows it is a comment, which
        // joins nothing (and a comment line names no key)
        joined = !line.contains(';') && joinsNext(line);
        if (trimmed.startsWith('[') && !continued) {
            const int end = trimmed.indexOf(']');
            group = trimmed.mid(1, end < 0 ? -1 : end - 1).trimmed();
            if (sameName(group, "General"))
                group.clear();
            continue;
        }
        const int equals = trimmed.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = trimmed.left(equals).trimmed();
        const bool serial = group.isEmpty()
            ? sameName(key, "PluginMW\\qrCodeStr") || sameName(key, "PluginMW/qrCodeStr")
            : sameName(group, "PluginMW") && sameName(key, "qrCodeStr");
        if (!serial)
            continue;
        const QByteArray value = trimmed.mid(equals + 1).trimmed();
        qint64 number = 0;
        for (int d = 0; d < value.size() && value[d] >= '0' && value[d] <= '9'; ++d)
            number = qMin<qint64>(number * 10 + (value[d] - '0'), INT_MAX);
        found.append({ int(number), readIn });
    }
    return found;
}

int serialInBytes(const QByteArray &bytes)
{
    int highest = 0;
    for (const SerialLine &line : serialLines(bytes))
        highest = qMax(highest, line.number);
    return highest;
}

int serialNotReadAsWritten(const QSettings &read, const QByteArray &bytes)
{
    int serial = 0;
    const bool readOne = readSettingInt(read, serialKey(), &serial);
    for (const SerialLine &line : serialLines(bytes)) {
        if (line.number > 0 && (!readOne || serial != line.number))
            return line.readIn;
    }
    return 0;
}
