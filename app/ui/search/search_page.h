#pragma once

// The search page's state: one class serves the main page, a set's page and
// a word's page. QML lays the page out and binds to it; every decision is
// made here.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <exception>
#include <limits>
#include <optional>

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
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(bool showLink READ showLink NOTIFY showLinkChanged)
    Q_PROPERTY(bool searchFieldInBody READ searchFieldInBody NOTIFY searchFieldInBodyChanged)

    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    // The search field's text, as the page last knew it.
    Q_PROPERTY(QString fieldText READ fieldText NOTIFY fieldTextChanged)
    Q_PROPERTY(orbelin::SearchResultModel *results READ results CONSTANT)
    Q_PROPERTY(bool isListView READ isListView NOTIFY isListViewChanged)
    // The result area shows the help view rather than results.
    Q_PROPERTY(bool showsHelp READ showsHelp NOTIFY showsHelpChanged)
    Q_PROPERTY(QString toggleGlyphKey READ toggleGlyphKey NOTIFY toggleGlyphKeyChanged)
    Q_PROPERTY(QString toggleName READ toggleName NOTIFY toggleNameChanged)
    // The search field's name for a screen reader: the help line's words,
    // with the set's own count on a set's page.
    Q_PROPERTY(QString searchFieldName READ searchFieldName NOTIFY searchFieldNameChanged)
    // The most characters the search field takes: all it can hold.
    Q_PROPERTY(int maxTextLength READ maxTextLength CONSTANT)
public:
    enum class Mode { Main, Package, Query };
    Q_ENUM(Mode)

    explicit SearchPageState(QObject *parent = nullptr);
    ~SearchPageState() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    std::optional<QString> package() const { return m_package; }
    QVariant setKeyValue() const;
    void setSetKeyValue(const QVariant &value);
    std::optional<QString> initialSearch() const { return m_initialSearch; }
    QVariant initialSearchValue() const;
    void setInitialSearchValue(const QVariant &value);
    Mode mode() const;
    bool showLink() const { return mode() != Mode::Package; }
    bool searchFieldInBody() const { return mode() != Mode::Query; }

    bool loading() const { return m_loading; }
    QString searchText() const { return m_searchText; }
    QString fieldText() const { return m_fieldText; }
    SearchResultModel *results() const { return m_results; }
    bool isListView() const { return m_mode.isListView(); }
    bool showsHelp() const;
    QString toggleGlyphKey() const { return m_mode.toggleGlyphKey(); }
    QString toggleName() const { return m_mode.toggleName(); }
    QString searchFieldName() const;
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
    Q_INVOKABLE bool escapeClears() const { return !m_fieldText.isEmpty(); }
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
    void searchTextChanged();
    void fieldTextChanged();
    void isListViewChanged();
    void showsHelpChanged();
    void toggleGlyphKeyChanged();
    void toggleNameChanged();
    // The search field is to give up the keyboard focus.
    void searchFocusReleased();
    // The search field is to take the keyboard focus.
    void searchFocusWanted();
private:
    // The values of the properties that follow from the page's set and word,
    // and of those that change as the page works, as they stand: an emit
    // site takes one before it changes anything and tells the difference.
    struct Configuration {
        Mode mode;
        QString searchFieldName;
        bool showsHelp;
    };
    struct Shown {
        bool loading;
        QString searchText;
        QString fieldText;
        bool showsHelp;
        bool isListView;
    };
    Configuration configuration() const { return {mode(), searchFieldName(), showsHelp()}; }
    Shown shown() const { return {m_loading, m_searchText, m_fieldText, showsHelp(), isListView()}; }
    // Emits the signal of each property whose value differs from before.
    void tell(const Configuration &before);
    void tell(const Shown &before);

    // Clears the results and tells what changed since before, then shows
    // every result (no text) or searches the text.
    void startSearch(const QString &text, const Shown &before);
    // True when the search is to be tried again.
    bool takeSearchFailure(std::exception_ptr failure);

    QString m_title;
    std::optional<QString> m_package;
    std::optional<QString> m_initialSearch;
    bool m_started = false;

    bool m_loading = true;
    QList<SearchResult> m_allResults;
    QString m_searchText;
    bool m_searching = false;    // runSearches runs
    bool m_searchWanted = false; // m_searchText awaits its search
    SearchResultModel *m_results;
    QString m_fieldText; // the text controller
    ResultViewMode m_mode;
};

// How long the snack bar tells of a failed installation (or of preferences
// that cannot be saved).
inline constexpr std::chrono::milliseconds installFailureDuration{10000};

} // namespace orbelin
