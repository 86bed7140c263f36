#pragma once

// For this folder's own files only.

#include "saveresult.h"

namespace saving {

// Why writing `bytes` to `file` failed: from the system's error code `err`
// where it survives the failing call, else from the file's and the volume's
// state; `said` gives the words where there is no code.
SaveResult failure(const QString &file, qint64 bytes, int err, const QString &said);

// NotRead: `file`, a copy read to choose what to write, could not be
// written, or was `written` and could not be read, for the reason `words`.
SaveResult copyNotRead(const QString &file, bool written, const QString &words);

} // namespace saving
