#pragma once

#include "saveresult.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

class QSettings;

// Every file the program writes goes through here, so that a full disk, a
// read-only folder or a kill midway never leaves a file empty or half
// written: a file is replaced whole or left as it was, and a failure says why.

// Replaces `file` with `bytes`, or leaves it as it was.
SaveResult saveWholeFile(const QString &file, const QByteArray &bytes);

using SettingValues = QList<QPair<QString, QVariant>>;

// Sets the keys in the INI file, keeping every other key it holds. Waits at
// most lockMs for the file's lock (QSettings alone would wait for ever).
SaveResult saveSettings(const QString &iniFile, const SettingValues &values, int lockMs);

// What a chooser picks: the values to set, or why none could be picked (a
// reading of the file that failed), and then nothing is written.
struct Chosen
{
    Chosen(SettingValues values = SettingValues())
        : values(std::move(values))
    {
    }
    Chosen(const SaveResult &why)
        : why(why)
    {
    }
    SettingValues values;
    SaveResult why;
};

// As saveSettings, with the values chosen from the file as it stands while the
// lock is held, so that what another copy of the program saved is seen. The
// chooser is not called when the file cannot be had (locked, a folder, unreadable).
// It gets the file as QSettings reads it and its bytes as they were found.
// Where it cannot choose, the save fails with its reason.
using SettingsChooser = std::function<Chosen(const QSettings &stored, const QByteArray &bytes)>;
SaveResult updateSettings(const QString &iniFile, const SettingsChooser &choose, int lockMs);

// Tests: called with the path of each copy that a save or a check reads
// (the staged copy, a line read alone, the set-aside's copy of the old
// file), before it is written and once it is written, before it is read.
enum class CopyStep
{
    BeforeWrite,
    Written,
};
void setCopyHook(const std::function<void(CopyStep step, const QString &file)> &hook);

// A folder of the save's own, beside the copy of the file that the
// chooser's QSettings reads: for the chooser's scratch files, which go with
// it.
QString scratchFolder(const QSettings &stored);
