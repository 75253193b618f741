// Which libraries of the OpenGL stack a process has mapped, read from its /proc maps.
#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace kestrin::testing {

// The GL stack's own libraries: libGL, the GLX and EGL vendor libraries, Mesa's DRI drivers and
// shared pieces, LLVM, and the toolkit's GL-drawn scene graph and web engine. (Qt's GUI library
// links only glvnd's small dispatchers, which load no driver by themselves.)
inline QStringList glLibrariesMapped(const QString &process)
{
    static const QRegularExpression glLibrary(QStringLiteral(
        R"((^|/)(libGL\.so|libGLX_\w+\.so|libEGL_\w+\.so|libglapi\.so|libgallium|libLLVM|\w+_dri\.so|libQt6WebEngine|libQt6Quick))"));
    QFile maps(QStringLiteral("/proc/%1/maps").arg(process));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(unreadable) ") + maps.fileName()};
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = QString::fromUtf8(line.mid(slash));
        if (glLibrary.match(path).hasMatch() && !found.contains(path))
            found.append(path);
    }
    return found;
}

}  // namespace kestrin::testing
