#include "index_failure_notice.h"

#include <algorithm>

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

QString IndexFailureNotice::message(const QString &why)
{
    return QStringLiteral("The icon index could not be installed: ") + why;
}

void IndexFailureNotice::report(std::exception_ptr failure)
{
    const QString text = message(QString::fromStdString(platform::messageOf(failure)));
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
