#pragma once

// A small file system of the test's own, for a full disk or a read-only
// folder: a tmpfs mounted at a folder, gone again with the object. Only
// where the test may mount one (as root); mounted() tells.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>

namespace orbelin::test {

class Tmpfs {
public:
    Tmpfs(const QString &dir, const char *options)
        : m_dir(QFile::encodeName(dir))
    {
        QDir().mkpath(dir);
        m_mounted = ::mount("tmpfs", m_dir.constData(), "tmpfs", 0, options) == 0;
        if (!m_mounted)
            m_error = std::strerror(errno);
    }
    ~Tmpfs()
    {
        if (m_mounted)
            ::umount2(m_dir.constData(), MNT_DETACH);
    }
    Tmpfs(const Tmpfs &) = delete;
    Tmpfs &operator=(const Tmpfs &) = delete;

    bool mounted() const { return m_mounted; }
    std::string error() const { return m_error; }
    bool remountReadOnly()
    {
        return ::mount("tmpfs", m_dir.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QByteArray m_dir;
    bool m_mounted = false;
    std::string m_error;
};

} // namespace orbelin::test
