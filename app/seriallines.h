#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QSettings;

inline QString serialKey()
{
    return QStringLiteral("PluginMW/qrCodeStr");
}

// The QR serial's lines in config.ini's bytes: those QSettings reads as
// "PluginMW/qrCodeStr" where each stands alone under its group's header
// (QSettings itself reads each, in a small file of its own in `scratch`).
// A file an editor saved as UTF-16, or with a UTF-8 byte-order mark, is
// read as its text: an editor's "Unicode" still holds the numbers drawn.
struct SerialLine
{
    int line = 0; // from 1, counted as QSettings ends lines
    // The number QSettings reads there; where it reads none, the digits
    // its value starts with (a line damaged after them). Up to INT_MAX, 0
    // for none.
    int number = 0;
};
QList<SerialLine> serialLines(const QByteArray &bytes, const QString &scratch);

// The highest number those lines hold: numbers drawn, also where a line is
// damaged after its digits or joined to the one before it; 0 when none
// does.
int serialInBytes(const QByteArray &bytes, const QString &scratch);

// The first serial line whose number QSettings does not read as the serial
// of the whole file `read` (another line's, none at all): the line it is
// read in, from 1; 0 when every such line reads as it stands. Saved over,
// that file would lose what was written there. `read` is a save's copy:
// its folder takes the scratch files.
int serialNotReadAsWritten(const QSettings &read, const QByteArray &bytes);
