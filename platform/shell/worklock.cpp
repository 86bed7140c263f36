#include "worklock.h"

#include "saveresult_p.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QThread>
#include <QtMath>

#include <cerrno>
#include <system_error>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX // keeps std::min and std::max usable
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// How long each hold of a work file's lock lasted: what other copies of the
// program that want the file wait for.
Q_LOGGING_CATEGORY(lcLock, "vemo.lock", QtWarningMsg)

WorkLock::WorkLock(const QString &file)
    : name(file + QStringLiteral(".lock"))
    , file(name)
{
    // Qt would judge a lock's age on this machine's clock, which may differ
    // from the file system's by more than any stale time (a share whose
    // server's clock differs, a step of either clock): then every lock just
    // made looks old. Qt takes over only a lock naming a process that is
    // gone, its own test with no clock; age is takeOver()'s, on the file
    // system's clock.
    this->file.setStaleLockTime(0);
}

WorkLock::~WorkLock()
{
    unlock();
}

namespace {
LockWaitHook &waitHook()
{
    static LockWaitHook hook;
    return hook;
}

// Tells the hook of a wait from its first nap to the lock's return.
class WaitShown
{
public:
    WaitShown() = default;
    WaitShown(const WaitShown &) = delete;
    WaitShown &operator=(const WaitShown &) = delete;
    ~WaitShown()
    {
        if (shown && waitHook())
            waitHook()(false);
    }
    void show()
    {
        if (!shown && waitHook())
            waitHook()(true);
        shown = true;
    }

private:
    bool shown = false;
};

// What stands at a lock's path and is no lock file: a folder, say, which no
// holder removes. Waiting for it would end as "locked by another program".
bool notLockFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() || (info.exists() && !info.isFile());
}
} // namespace

void setLockWaitHook(const LockWaitHook &hook)
{
    waitHook() = hook;
}

LockWaitHook lockWaitHook()
{
    return waitHook();
}

namespace {
constexpr int judgeEveryMs = 1000;
// How deep guards left by killed copies are taken over: "<lock>.rmlock"
// under a guard of its own, "<lock>.rmlock.rmlock" without one.
constexpr int guardLevels = 2;

// Tests: runs at each step of a take-over.
std::function<void(TakeOverStep)> takeOverHook;

void reached(TakeOverStep step)
{
    if (takeOverHook)
        takeOverHook(step);
}

// The time of a file as the file system keeps it, which may differ from
// this machine's clock (a share on a server whose clock differs, a step of
// either clock).
qint64 fileMs(const QFileInfo &info)
{
    return info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
}

// Removes a lock file that no holder holds, tested just before the removal
// as Qt's own take-over tests it: Qt's holder keeps an flock and a record
// lock on its lock file (on Windows, its open handle keeps the file from
// being removed). A copy stopped before it wrote its process id holds an
// empty file so. Only the file judged, of `madeMs` and `size`: not one
// another copy has made in its place since.
bool removeUnheld(const QString &lockFile, qint64 madeMs, qint64 size)
{
#ifdef Q_OS_WIN
    const QFileInfo info(lockFile);
    if (!info.isFile() || info.size() != size || fileMs(info) != madeMs)
        return false;
    reached(TakeOverStep::BeforeRemoval);
    return QFile::remove(lockFile);
#else
    const QByteArray path = QFile::encodeName(lockFile);
    // for writing, as Qt opens it: a record lock for writing needs that
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // the flock for other processes on this machine, the record lock for
    // those on a network folder's other machines
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    bool unheld = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fcntl(fd, F_SETLK, &whole) == 0;
    if (unheld)
        reached(TakeOverStep::BeforeRemoval);
    // and still the file at that name: not one its holder removed meanwhile
    // and another copy made in its place, which is seconds younger
    struct stat opened = {};
    struct stat named = {};
    unheld = unheld && ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino && opened.st_size == size
        && qint64(opened.st_mtime) == qFloor(madeMs / 1000.0);
    const bool removed = unheld && ::unlink(path.constData()) == 0;
    ::close(fd);
    return removed;
#endif
}

// The file system's time now, of a file made beside `path` just now and
// removed again; false where none can be made.
bool fileSystemNow(const QString &path, qint64 *nowMs)
{
    QTemporaryFile probe(path + QStringLiteral(".XXXXXX"));
    if (!probe.open())
        return false;
    *nowMs = fileMs(QFileInfo(probe.fileName()));
    return true;
}

// Qt's tryLock, but not where a guard "<path>.rmlock" stands beside the
// lock file: before it took over a lock naming a process that is gone, Qt
// would judge the guard's age by this machine's clock. takeOver() judges it.
// *guarded tells that it was not tried.
bool tryLockUnjudged(QLockFile *lock, const QString &path, bool *guarded)
{
    *guarded = QFileInfo::exists(path) && QFileInfo::exists(path + QStringLiteral(".rmlock"));
    return !*guarded && lock->tryLock(0);
}

// Removes the lock file `path` where it is abandoned and held by nobody: an
// empty one (a copy killed while it made it) once it is abandonedLockMs
// old, any other once it is `oldMs` old, on the file system's clock. Judged
// under its guard "<path>.rmlock", which Qt's own take-over takes too, and
// against the guard's time, written just now on that clock. A guard found
// standing is judged so in turn (a copy may have been killed while it held
// one); the last of `levels` against a file made beside it just now and
// without a guard, so that no guard is left that nothing would judge. True
// where a lock or a guard was removed.
bool takeOver(const QString &path, qint64 oldMs, int levels)
{
    // Judged without opening it: a live holder's lock is left unread (on
    // Windows a reader keeps its holder from removing it).
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const qint64 madeMs = fileMs(info);
    const qint64 size = info.size();
    const QString guardPath = path + QStringLiteral(".rmlock");
    QLockFile guard(guardPath);
    guard.setStaleLockTime(0);
    qint64 nowMs = 0;
    if (levels > 0) {
        bool guarded = false;
        if (!tryLockUnjudged(&guard, guardPath, &guarded)) {
            // another copy judges it now, or one was killed while it did
            return takeOver(guardPath, abandonedLockMs, levels - 1);
        }
        reached(TakeOverStep::GuardTaken);
        // Nothing is judged where the guard's time cannot be read back.
        const QFileInfo written(guardPath);
        if (!written.exists())
            return false;
        nowMs = fileMs(written);
    } else if (!fileSystemNow(path, &nowMs)) {
        return false;
    }
    // In either direction: a lock made a moment ago is never old, whatever
    // this machine's clock says.
    const qint64 age = qAbs(nowMs - madeMs);
    return age >= (size == 0 ? abandonedLockMs : oldMs) && removeUnheld(path, madeMs, size);
}
} // namespace

SaveResult WorkLock::lock(int waitMs)
{
    const QDeadlineTimer deadline(qMax(waitMs, 0));
    WaitShown waiting;
    QElapsedTimer sinceJudgement;
    for (;;) {
        // Before Qt's own take-over, which would remove a link to a lock
        // naming a process that is gone.
        for (const QString &path : { name, name + QStringLiteral(".rmlock") }) {
            if (notLockFile(path)) {
                SaveResult r;
                r.cause = SaveResult::NotLockFile;
                r.detail = path;
                return r;
            }
        }
        // from the making of the lock file: the others wait for that too
        held.start();
        errno = 0;
        bool guarded = false;
        if (tryLockUnjudged(&file, name, &guarded))
            return SaveResult();
        if (!guarded && file.error() != QLockFile::LockFailedError) {
            // the lock file could not be made or written (a full disk)
#ifdef Q_OS_WIN
            const QString said
                = QString::fromStdString(std::system_category().message(int(GetLastError())));
#else
            const QString said;
#endif
            return saving::failure(name, 0, errno, said);
        }
        // At the first turn that finds it held, then once a second: each
        // judgement writes a guard file, and most holds last milliseconds.
        if (!sinceJudgement.isValid() || sinceJudgement.hasExpired(judgeEveryMs)) {
            sinceJudgement.start();
            if (takeOver(name, lastResortLockMs, guardLevels))
                continue;
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0) {
            SaveResult r;
            r.cause = SaveResult::Locked;
            return r;
        }
        waiting.show();
        // Short, uneven naps: holders keep it for milliseconds, and copies
        // that wait together do not all try at the same moment.
        QThread::msleep(ulong(qMin<qint64>(left, QRandomGenerator::global()->bounded(5, 25))));
    }
}

void WorkLock::unlock()
{
    if (!file.isLocked())
        return;
    file.unlock();
    qCDebug(lcLock, "%s held %lld us", qUtf8Printable(QFileInfo(name).fileName()),
        static_cast<long long>(held.nsecsElapsed() / 1000));
}

void setTakeOverHook(const std::function<void(TakeOverStep)> &hook)
{
    takeOverHook = hook;
}
