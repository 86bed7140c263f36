#pragma once

#include <QString>

// What became of a write to a file of the work folder, or of taking its
// lock: the cause, in words the user can act on.
struct SaveResult
{
    enum Cause
    {
        Saved,
        Locked, // another program holds the settings file's lock
        IsFolder,
        ReadOnly,
        DiskFull,
        NameTooLong,
        NotWhole, // holds what no save writes: saving over it would fail for good
        NotLockFile, // something else stands where a lock file goes
        NotOurFolder, // a link or a file stands where a folder of the program's own goes
        NotRead, // a copy read to choose what to write could not be written or read
        Other
    };
    Cause cause = Saved;
    // the system's words, for Other; the path, for NotLockFile and
    // NotOurFolder; the line's text, for NotWhole with a line; the copy's
    // path and why, for NotRead
    QString detail;
    int line = 0; // NotWhole: the first line that does not read back (from 1)
    bool ok() const { return cause == Saved; }
};

// The cause in the user's words, in the interface language.
QString describeFailure(const SaveResult &result);
