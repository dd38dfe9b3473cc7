// A program that shares a data folder's settings file, as the main program and the manager do: it starts
// at a given time, takes the settings file over and writes its own section many times.
// Arguments: data folder, section, number of writes, start time (milliseconds since the epoch).

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include "common/inifile.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) return 2;
    const QString section = args[2];
    const int writes = args[3].toInt();
    const qint64 startAt = args[4].toLongLong();
    while (QDateTime::currentMSecsSinceEpoch() < startAt) QThread::usleep(100);

    kv::setAppProfileName(kv::settingsFileIn(args[1]));
    for (int i = 0; i < writes; ++i) {
        kv::SetIniS(section, QStringLiteral("Value%1").arg(i), QString::number(i));
        kv::GetIniS(section, QStringLiteral("Default%1").arg(i), QString::number(i));
    }
    return 0;
}
