#pragma once

// What QSettings reads of an INI file, line by line. Three things are
// decided here, as Qt's reader decides them:
// - where a line ends: at LF, CR or CR LF (iniLines);
// - which lines are group headers: "[" first after blanks, where Qt starts
//   a group whatever follows (isGroupLine);
// - which lines need not be asked about: one without "=" sets no key, and
//   one without the key's last name in any letters and without a "%"
//   escape before its first "=" cannot name it (keyLines).
// The rest of what a line means (the group its header names, escapes,
// quotes, letter case, its value) QSettings reads itself: each line left
// is read alone under its group's header, from a small file of its own.
// What a line sets depends on nothing more but whether the line before it
// runs on into it, and that too is asked of QSettings (lineReadIn).

#include "saveresult.h"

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

// Sets the codec with which `s`, opened on a copy of an IniText's bytes, is
// to parse them (`decoded` as the IniText says). Before any value is asked
// of it: QSettings parses a group when it is first read.
void setTextCodec(QSettings *s, bool decoded);

// `key` as a save reads it: every group of the file parsed first. value()
// alone looks for a key only in the group its name starts with, not in
// [General], where a line "Group\key=" also sets it.
QVariant valueAsSaved(const QSettings &s, const QString &key);

// The lines of `bytes` as QSettings ends them: at LF, CR or CR LF.
QList<QByteArray> iniLines(const QByteArray &bytes);

// A group's header: "[" first, after blanks.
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
// first "=". Each is read from a file of its own in `folder`. Where one
// cannot be written or read there, nothing is known of the key: the list is
// empty and *why says why.
QList<KeyLine> keyLines(
    const IniText &text, const QString &key, const QString &folder, SaveResult *why);

// The line (from 1) that QSettings reads `line` as part of: the first of
// those before it that each run on into the next (a "\" at the end, a
// quote left open), else `line` itself. Asked line by line in `folder`; 0,
// and *why says why, where one of those could not be asked.
int lineReadIn(const IniText &text, int line, const QString &folder, SaveResult *why);
