#include "index_failure_notice.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app_dirs.h"
#include "db.h"

#include "ui/controls/catalogue_qml.h"
#include "ui/search/search_page.h"
#include "uncaught.h"

namespace orbelin {

namespace {

// The notices of the shells that stand, each its shell's.
QList<IndexFailureNotice *> &notices()
{
    static QList<IndexFailureNotice *> all;
    return all;
}

} // namespace

IndexFailureNotice::IndexFailureNotice(QObject *parent)
    : FrameNotice(parent)
{
    notices().append(this);
    // A failure met before a page stood is shown on the first.
    connect(this, &FrameNotice::pageFrameChanged, this, &IndexFailureNotice::tell);
}

IndexFailureNotice::~IndexFailureNotice()
{
    notices().removeOne(this);
}

namespace {

QString lowerFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

// Why the installation failed, in words that fit the rest of the sentence:
// the system's reason (the message of a failed system call begins with it)
// and the folder it happened in, else the failure's own first line.
QString causeOf(std::exception_ptr cause)
{
    std::string what = "unknown error";
    try {
        std::rethrow_exception(cause);
    } catch (const std::exception &e) {
        what = e.what();
    } catch (...) {
    }
    const QString text = QString::fromStdString(what).section(QLatin1Char('\n'), 0, 0);
    const QString folder = QDir::toNativeSeparators(platform::databasesDirectory());
    const auto saysErrno = [&text](int error) {
        return text.startsWith(QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char(':'));
    };
    if (saysErrno(ENOSPC))
        return QStringLiteral("no space left on the disk of ") + folder;
    if (saysErrno(EDQUOT))
        return QStringLiteral("disk quota exceeded for ") + folder;
    if (saysErrno(EROFS))
        return folder + QStringLiteral(" is on a read-only file system");
    if (saysErrno(EACCES) || saysErrno(EPERM))
        return QStringLiteral("permission denied in ") + folder;
    for (const int error : {EIO, ENOTDIR, EISDIR, ENAMETOOLONG, EMFILE, ENFILE, ENOMEM, ELOOP}) {
        if (saysErrno(error))
            return lowerFirst(QString::fromLocal8Bit(std::strerror(error))) + QStringLiteral(" in ") + folder;
    }
    // The databases folder cannot be made: something else lies there.
    const QFileInfo place(platform::databasesDirectory());
    if (text.startsWith(QStringLiteral("cannot create ")) && place.exists() && !place.isDir())
        return folder + QStringLiteral(" is not a folder");
    QString said = lowerFirst(text);
    while (said.endsWith(QLatin1Char('.')))
        said.chop(1);
    return said;
}

} // namespace

QString IndexFailureNotice::message(std::exception_ptr failure)
{
    bool repairing = false;
    std::exception_ptr cause = failure;
    try {
        std::rethrow_exception(failure);
    } catch (const IndexUnavailable &e) {
        repairing = e.repairing();
        if (e.cause())
            cause = e.cause();
    } catch (...) {
    }
    return (repairing ? QStringLiteral("The icon index could not be repaired: ")
                      : QStringLiteral("The icon index could not be installed: "))
        + causeOf(cause);
}

void IndexFailureNotice::report(std::exception_ptr failure)
{
    const QString text = message(failure);
    for (IndexFailureNotice *notice : std::as_const(notices())) {
        if (notice->told() || !notice->m_pending.isEmpty())
            continue;
        notice->m_pending = text;
        // After what is being done now: a failure met as the first page is
        // being made is shown on that page, once it stands on top.
        QMetaObject::invokeMethod(notice, &IndexFailureNotice::tell, Qt::QueuedConnection);
    }
}

void IndexFailureNotice::tell()
{
    if (m_pending.isEmpty())
        return;
    if (tellOnce(m_pending, fixedGlyphValue(QStringLiteral("Icons.error_outline")), installFailureDuration))
        m_pending.clear();
}

} // namespace orbelin
