#pragma once

// The search page's state: one class serves the main page, a set's page and
// a word's page. QML lays the page out and binds to it; every decision is
// made here. What follows from other properties is a binding over them, and
// tells its change by itself, only when its value changes.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <exception>
#include <limits>
#include <optional>

#include "frame_pacing.h"
#include "model/searchresult.h"
#include "orbelin_export.h"
#include "ui/results/result_model.h"
#include "ui/results/result_view_mode.h"

class QQuickItem;

namespace orbelin {

class ORBELIN_EXPORT SearchPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The page's configuration, set once by the page before start().
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    // A set key, or undefined outside a set's page.
    Q_PROPERTY(QVariant setKey READ setKeyValue WRITE setSetKeyValue NOTIFY setKeyChanged)
    // A word, or undefined outside a word's page.
    Q_PROPERTY(QVariant initialSearch READ initialSearchValue WRITE setInitialSearchValue NOTIFY initialSearchChanged)
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged BINDABLE bindableMode)
    Q_PROPERTY(bool showLink READ showLink NOTIFY showLinkChanged BINDABLE bindableShowLink)
    Q_PROPERTY(bool searchFieldInBody READ searchFieldInBody NOTIFY searchFieldInBodyChanged
                   BINDABLE bindableSearchFieldInBody)

    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged BINDABLE bindableLoading)
    // The search of the field's text has gone unanswered for longer than a
    // search takes: the index is held by another program, or being
    // installed by another instance. The result area shows a spinner
    // rather than an empty list that would look like no hits.
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged BINDABLE bindableWaiting)
    // The searched text, which the search field shows: the page wrote it
    // or took it from the field.
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged BINDABLE bindableSearchText)
    Q_PROPERTY(orbelin::SearchResultModel *results READ results CONSTANT)
    Q_PROPERTY(bool isListView READ isListView NOTIFY isListViewChanged BINDABLE bindableIsListView)
    // The result area shows the help view rather than results.
    Q_PROPERTY(bool showsHelp READ showsHelp NOTIFY showsHelpChanged BINDABLE bindableShowsHelp)
    Q_PROPERTY(QString toggleGlyphKey READ toggleGlyphKey NOTIFY toggleGlyphKeyChanged BINDABLE bindableToggleGlyphKey)
    Q_PROPERTY(QString toggleName READ toggleName NOTIFY toggleNameChanged BINDABLE bindableToggleName)
    Q_PROPERTY(QString toggleToolTip READ toggleToolTip NOTIFY toggleToolTipChanged BINDABLE bindableToggleToolTip)
    // The search field's name for a screen reader: the help line's words,
    // with the set's own count on a set's page.
    Q_PROPERTY(QString searchFieldName READ searchFieldName NOTIFY searchFieldNameChanged
                   BINDABLE bindableSearchFieldName)
    // The most characters the search field takes: all it can hold.
    Q_PROPERTY(int maxTextLength READ maxTextLength CONSTANT)
public:
    enum class Mode { Main, Package, Query };
    Q_ENUM(Mode)

    explicit SearchPageState(QObject *parent = nullptr);
    ~SearchPageState() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    std::optional<QString> package() const { return m_package.value(); }
    QVariant setKeyValue() const;
    void setSetKeyValue(const QVariant &value);
    std::optional<QString> initialSearch() const { return m_initialSearch.value(); }
    QVariant initialSearchValue() const;
    void setInitialSearchValue(const QVariant &value);
    Mode mode() const { return m_pageMode; }
    QBindable<Mode> bindableMode() const { return &m_pageMode; }
    bool showLink() const { return m_showLink; }
    QBindable<bool> bindableShowLink() const { return &m_showLink; }
    bool searchFieldInBody() const { return m_searchFieldInBody; }
    QBindable<bool> bindableSearchFieldInBody() const { return &m_searchFieldInBody; }

    bool loading() const { return m_loading; }
    QBindable<bool> bindableLoading() const { return &m_loading; }
    bool waiting() const { return m_waiting; }
    QBindable<bool> bindableWaiting() const { return &m_waiting; }
    QString searchText() const { return m_searchText; }
    QBindable<QString> bindableSearchText() const { return &m_searchText; }
    SearchResultModel *results() const { return m_results; }
    bool isListView() const { return m_isListView; }
    QBindable<bool> bindableIsListView() const { return &m_isListView; }
    bool showsHelp() const { return m_showsHelp; }
    QBindable<bool> bindableShowsHelp() const { return &m_showsHelp; }
    QString toggleGlyphKey() const { return m_toggleGlyphKey; }
    QBindable<QString> bindableToggleGlyphKey() const { return &m_toggleGlyphKey; }
    QString toggleName() const { return m_toggleName; }
    QBindable<QString> bindableToggleName() const { return &m_toggleName; }
    QString toggleToolTip() const { return m_toggleToolTip; }
    QBindable<QString> bindableToggleToolTip() const { return &m_toggleToolTip; }
    QString searchFieldName() const { return m_searchFieldName; }
    QBindable<QString> bindableSearchFieldName() const { return &m_searchFieldName; }
    // No limit of the page's own: the field keeps every character typed or
    // pasted (the text field's default would stop at 32,767). A flood of
    // keystrokes stays cheap because one search runs at a time.
    static constexpr int maxTextLength() { return std::numeric_limits<int>::max(); }
    // A search of the field's text is under way, or waits to be tried again.
    bool searching() const { return m_searching; }

    // What happens when the page's state is created: by mode, loads the
    // set, or installs the database (and on a desktop checks for an
    // update), or searches the word.
    Q_INVOKABLE void start();

    // Takes the search field's new text and searches it; the field's echo
    // of a text the page wrote itself changes nothing.
    Q_INVOKABLE void searchFor(const QString &text);
    // Empties the field and shows what an empty field shows.
    Q_INVOKABLE void clearSearch();
    // Whether Escape in the field empties it: it does while the field holds
    // text; in an empty one the key does what it does on the page.
    Q_INVOKABLE bool escapeClears() const { return !searchText().isEmpty(); }
    // Text typed while the page's results had the keys: it goes on at the
    // end of the field's text, which is searched, and the field takes the
    // keys for what follows.
    Q_INVOKABLE void typeIntoField(const QString &text);
    // Flips between list and grid, and stores the mode.
    Q_INVOKABLE void toggleViewMode();
    // In grid mode, opens the grid-size chooser over context's page.
    Q_INVOKABLE void chooseGridSize(QQuickItem *context);
    // For the user's own scrolling of the result area: on a phone the
    // search field gives up the keyboard.
    Q_INVOKABLE void releaseSearchFocusOnPhone();

    // Searches the field's text, one search at a time: texts typed while
    // one runs wait, and only the latest of them is searched next. An
    // answer for a text the field no longer holds is dropped.
    QCoro::Task<void> runSearches();
    QCoro::Task<void> loadPackage();
    QCoro::Task<void> copyDatabase();
    QCoro::Task<void> checkMacVersion();

signals:
    void titleChanged();
    void setKeyChanged();
    void initialSearchChanged();
    void modeChanged();
    void showLinkChanged();
    void searchFieldInBodyChanged();
    void searchFieldNameChanged();
    void loadingChanged();
    void waitingChanged();
    void searchTextChanged();
    void isListViewChanged();
    void showsHelpChanged();
    void toggleGlyphKeyChanged();
    void toggleNameChanged();
    void toggleToolTipChanged();
    // The search field is to give up the keyboard focus.
    void searchFocusReleased();
    // The search field is to take the keyboard focus.
    void searchFocusWanted();
private:
    // Clears the results and takes text as the field's and the searched
    // text, then shows every result (no text) or searches the text.
    void startSearch(const QString &text);
    // True when the search is to be tried again.
    bool takeSearchFailure(std::exception_ptr failure);
    // The field's text is answered, or needs no answer: no spinner.
    void stopWaiting();
    // On the main page, once the installation turns out to wait for another
    // instance of the program: the page opens, its field taking what is
    // typed, which is searched once the index is in place.
    QCoro::Task<void> openWhileInstallWaits();

    QString m_title;
    Q_OBJECT_BINDABLE_PROPERTY(SearchPageState, std::optional<QString>, m_package, &SearchPageState::setKeyChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchPageState, std::optional<QString>, m_initialSearch,
                               &SearchPageState::initialSearchChanged)
    bool m_started = false;

    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(SearchPageState, bool, m_loading, true, &SearchPageState::loadingChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchPageState, bool, m_waiting, &SearchPageState::waitingChanged)
    QTimer *m_waitShown; // from a search's start to its spinner
    QList<SearchResult> m_allResults;
    Q_OBJECT_BINDABLE_PROPERTY(SearchPageState, QString, m_searchText, &SearchPageState::searchTextChanged)
    bool m_searching = false;    // runSearches runs
    bool m_searchWanted = false; // m_searchText awaits its search
    // The window's frame after a keystroke waits for the answer, briefly:
    // it then shows the text and its results at once, rather than the
    // emptied results first.
    platform::FrameHold m_frameHold;
    // Runs while the results shown are an older text's, until its answer.
    QTimer m_staleResults;
    SearchResultModel *m_results;
    ResultViewMode m_mode;

    // Bindings over the properties above, set up once by the constructor.
    Q_OBJECT_BINDABLE_PROPERTY(SearchPageState, Mode, m_pageMode, &SearchPageState::modeChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchPageState, bool, m_showLink, &SearchPageState::showLinkChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchPageState, bool, m_searchFieldInBody,
                               &SearchPageState::searchFieldInBodyChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchPageState, QString, m_searchFieldName, &SearchPageState::searchFieldNameChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchPageState, bool, m_showsHelp, &SearchPageState::showsHelpChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchPageState, bool, m_isListView, &SearchPageState::isListViewChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchPageState, QString, m_toggleGlyphKey, &SearchPageState::toggleGlyphKeyChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchPageState, QString, m_toggleName, &SearchPageState::toggleNameChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchPageState, QString, m_toggleToolTip, &SearchPageState::toggleToolTipChanged)
};

// How long the snack bar tells of a failed installation (or of preferences
// that cannot be saved).
inline constexpr std::chrono::milliseconds installFailureDuration{10000};

} // namespace orbelin
