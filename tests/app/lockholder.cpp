// Holds a work file's lock as a copy of the program holds it (Qt's lock
// file), then empties the file and dates it back: what a copy stopped
// between making its lock file and writing its process id into it leaves.
// With "record", only a record lock (fcntl) is held on it, as a holder on a
// network folder's other machine holds it. Prints "held" and waits to be
// killed.
//
//   lockholder LOCKFILE AGE_SECONDS [record]

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLockFile>
#include <QThread>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#endif

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: lockholder LOCKFILE AGE_SECONDS\n");
        return 2;
    }
    const QString path = QFile::decodeName(argv[1]);
    const bool record = argc > 3 && qstrcmp(argv[3], "record") == 0;
    QLockFile lock(path);
    if (!record && !lock.tryLock(0))
        return 1;
    const QDateTime dated = QDateTime::currentDateTime().addSecs(-QByteArray(argv[2]).toInt());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | (record ? QIODevice::NewOnly : QIODevice::Append))
        || !file.resize(0) || !file.setFileTime(dated, QFileDevice::FileModificationTime))
        return 1;
    if (record) {
#ifdef Q_OS_UNIX
        // on the file's own handle: closing any other would let it go
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (::fcntl(file.handle(), F_SETLK, &whole) != 0)
            return 1;
#else
        return 2; // a record lock is Unix's
#endif
    } else {
        file.close();
    }
    std::printf("held\n");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(60);
}
