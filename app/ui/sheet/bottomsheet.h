#pragma once

// The icon detail sheet: the state of one open sheet and the word chips.
// QML lays the sheet out and binds to the state; every number and text it
// shows is computed here. What follows from the item, the link and the
// last build is a binding over them, and tells its change by itself, only
// when its value changes.

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <chrono>

#include "model/searchresult.h"
#include "orbelin_export.h"
#include "ui/sheet/sheet_style.h"

namespace orbelin {

// The delay after which the chips row is measured once.
inline constexpr std::chrono::milliseconds chipsMeasureDelay{1};

ORBELIN_EXPORT double sheetHeight(const QString &package);

// The words of a member name in chip order, one-character words included.
ORBELIN_EXPORT QStringList chipWords(const QString &memberName);

// One element of the chips row: a blank of a width, or a chip for a word.
struct ChipElement {
    enum class Kind { Blank, Chip };
    Kind kind = Kind::Blank;
    double width = 0; // blanks only
    QString word;     // chips only

    friend bool operator==(const ChipElement &, const ChipElement &) = default;
};

// The row: a lead blank when lead > 0, then the chips of the words of two
// or more characters with a 5-px blank between each two.
ORBELIN_EXPORT QList<ChipElement> buildChips(const QString &memberName, double lead);

// "<count> icons", with " / <size>" when the set's fonts have a size.
ORBELIN_EXPORT QString countLine(int iconCount, qint64 fontSize);

// Opens the detail sheet of item over the page of context and returns the
// sheet, or nullptr when it could not be made.
ORBELIN_EXPORT QQuickItem *openSearchBottomSheet(QQuickItem *context, const SearchResult &item, bool showLink);
// The same, as the grid and the list start it: completes once the sheet is
// requested, without waiting for it to close.
ORBELIN_EXPORT QCoro::Task<void> showSearchBottomSheet(QPointer<QQuickItem> context, SearchResult item,
                                                       bool showLink);

class ORBELIN_EXPORT SearchBottomSheetState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // Set once, when the sheet is made.
    Q_PROPERTY(orbelin::SearchResult item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(bool showLink READ showLink WRITE setShowLink NOTIFY showLinkChanged)
    // Where the keyboard focus was before the sheet opened, and whether the
    // keyboard had brought it there: it goes back there on closing.
    Q_PROPERTY(QQuickItem *focusBefore READ focusBefore CONSTANT)
    Q_PROPERTY(bool focusBeforeByKeyboard READ focusBeforeByKeyboard CONSTANT)
    // The chips row's scroll area and the row inside it.
    Q_PROPERTY(QQuickItem *scrollViewKey READ scrollViewKey WRITE setScrollViewKey NOTIFY scrollViewKeyChanged)
    Q_PROPERTY(QQuickItem *chipsRowKey READ chipsRowKey WRITE setChipsRowKey NOTIFY chipsRowKeyChanged)

    Q_PROPERTY(double upperBoxHeight READ upperBoxHeight CONSTANT)
    Q_PROPERTY(double glyphSize READ glyphSize CONSTANT)
    Q_PROPERTY(QColor pageLineColor READ pageLineColor CONSTANT)
    Q_PROPERTY(QColor cardLineColor READ cardLineColor CONSTANT)
    Q_PROPERTY(QColor barrierColor READ barrierColor CONSTANT)

    // What the last build computed.
    Q_PROPERTY(double chipsLead READ chipsLead NOTIFY chipsLeadChanged BINDABLE bindableChipsLead)
    Q_PROPERTY(double sheetHeight READ sheetHeight NOTIFY sheetHeightChanged BINDABLE bindableSheetHeight)
    Q_PROPERTY(QString iconKey READ iconKey NOTIFY iconKeyChanged BINDABLE bindableIconKey)
    Q_PROPERTY(QString snippet READ snippet NOTIFY snippetChanged BINDABLE bindableSnippet)
    Q_PROPERTY(QVariant glyph READ glyph NOTIFY glyphChanged BINDABLE bindableGlyph)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY isFavoriteChanged BINDABLE bindableIsFavorite)
    // Each entry: {kind: "blank" or "chip", width, word}.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged BINDABLE bindableChips)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged BINDABLE bindableName)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged BINDABLE bindableVersion)
    // The name in bold and " " + version in grey, as styled text.
    Q_PROPERTY(QString titleLine READ titleLine NOTIFY titleLineChanged BINDABLE bindableTitleLine)
    // The same line as plain words, as a screen reader reads it.
    Q_PROPERTY(QString titleText READ titleText NOTIFY titleTextChanged BINDABLE bindableTitleText)
    Q_PROPERTY(QString licenseLine READ licenseLine NOTIFY licenseLineChanged BINDABLE bindableLicenseLine)
    Q_PROPERTY(QString page READ page NOTIFY pageChanged BINDABLE bindablePage)
    Q_PROPERTY(bool showsPageLine READ showsPageLine NOTIFY showsPageLineChanged BINDABLE bindableShowsPageLine)
    Q_PROPERTY(QString countLine READ countLine NOTIFY countLineChanged BINDABLE bindableCountLine)
    Q_PROPERTY(bool showsOpenPackageButton READ showsOpenPackageButton NOTIFY showsOpenPackageButtonChanged
                   BINDABLE bindableShowsOpenPackageButton)
    Q_PROPERTY(bool showsHomeButton READ showsHomeButton NOTIFY showsHomeButtonChanged BINDABLE bindableShowsHomeButton)

public:
    explicit SearchBottomSheetState(QObject *parent = nullptr);

    SearchResult item() const { return m_item; }
    void setItem(const SearchResult &item) { m_item = item; }
    bool showLink() const { return m_showLink; }
    void setShowLink(bool showLink) { m_showLink = showLink; }
    QQuickItem *focusBefore() const { return m_focusBefore; }
    bool focusBeforeByKeyboard() const { return m_focusBeforeByKeyboard; }
    // Set by the opener before the sheet completes.
    void setFocusBefore(QQuickItem *item, bool byKeyboard)
    {
        m_focusBefore = item;
        m_focusBeforeByKeyboard = byKeyboard;
    }
    QQuickItem *scrollViewKey() const { return m_scrollViewKey; }
    void setScrollViewKey(QQuickItem *item);
    QQuickItem *chipsRowKey() const { return m_chipsRowKey; }
    void setChipsRowKey(QQuickItem *item);

    double upperBoxHeight() const { return orbelin::upperBoxHeight; }
    double glyphSize() const { return sheetGlyphSize; }
    QColor pageLineColor() const { return QColor::fromRgba(pageLineBlue); }
    QColor cardLineColor() const { return QColor::fromRgba(orbelin::cardLineColor); }
    QColor barrierColor() const { return QColor::fromRgba(orbelin::barrierColor); }
    double chipsLead() const { return m_chipsLead; }
    QBindable<double> bindableChipsLead() const { return &m_chipsLead; }
    double sheetHeight() const { return m_sheetHeight; }
    QBindable<double> bindableSheetHeight() const { return &m_sheetHeight; }
    QString iconKey() const { return m_iconKey; }
    QBindable<QString> bindableIconKey() const { return &m_iconKey; }
    QString snippet() const { return m_snippet; }
    QBindable<QString> bindableSnippet() const { return &m_snippet; }
    QVariant glyph() const { return m_glyph; }
    QBindable<QVariant> bindableGlyph() const { return &m_glyph; }
    bool isFavorite() const { return m_isFavorite; }
    QBindable<bool> bindableIsFavorite() const { return &m_isFavorite; }
    QVariantList chips() const { return m_chips; }
    QBindable<QVariantList> bindableChips() const { return &m_chips; }
    QString name() const { return m_name; }
    QBindable<QString> bindableName() const { return &m_name; }
    QString version() const { return m_version; }
    QBindable<QString> bindableVersion() const { return &m_version; }
    QString titleLine() const { return m_titleLine; }
    QBindable<QString> bindableTitleLine() const { return &m_titleLine; }
    QString titleText() const { return m_titleText; }
    QBindable<QString> bindableTitleText() const { return &m_titleText; }
    QString licenseLine() const { return m_licenseLine; }
    QBindable<QString> bindableLicenseLine() const { return &m_licenseLine; }
    QString page() const { return m_page; }
    QBindable<QString> bindablePage() const { return &m_page; }
    bool showsPageLine() const { return m_showsPageLine; }
    QBindable<bool> bindableShowsPageLine() const { return &m_showsPageLine; }
    QString countLine() const { return m_countLine; }
    QBindable<QString> bindableCountLine() const { return &m_countLine; }
    bool showsOpenPackageButton() const { return m_showsOpenPackageButton; }
    QBindable<bool> bindableShowsOpenPackageButton() const { return &m_showsOpenPackageButton; }
    bool showsHomeButton() const { return m_showsHomeButton; }
    QBindable<bool> bindableShowsHomeButton() const { return &m_showsHomeButton; }
    // How many builds have run: tests wait on it for a build to be done.
    int revisionForTesting() const { return m_revision; }

    void classBegin() override {}
    // The state is complete: build, follow the favourites, and start the
    // measurement of the chips row.
    void componentComplete() override;

    // Measures the chips row once, 1 ms from now, and rebuilds.
    QCoro::Task<void> checkScrollViewSize();
    // Reads the favourites, the glyph and the set record afresh.
    void build();

    // The favourite button: adds or removes, as the last build had it.
    Q_INVOKABLE void toggleFavorite();
    // The copy button, with the button as the context of the snack bar.
    Q_INVOKABLE void copySnippet(QQuickItem *context);
    // The home button: opens the set's package page in the browser.
    Q_INVOKABLE void openHomePage();
    // Asks the sheet to slide in.
    void open() { emit openRequested(); }

signals:
    void openRequested();
    // The sheet has closed: its opener lets it go.
    void closed();
    void itemChanged();
    void showLinkChanged();
    void scrollViewKeyChanged();
    void chipsRowKeyChanged();
    void chipsLeadChanged();
    void sheetHeightChanged();
    void iconKeyChanged();
    void snippetChanged();
    void glyphChanged();
    void isFavoriteChanged();
    void chipsChanged();
    void nameChanged();
    void versionChanged();
    void titleLineChanged();
    void titleTextChanged();
    void licenseLineChanged();
    void pageChanged();
    void showsPageLineChanged();
    void countLineChanged();
    void showsOpenPackageButtonChanged();
    void showsHomeButtonChanged();

private:
    void measureChipsRow();

    Q_OBJECT_BINDABLE_PROPERTY(SearchBottomSheetState, SearchResult, m_item, &SearchBottomSheetState::itemChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchBottomSheetState, bool, m_showLink, &SearchBottomSheetState::showLinkChanged)
    QPointer<QQuickItem> m_focusBefore;
    bool m_focusBeforeByKeyboard = false;
    QPointer<QQuickItem> m_scrollViewKey;
    QPointer<QQuickItem> m_chipsRowKey;
    Q_OBJECT_BINDABLE_PROPERTY(SearchBottomSheetState, double, m_chipsLead, &SearchBottomSheetState::chipsLeadChanged)

    // What a build stores.
    Q_OBJECT_BINDABLE_PROPERTY(SearchBottomSheetState, QVariant, m_glyph, &SearchBottomSheetState::glyphChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchBottomSheetState, bool, m_isFavorite, &SearchBottomSheetState::isFavoriteChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchBottomSheetState, QVariantList, m_chips, &SearchBottomSheetState::chipsChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchBottomSheetState, QString, m_name, &SearchBottomSheetState::nameChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchBottomSheetState, QString, m_version, &SearchBottomSheetState::versionChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchBottomSheetState, QString, m_page, &SearchBottomSheetState::pageChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchBottomSheetState, QString, m_countLine, &SearchBottomSheetState::countLineChanged)
    int m_revision = 0;

    // Bindings over the properties above, set up by the constructor.
    Q_OBJECT_BINDABLE_PROPERTY(SearchBottomSheetState, double, m_sheetHeight,
                               &SearchBottomSheetState::sheetHeightChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchBottomSheetState, QString, m_iconKey, &SearchBottomSheetState::iconKeyChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchBottomSheetState, QString, m_snippet, &SearchBottomSheetState::snippetChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchBottomSheetState, QString, m_titleLine, &SearchBottomSheetState::titleLineChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchBottomSheetState, QString, m_titleText, &SearchBottomSheetState::titleTextChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchBottomSheetState, QString, m_licenseLine,
                               &SearchBottomSheetState::licenseLineChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchBottomSheetState, bool, m_showsPageLine,
                               &SearchBottomSheetState::showsPageLineChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchBottomSheetState, bool, m_showsOpenPackageButton,
                               &SearchBottomSheetState::showsOpenPackageButtonChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SearchBottomSheetState, bool, m_showsHomeButton,
                               &SearchBottomSheetState::showsHomeButtonChanged)
};

} // namespace orbelin
