#include "search_page.h"

#include <QCoro/QCoroTimer>
#include <QGuiApplication>
#include <QQuickItem>

#include "catalogue_lookup.h"
#include "console.h"
#include "db.h"
#include "font_registry.h"
#include "model/settings.h"
#include "os_info.h"
#include "ui/controls/catalogue_qml.h"
#include "ui/frame/grid_size_sheet.h"
#include "ui/frame/index_failure_notice.h"
#include "ui/search/help_view.h"
#include "ui/search/update_notice.h"
#include "uncaught.h"
#include "util/uiutil.h"

namespace orbelin {

namespace {
// A search the index was too busy for is tried again after this pause.
constexpr std::chrono::milliseconds kBusyRetryPause{100};
// A search unanswered for this long waits for something (a lock another
// program holds, another instance's installation): the page shows it. An
// answer comes in a few milliseconds otherwise.
constexpr std::chrono::milliseconds kWaitShownAfter{400};

std::optional<QString> optionalText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

QVariant variantOf(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}
} // namespace

SearchPageState::SearchPageState(QObject *parent)
    : QObject(parent)
    , m_results(new SearchResultModel(this))
    , m_waitShown(new QTimer(this))
{
    m_waitShown->setSingleShot(true);
    m_waitShown->setInterval(kWaitShownAfter);
    connect(m_waitShown, &QTimer::timeout, this, [this] { m_waiting = true; });
    m_staleResults.setSingleShot(true);
    m_staleResults.setInterval(platform::kFrameHoldLimit);
    connect(&m_staleResults, &QTimer::timeout, m_results, &SearchResultModel::clear);
    // The set key and the word decide the kind of page, and it the link
    // and the field's place.
    m_pageMode.setBinding([this] {
        if (m_package.value())
            return Mode::Package;
        if (m_initialSearch.value())
            return Mode::Query;
        return Mode::Main;
    });
    m_showLink.setBinding([this] { return m_pageMode.value() != Mode::Package; });
    m_searchFieldInBody.setBinding([this] { return m_pageMode.value() != Mode::Query; });
    // A set's page names the set's own count.
    m_searchFieldName.setBinding([this] {
        const std::optional<QString> package = m_package.value();
        const IconSetInfo *set = package ? packageInfoOf(*package) : nullptr;
        if (!set)
            return helpLine();
        return QStringLiteral("Search from ") + QString::number(set->iconCount) + QStringLiteral(" icons");
    });
    m_showsHelp.setBinding([this] { return m_searchText.value().isEmpty() && m_pageMode.value() != Mode::Package; });
    // The toggle's glyph and name follow the list-or-grid mode.
    m_isListView.setBinding([this] { return m_mode.isListView(); });
    m_toggleGlyphKey.setBinding([this] { return m_mode.toggleGlyphKey(); });
    m_toggleName.setBinding([this] { return m_mode.toggleName(); });
    m_toggleToolTip.setBinding([this] { return m_mode.toggleToolTip(); });
}

SearchPageState::~SearchPageState() = default;

void SearchPageState::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged();
}

QVariant SearchPageState::setKeyValue() const
{
    return variantOf(m_package.value());
}

void SearchPageState::setSetKeyValue(const QVariant &value)
{
    m_package = optionalText(value);
}

QVariant SearchPageState::initialSearchValue() const
{
    return variantOf(m_initialSearch.value());
}

void SearchPageState::setInitialSearchValue(const QVariant &value)
{
    m_initialSearch = optionalText(value);
}

void SearchPageState::start()
{
    if (m_started)
        return;
    m_started = true;

    switch (mode()) {
    case Mode::Package:
        platform::startDetached(loadPackage());
        break;
    case Mode::Main:
        platform::startDetached(copyDatabase());
        // Desktop builds take the update check that the original ran on macOS.
        if (platform::isDesktop())
            platform::startDetached(checkMacVersion());
        break;
    case Mode::Query:
        break;
    }

    m_mode.load();

    if (mode() == Mode::Query)
        startSearch(*initialSearch());
}

void SearchPageState::startSearch(const QString &text)
{
    if (text.size() < 2) {
        // The old results go before the page tells of the new text.
        m_staleResults.stop();
        m_frameHold.release();
        m_results->clear();
        m_searchText = text;
        stopWaiting();
        if (text.isEmpty())
            m_results->setResults(m_allResults);
        return;
    }
    // The results stay as they are for the moment their answer takes,
    // which then changes only the rows that differ; should it take longer
    // than the window waits for it, they are emptied then.
    m_searchText = text;
    if (!m_staleResults.isActive())
        m_staleResults.start();
    if (!m_waiting && !m_waitShown->isActive())
        m_waitShown->start();
    m_searchWanted = true;
    if (!m_searching)
        platform::startDetached(runSearches());
}

QCoro::Task<void> SearchPageState::runSearches()
{
    QPointer<SearchPageState> self(this);
    m_searching = true;
    while (m_searchWanted) {
        m_searchWanted = false;
        // Texts typed while the last search ran were never searched: the
        // field's latest is the one that counts.
        const QString text = m_searchText;
        if (text.size() < 2)
            continue;
        std::optional<QList<SearchResult>> answer;
        std::exception_ptr failure;
        try {
            answer = co_await dbSearch(text, package(), Settings::maxSearchResults());
        } catch (...) {
            failure = std::current_exception();
        }
        // A closed page: the answer changes nothing.
        if (!self)
            co_return;
        if (failure) {
            if (takeSearchFailure(failure)) {
                m_searchWanted = true;
                co_await QCoro::sleepFor(kBusyRetryPause);
                if (!self)
                    co_return;
            } else if (text == m_searchText) {
                stopWaiting(); // no answer is coming
            }
            continue;
        }
        // A newer text is searched next.
        if (text != m_searchText)
            continue;
        stopWaiting();
        m_staleResults.stop();
        m_results->setResults(std::move(*answer));
        m_loading = false;
        m_frameHold.release();
    }
    m_searching = false;
    // No answer for the field's text: a failure, or one to try again later.
    if (m_staleResults.isActive()) {
        m_staleResults.stop();
        m_results->clear();
    }
    m_frameHold.release();
}

void SearchPageState::stopWaiting()
{
    m_waitShown->stop();
    m_waiting = false;
}

bool SearchPageState::takeSearchFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const platform::SqliteError &e) {
        // Another program holds the index longer than a query waits (and
        // the host said so on stderr): the field's text is searched again
        // until the index answers.
        if (e.isBusy())
            return true;
    } catch (const IndexUnavailable &) {
        // Told once a run, where the user is; the searches that follow
        // fail the same way.
        IndexFailureNotice::report(failure);
        return false;
    } catch (...) {
    }
    platform::reportUncaught(failure);
    return false;
}

QCoro::Task<void> SearchPageState::loadPackage()
{
    QPointer<SearchPageState> self(this);
    m_loading = true;
    QList<SearchResult> all;
    for (bool again = true; again;) {
        std::exception_ptr failure;
        try {
            all = co_await dbListPackage(package().value_or(QString()));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (!failure)
            break;
        again = takeSearchFailure(failure);
        if (!again)
            co_return; // the spinner stays: there is nothing to list
        co_await QCoro::sleepFor(kBusyRetryPause);
        if (!self)
            co_return;
    }
    m_allResults = all;
    m_results->setResults(std::move(all));
    m_loading = false;
}

QCoro::Task<void> SearchPageState::copyDatabase()
{
    QPointer<SearchPageState> self(this);
    m_loading = true;
    std::exception_ptr failure;
    QCoro::Task<void> installing = copyDatabaseFromAsset();
    platform::startDetached(openWhileInstallWaits());
    try {
        co_await std::move(installing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        platform::reportUncaught(failure);
    // An installation done before the page asked for it ends while the page
    // is still being made: its content is then made with it and shows in the
    // window's first frame, with no spinner before it.
    if (!self)
        co_return;
    // The page opens either way: on the index in place when there is one,
    // else with a word of why searches find nothing.
    m_loading = false;
    if (failure && iconIndexMissing())
        IndexFailureNotice::report(failure);
}

QCoro::Task<void> SearchPageState::openWhileInstallWaits()
{
    QPointer<SearchPageState> self(this);
    const bool waits = co_await installationWaitsForAnotherInstance();
    if (self && waits)
        m_loading = false;
}

QCoro::Task<void> SearchPageState::checkMacVersion()
{
    // The notice is shared by every page; the help views bind to it.
    co_await checkForUpdate();
}

void SearchPageState::searchFor(const QString &text)
{
    // The field echoes texts the page wrote itself; those are no change.
    if (text == searchText())
        return;
    // From the first letter on, the icon fonts load and the catalogue's
    // index is built; the first letter, which searches nothing, gets the
    // word index ready while the user types.
    platform::preloadIconFonts();
    prepareIconIndex();
    if (text.size() == 1)
        platform::startDetached(dbPrepareSearch(text));
    // The keystroke's window draws once its answer is in.
    else if (text.size() >= 2)
        m_frameHold.hold(QGuiApplication::focusWindow());
    startSearch(text);
}

void SearchPageState::clearSearch()
{
    startSearch(QString());
}

void SearchPageState::typeIntoField(const QString &text)
{
    if (text.isEmpty())
        return;
    // The field shows the new text through searchText, and its echo of it
    // changes nothing.
    searchFor(searchText() + text);
    emit searchFocusWanted();
}

void SearchPageState::toggleViewMode()
{
    m_mode.toggle();
}

void SearchPageState::chooseGridSize(QQuickItem *context)
{
    if (m_mode.isListView())
        return;
    platform::printLine(QStringLiteral("onLongPress: grid"));
    selectGridSize(context);
}

void SearchPageState::releaseSearchFocusOnPhone()
{
    if (platform::isAndroid() || platform::isIOS())
        emit searchFocusReleased();
}

} // namespace orbelin
