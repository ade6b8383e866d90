#pragma once

#include <QByteArray>
#include <QFile>

// The resident memory of this process, in kB, or -1 when it cannot be read.
inline long long residentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // Read whole: a file of /proc has no size, so atEnd() holds from the start.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}
