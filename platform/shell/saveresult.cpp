/*
 * Turns a failed save into a SaveResult and a SaveResult into words for the user. failure() first
 * trusts the system's error code, then guesses from the state of the file, its folder and its
 * volume. copyNotRead() covers a scratch copy that could not be written or read back.
 * describeFailure() maps each cause to a translated phrase, and falls back to the stored detail.
 */
#include "saveresult.h"

#include "saveresult_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

namespace {

// On Windows the limit is 259 characters for the whole absolute path. Elsewhere it is 4095 local
// 8-bit bytes for the path, or 255 bytes for any one part, so a single 300-byte name is too long.
bool nameTooLong(const QString &file)
{
    const QString path = QFileInfo(file).absoluteFilePath();
#ifdef Q_OS_WIN
    return path.size() > 259;
#else
    if (path.toLocal8Bit().size() > 4095)
        return true;
    for (const QString &part : path.split('/'))
        if (part.toLocal8Bit().size() > 255)
            return true;
    return false;
#endif
}

} // namespace

namespace saving {

SaveResult copyNotRead(const QString &file, bool written, const QString &words)
{
    SaveResult r;
    r.cause = SaveResult::NotRead;
    // `written` true means the copy was written but could not be read back, so it picks the "could
    // not be read" wording.
    r.detail = (written ? QCoreApplication::translate("SaveFile", "%1 could not be read: %2")
                        : QCoreApplication::translate("SaveFile", "%1 could not be written: %2"))
                   .arg(QDir::toNativeSeparators(file), words);
    return r;
}

SaveResult failure(const QString &file, qint64 bytes, int err, const QString &said)
{
    SaveResult r;
    // A nonzero code's system text wins over `said`, which is used only when there is no code.
    r.detail = err ? qt_error_string(err) : said;
    const QFileInfo info(file);
    const QFileInfo folder(info.absolutePath());
    const QStorageInfo volume(info.absolutePath());
    // The checks run in order and the first match wins, so a folder counts before a long name, and
    // EACCES on a full disk reports ReadOnly. With no code, 1000 bytes count as DiskFull when
    // under 66536 bytes are available.
    if (info.isDir() || err == EISDIR)
        r.cause = SaveResult::IsFolder;
    else if (err == ENAMETOOLONG || nameTooLong(file))
        r.cause = SaveResult::NameTooLong;
    else if (err == EROFS || err == EACCES || err == EPERM
        || (volume.isValid() && volume.isReadOnly()) || (info.exists() && !info.isWritable())
        || (folder.exists() && !folder.isWritable()))
        r.cause = SaveResult::ReadOnly;
    // a little room is not enough: the volume also needs blocks for the copy
    else if (err == ENOSPC
        || (volume.isValid() && volume.bytesAvailable() < bytes + (qint64(64) << 10)))
        r.cause = SaveResult::DiskFull;
    else
        r.cause = SaveResult::Other;
    return r;
}

} // namespace saving

QString describeFailure(const SaveResult &result)
{
    switch (result.cause) {
    case SaveResult::Saved:
        return QString();
    case SaveResult::Locked:
        return QCoreApplication::translate("SaveFile", "the file is locked by another program");
    case SaveResult::IsFolder:
        return QCoreApplication::translate("SaveFile", "a folder has its name");
    case SaveResult::ReadOnly:
        return QCoreApplication::translate("SaveFile", "the file or its folder is read-only");
    case SaveResult::DiskFull:
        return QCoreApplication::translate("SaveFile", "the disk is full");
    case SaveResult::NameTooLong:
        return QCoreApplication::translate("SaveFile", "the path is too long");
    case SaveResult::NotWhole:
        if (result.line > 0)
            return QCoreApplication::translate("SaveFile", "line %1, \"%2\"")
                .arg(result.line)
                .arg(result.detail);
        return QCoreApplication::translate(
            "SaveFile", "it holds bytes that no settings file holds");
    case SaveResult::NotLockFile:
        return QCoreApplication::translate("SaveFile", "%1 is not a lock file: remove it to go on")
            .arg(QDir::toNativeSeparators(result.detail));
    case SaveResult::NotOurFolder:
        return QCoreApplication::translate(
            "SaveFile", "%1 is not a folder of this program: remove it to go on")
            .arg(QDir::toNativeSeparators(result.detail));
    case SaveResult::NotRead:
    case SaveResult::Other:
        break;
    }
    // NotRead, Other and any cause that reaches here show the detail, or "unknown error" when it
    // is empty.
    return result.detail.isEmpty() ? QCoreApplication::translate("SaveFile", "unknown error")
                                   : result.detail;
}
