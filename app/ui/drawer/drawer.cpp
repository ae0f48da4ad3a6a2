/*
 * Lays out the set drawer and fills its buttons. The first start() launches a coroutine that waits
 * for the database's set names. Each name is then joined with its version and count from the
 * catalogue, and the rows are replaced before the names' signal goes out.
 */
#include "drawer.h"

#include <QPointer>
#include <QVariantMap>
#include <algorithm>

#include "db.h"
#include "catalogue_lookup.h"
#include "ui/frame/index_failure_notice.h"
#include "ui/sheet/bottomsheet.h"
#include "uncaught.h"

namespace orbelin {

DrawerLayout drawerLayout(double height, double footHeight)
{
    // A foot taller than the drawer gives heights of 0, not negative ones.
    const double free = std::max(0.0, height - drawerLineHeight - footHeight);
    // 1011 is 1000 + 1 + 10: a height of 1072 with a foot of 60 leaves 1011, so the share is 1.
    const double share = free / 1011.0;
    return {share * 1000, share * 1, share * 10};
}

QString packageVersion(const QString &package)
{
    const IconSetInfo *info = packageInfoOf(package);
    return info ? QString::fromStdString(info->version) : QString();
}

QString packageCountText(const QString &package)
{
    const IconSetInfo *info = packageInfoOf(package);
    if (!info)
        return {};
    return countLine(int(info->iconCount), qint64(info->fontSize));
}

MyDrawerState::MyDrawerState(QObject *parent)
    : QObject(parent)
{
}

namespace {
QVariantList buttonsOf(const QStringList &packages)
{
    QVariantList buttons;
    for (const QString &package : packages)
        buttons.append(QVariantMap{{QStringLiteral("setKey"), package},
                                   {QStringLiteral("version"), packageVersion(package)},
                                   {QStringLiteral("countText"), packageCountText(package)}});
    return buttons;
}
} // namespace

void MyDrawerState::start()
{
    if (m_started)
        return;
    m_started = true;
    platform::startDetached(getPackageNames());
}

QCoro::Task<void> MyDrawerState::getPackageNames()
{
    QPointer<MyDrawerState> self(this);
    QStringList names;
    try {
        names = co_await dbGetPackageNames();
    } catch (const IndexUnavailable &) {
        // No sets to list: told where the user is, once a run.
        IndexFailureNotice::report(std::current_exception());
        co_return;
    }
    // The object may be destroyed during the wait, so the guard is tested before any member is
    // touched.
    if (!self)
        co_return; // the drawer closed before the answer came
    // An empty first answer also ends here, with no signal.
    if (names == m_packageNames)
        co_return;
    m_packageNames = std::move(names);
    m_packageButtons->setRows(buttonsOf(m_packageNames));
    emit packageNamesChanged();
}

} // namespace orbelin
