#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QSettings;

inline QString serialKey()
{
    return QStringLiteral("PluginMW/qrCodeStr");
}

// The QR serial's lines in config.ini's bytes: what QSettings reads as
// "PluginMW/qrCodeStr" where the line stands alone. A line in the group
// [PluginMW]; "PluginMW\qrCodeStr" or "PluginMW/qrCodeStr" before any
// group or in [General]. Other groups and ";" comments hold none.
struct SerialLine
{
    int number = 0; // the digits its value starts with, up to INT_MAX; 0 for none
    // The line QSettings reads it as part of, from 1 (counted by line
    // feeds): the first of those that a "\" at their end joins to it, else
    // itself.
    int readIn = 0;
};

// A file saved as UTF-16 or with a UTF-8 byte-order mark is read as its
// text: an editor's "Unicode" still holds the numbers drawn.
QList<SerialLine> serialLines(const QByteArray &bytes);

// The highest number those lines start with: numbers drawn, also where a
// line is damaged after its digits or joined to the one before it; 0 when
// none does.
int serialInBytes(const QByteArray &bytes);

// The first serial line whose number QSettings does not read as the serial
// (another line's, none at all): the line it is read in, from 1; 0 when
// every such line reads as it stands. Saved over, that file would lose what
// was written there.
int serialNotReadAsWritten(const QSettings &read, const QByteArray &bytes);
