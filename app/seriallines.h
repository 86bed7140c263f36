#pragma once

#include "saveresult.h"

#include <QByteArray>
#include <QString>

class QSettings;

inline QString serialKey()
{
    return QStringLiteral("PluginMW/qrCodeStr");
}

// The stored serial as a save reads it, every group of the file parsed (a
// "PluginMW\qrCodeStr=" line under [General] counts too): the one reading
// of it for the panel's box, the look before a mark, the floor and the
// start's judge. False, and *serial untouched, where it holds no number.
bool readSerial(const QSettings &s, int *serial);

// The highest number that config.ini's lines hold as the serial: each line
// that QSettings reads as "PluginMW/qrCodeStr" where it stands alone under
// its group's header (QSettings itself reads each, in a small file of its
// own in `scratch`). Numbers drawn count also where a line is damaged after
// its digits (its leading digits) or joined to the one before it; a file an
// editor saved as UTF-16, or with a UTF-8 byte-order mark, is read as its
// text. 0 when no line holds one. Where a line could not be read, nothing
// is known: 0, and *why says why.
int serialInBytes(const QByteArray &bytes, const QString &scratch, SaveResult *why);

// The first serial line whose number QSettings does not read as the serial
// of the whole file `read` (another line's, none at all): the line it is
// read in, from 1; 0 when every such line reads as it stands. Saved over,
// that file would lose what was written there. `read` is a save's copy:
// its folder takes the scratch files. 0, and *why says why, where a line
// could not be read.
int serialNotReadAsWritten(const QSettings &read, const QByteArray &bytes, SaveResult *why);
