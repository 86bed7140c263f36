#pragma once

// What QSettings reads of an INI file line by line, asked of QSettings
// itself: each line is read alone, from a small file of its own, so that
// no second reading of the format stands beside Qt's.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

class QSettings;

// An INI file's bytes as QSettings is to read them. One that an editor
// saved with a byte-order mark ("Unicode": UTF-16, or UTF-8 with a mark) is
// its text in UTF-8, without the mark: QSettings reads UTF-16 as bytes, and
// the mark before a key on the first line as part of its name.
struct IniText
{
    QByteArray bytes;
    bool decoded = false; // from a file with a byte-order mark: read as UTF-8
};
IniText iniText(const QByteArray &fileBytes);

// Has `s`, opened on a copy of an IniText's bytes, read them as the text
// they are (`decoded` as the IniText says). Before anything is read of it.
void readAsText(QSettings *s, bool decoded);

// `key` as QSettings reads it of the whole file, as a save writes it. Its
// value() alone looks for a key only in the group its name starts with,
// not in [General], where a line "Group\key=" also sets it.
QVariant readWhole(const QSettings &s, const QString &key);

// The lines of `bytes` as QSettings ends them: at LF, CR or CR LF.
QList<QByteArray> iniLines(const QByteArray &bytes);

// A group's header: "[name]".
bool isGroupLine(const QByteArray &line);

// A line that QSettings reads as holding `key` where it stands alone
// under the group header it stands under, and the value it reads there.
struct KeyLine
{
    int line = 0; // from 1
    QVariant value;
};

// Every such line of `text`. Only lines that may name the key are read: a
// "=" in them, and the key's last name in any letters, or a "%" before the
// first "=". Each is read from a file of its own in
// `folder`; one that cannot be written there is left out.
QList<KeyLine> keyLines(const IniText &text, const QString &key, const QString &folder);

// The line (from 1) that QSettings reads `line` as part of: the first of
// those before it that each run on into the next (a "\" at the end, a
// quote left open), else `line` itself. Asked line by line in `folder`.
int lineReadIn(const IniText &text, int line, const QString &folder);
