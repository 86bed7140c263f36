#pragma once

// Shared helpers of the main-window tests: a fresh work folder per test and
// recorders in place of the restart program, the process exit and the boxes.

#include "dialogs.h"
#include "process.h"
#include "savefile.h"
#include "workfolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSettings>
#include <QSpinBox>
#include <QStringList>
#include <QWidget>

#include <memory>

struct Recorder
{
    QList<int> exits;
    QList<QStringList> starts; // program, then its arguments
    QList<dialogs::Message> messages;
    QMessageBox::StandardButton answer = QMessageBox::Yes;

    void install()
    {
        setExitHook([this](int code) { exits << code; });
        setStartDetachedHook([this](const QString &program, const QStringList &args) {
            starts << (QStringList() << program << args);
            return true;
        });
        dialogs::setMessageHook([this](const dialogs::Message &m) {
            messages << m;
            return answer;
        });
    }

    static void uninstall()
    {
        setExitHook({});
        setStartDetachedHook({});
        dialogs::setMessageHook({});
    }
};

inline void freshWorkFolder()
{
    QDir(workFolder()).removeRecursively();
    QDir().mkpath(publicDocumentsFolder());
}

// Writes config.ini (creating the work folder) with the given keys.
inline void writeConfig(const QVariantMap &keys)
{
    QDir().mkpath(workFolder());
    QSettings s(settingsFile(), QSettings::IniFormat);
    for (auto it = keys.begin(); it != keys.end(); ++it)
        s.setValue(it.key(), it.value());
}

// A row's fault "copy <name> <how> [<n>]" refuses the n-th (first) copy
// that a save or a check reads (see setCopyHook) whose name starts with
// <name>, as a virus scanner or a full disk would: <how> is "write" (a
// folder at its name before it is written), "read" (a folder in its place
// once it is written) or "gone" (removed once it is written). Any other
// fault refuses nothing. What is returned gets the refused copy's path.
// Until setCopyHook({}).
inline std::shared_ptr<QString> refuseCopy(const QString &fault)
{
    auto refused = std::make_shared<QString>();
    if (!fault.startsWith("copy "))
        return refused;
    const QString name = fault.section(' ', 1, 1);
    const QString how = fault.section(' ', 2, 2);
    const int nth = qMax(1, fault.section(' ', 3, 3).toInt());
    setCopyHook([=, seen = 0](CopyStep step, const QString &file) mutable {
        if (!refused->isEmpty() || !QFileInfo(file).fileName().startsWith(name)
            || (step == CopyStep::BeforeWrite) != (how == "write") || ++seen < nth)
            return;
        *refused = file;
        if (how != "write")
            QFile::remove(file);
        if (how != "gone")
            QDir().mkdir(file);
    });
    return refused;
}

// A file's bytes as they stand (no line ends dropped), or nothing.
inline QString fileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

inline QWidget *topLevel(const QString &objectName)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == objectName)
            return w;
    }
    return nullptr;
}

template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

// Sets panel widgets by object name, whatever their kind.
inline void set(QWidget *w, const QVariantMap &values)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        QWidget *c = child<QWidget>(w, it.key().toLatin1().constData());
        if (auto *box = qobject_cast<QComboBox *>(c))
            box->setCurrentIndex(it.value().toInt());
        else if (auto *check = qobject_cast<QAbstractButton *>(c))
            check->setChecked(it.value().toBool());
        else if (auto *spin = qobject_cast<QDoubleSpinBox *>(c))
            spin->setValue(it.value().toDouble());
        else
            qobject_cast<QSpinBox *>(c)->setValue(it.value().toInt());
    }
}
