#include "inilines.h"

#include "savefile_p.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTextCodec>

IniText iniText(const QByteArray &fileBytes)
{
    QTextCodec *codec = QTextCodec::codecForUtfText(fileBytes, nullptr);
    if (!codec)
        return { fileBytes, false };
    // toUnicode() drops the mark
    return { codec->toUnicode(fileBytes).toUtf8(), true };
}

void setTextCodec(QSettings *s, bool decoded)
{
    // as QSettings reads a file with a UTF-8 mark, and only such a file
    if (decoded)
        s->setIniCodec("UTF-8");
}

QVariant valueAsSaved(const QSettings &s, const QString &key)
{
    s.allKeys();
    return s.value(key);
}

QList<QByteArray> iniLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    int from = 0;
    for (int i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\n' && c != '\r')
            continue;
        lines << bytes.mid(from, i - from);
        if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
            ++i;
        from = i + 1;
    }
    if (from < bytes.size())
        lines << bytes.mid(from);
    return lines;
}

bool isGroupLine(const QByteArray &line)
{
    return line.trimmed().startsWith('[');
}

namespace {
QString ownFile(const QString &folder, const char *kind, int line)
{
    return QDir(folder).filePath(QStringLiteral("%1%2.ini").arg(QLatin1String(kind)).arg(line));
}

// What QSettings reads as `key` of `bytes` alone, in the file `file`; an
// invalid value, and *why says why, where the file could not be written or
// read.
QVariant readAlone(
    const QString &file, const QByteArray &bytes, bool decoded, const QString &key, SaveResult *why)
{
    const SaveResult written = saving::writeCopy(file, bytes);
    if (!written.ok()) {
        *why = saving::copyNotRead(file, false, describeFailure(written));
        return QVariant();
    }
    QVariant value;
    {
        QSettings s(file, QSettings::IniFormat);
        setTextCodec(&s, decoded);
        value = valueAsSaved(s, key);
        *why = saving::settingsNotRead(s);
    }
    QFile::remove(file);
    return why->ok() ? value : QVariant();
}

// Whether `line` may name a key whose last name is `name` (lower case):
// it holds that name in any letters, or a "%" escape before its first "=",
// where the name may stand escaped. (A quote or a "\" that carries a key
// past that "=" stays in its name, which is then no key of ours.)
bool mayName(const QByteArray &line, const QByteArray &name)
{
    const int equals = line.indexOf('=');
    if (equals < 0)
        return false;
    const int percent = line.indexOf('%');
    return (percent >= 0 && percent < equals) || line.toLower().contains(name);
}
} // namespace

QList<KeyLine> keyLines(
    const IniText &text, const QString &key, const QString &folder, SaveResult *why)
{
    *why = SaveResult();
    const QByteArray name = key.section(QLatin1Char('/'), -1).toUtf8().toLower();
    const QList<QByteArray> lines = iniLines(text.bytes);
    QList<KeyLine> found;
    int header = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (isGroupLine(line)) {
            header = i;
            continue;
        }
        if (!mayName(line, name))
            continue;
        // a blank line between: a header ending in "\" runs on into that
        // alone, as into the next line of the file
        const QByteArray alone = (header < 0 ? QByteArray() : lines[header] + "\n\n") + line + '\n';
        const QVariant value
            = readAlone(ownFile(folder, "line", i + 1), alone, text.decoded, key, why);
        if (!why->ok())
            return {};
        if (value.isValid())
            found.append({ i + 1, value });
    }
    return found;
}

int lineReadIn(const IniText &text, int line, const QString &folder, SaveResult *why)
{
    *why = SaveResult();
    // a key after it that QSettings reads only where that line ends where
    // it stands
    const QString probe = QStringLiteral("lineReadIn/probe");
    const QList<QByteArray> lines = iniLines(text.bytes);
    int first = line;
    while (first > 1 && !isGroupLine(lines[first - 2])) {
        const QByteArray before = lines[first - 2] + "\n[lineReadIn]\nprobe=1\n";
        const QVariant read
            = readAlone(ownFile(folder, "runs", first - 1), before, text.decoded, probe, why);
        if (!why->ok())
            return 0;
        if (read.toString() == QLatin1String("1"))
            break;
        --first;
    }
    return first;
}
