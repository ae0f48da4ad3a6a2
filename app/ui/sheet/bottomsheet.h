#pragma once

// The icon detail sheet: the state of one open sheet and the word chips.
// QML lays the sheet out and binds to the state; every number and text it
// shows is computed here.

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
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
    // The chips row's scroll area and the row inside it.
    Q_PROPERTY(QQuickItem *scrollViewKey READ scrollViewKey WRITE setScrollViewKey NOTIFY scrollViewKeyChanged)
    Q_PROPERTY(QQuickItem *chipsRowKey READ chipsRowKey WRITE setChipsRowKey NOTIFY chipsRowKeyChanged)

    Q_PROPERTY(double upperBoxHeight READ upperBoxHeight CONSTANT)
    Q_PROPERTY(double glyphSize READ glyphSize CONSTANT)
    Q_PROPERTY(QColor pageLineColor READ pageLineColor CONSTANT)
    Q_PROPERTY(QColor cardLineColor READ cardLineColor CONSTANT)
    Q_PROPERTY(QColor barrierColor READ barrierColor CONSTANT)

    // What the last build computed.
    Q_PROPERTY(double chipsLead READ chipsLead NOTIFY chipsLeadChanged)
    Q_PROPERTY(double sheetHeight READ sheetHeight NOTIFY sheetHeightChanged)
    Q_PROPERTY(QString iconKey READ iconKey NOTIFY iconKeyChanged)
    Q_PROPERTY(QString snippet READ snippet NOTIFY snippetChanged)
    Q_PROPERTY(QVariant glyph READ glyph NOTIFY glyphChanged)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY isFavoriteChanged)
    // Each entry: {kind: "blank" or "chip", width, word}.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    // The name in bold and " " + version in grey, as styled text.
    Q_PROPERTY(QString titleLine READ titleLine NOTIFY titleLineChanged)
    // The same line as plain words, as a screen reader reads it.
    Q_PROPERTY(QString titleText READ titleText NOTIFY titleTextChanged)
    Q_PROPERTY(QString licenseLine READ licenseLine NOTIFY licenseLineChanged)
    Q_PROPERTY(QString page READ page NOTIFY pageChanged)
    Q_PROPERTY(bool showsPageLine READ showsPageLine NOTIFY showsPageLineChanged)
    Q_PROPERTY(QString countLine READ countLine NOTIFY countLineChanged)
    Q_PROPERTY(bool showsOpenPackageButton READ showsOpenPackageButton NOTIFY showsOpenPackageButtonChanged)
    Q_PROPERTY(bool showsHomeButton READ showsHomeButton NOTIFY showsHomeButtonChanged)
    // Counts the builds.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    explicit SearchBottomSheetState(QObject *parent = nullptr);

    SearchResult item() const { return m_item; }
    void setItem(const SearchResult &item);
    bool showLink() const { return m_showLink; }
    void setShowLink(bool showLink);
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
    double sheetHeight() const { return orbelin::sheetHeight(m_item.package); }
    QString iconKey() const { return m_item.key(); }
    QString snippet() const;
    QVariant glyph() const { return m_glyph; }
    bool isFavorite() const { return m_isFavorite; }
    QVariantList chips() const { return m_chips; }
    QString name() const { return m_name; }
    QString version() const { return m_version; }
    QString titleLine() const;
    QString titleText() const { return (m_name + QLatin1Char(' ') + m_version).trimmed(); }
    QString licenseLine() const;
    QString page() const { return m_page; }
    bool showsPageLine() const { return !m_page.isEmpty(); }
    QString countLine() const { return m_countLine; }
    bool showsOpenPackageButton() const { return m_showLink; }
    bool showsHomeButton() const { return !m_page.isEmpty(); }
    int revision() const { return m_revision; }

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

signals:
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
    // Once per build, after the other signals of that build.
    void revisionChanged();

private:
    void measureChipsRow();

    SearchResult m_item;
    bool m_showLink = false;
    QPointer<QQuickItem> m_scrollViewKey;
    QPointer<QQuickItem> m_chipsRowKey;
    double m_chipsLead = 0.0;

    QVariant m_glyph;
    bool m_isFavorite = false;
    QVariantList m_chips;
    QString m_name;
    QString m_version;
    QString m_page;
    QString m_countLine;
    int m_revision = 0;
};

} // namespace orbelin
