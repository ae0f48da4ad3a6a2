#include "bottomsheet.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <string_view>

#include "catalogue_lookup.h"
#include "db.h"
#include "model/favorites.h"
#include "ui/controls/catalogue_qml.h"
#include "ui/frame/keyboard.h"
#include "ui/frame/overlays.h"
#include "uncaught.h"
#include "util/fileutil.h"
#include "util/uiutil.h"

namespace orbelin {

double sheetHeight(const QString &package)
{
    return package == QLatin1String("Icons") ? sheetHeightOfIcons : sheetHeightOfPackages;
}

QStringList chipWords(const QString &memberName)
{
    return nameWords(QString(memberName).replace(QLatin1Char('_'), QLatin1Char(' ')));
}

QList<ChipElement> buildChips(const QString &memberName, double lead)
{
    QList<ChipElement> elements;
    if (lead > 0)
        elements.append({ChipElement::Kind::Blank, lead, {}});
    for (const QString &word : chipWords(memberName)) {
        if (word.size() < 2)
            continue;
        elements.append({ChipElement::Kind::Chip, 0, word});
        elements.append({ChipElement::Kind::Blank, chipGap, {}});
    }
    // The blank after the last chip goes, or the lone lead when no word
    // made a chip.
    if (!elements.isEmpty())
        elements.removeLast();
    return elements;
}

QString countLine(int iconCount, qint64 fontSize)
{
    QString line = QString::number(iconCount) + QStringLiteral(" icons");
    if (fontSize > 0)
        line += QStringLiteral(" / ") + prettyFileSize(fontSize);
    return line;
}

namespace {

// The page that context lies on: the item a page stack holds, or the
// window's content when context is on no stack. A page pushed later covers
// the page and so the sheet on it.
QQuickItem *pageOf(QQuickItem *context)
{
    for (QQuickItem *item = context; item; item = item->parentItem()) {
        QQuickItem *parent = item->parentItem();
        if (parent && parent->inherits("QQuickStackView"))
            return item;
    }
    return context && context->window() ? context->window()->contentItem() : nullptr;
}

} // namespace

QQuickItem *openSearchBottomSheet(QQuickItem *context, const SearchResult &item, bool showLink)
{
    QQuickItem *page = pageOf(context);
    Overlays *overlays = page ? Overlays::of(qmlEngine(context)) : nullptr;
    if (!overlays)
        return nullptr;
    // Read before the sheet exists: it gets the focus back when the sheet
    // closes, with the focus look again when the keyboard had brought it.
    QQuickItem *focusBefore = context->window() ? context->window()->activeFocusItem() : nullptr;
    // The sheet lives on its page: a page that goes takes its sheet along.
    auto *sheet = qobject_cast<QQuickItem *>(overlays->make(
        QStringLiteral("ui/sheet/SearchBottomSheet.qml"), page,
        {{QStringLiteral("item"), QVariant::fromValue(item)},
         {QStringLiteral("showLink"), showLink},
         {QStringLiteral("focusBefore"), QVariant::fromValue(focusBefore)},
         {QStringLiteral("focusBeforeByKeyboard"), KeyFocus::byKeyboard(focusBefore)}}));
    if (sheet)
        QMetaObject::invokeMethod(sheet, "open");
    return sheet;
}

QCoro::Task<void> showSearchBottomSheet(QPointer<QQuickItem> context, SearchResult item, bool showLink)
{
    openSearchBottomSheet(context.data(), item, showLink);
    co_return;
}

SearchBottomSheetState::SearchBottomSheetState(QObject *parent)
    : QObject(parent)
{
}

void SearchBottomSheetState::setItem(const SearchResult &item)
{
    if (item == m_item)
        return;
    const SearchResult before = m_item;
    m_item = item;
    emit itemChanged();
    // What the item alone decides.
    if (item.package != before.package)
        emit sheetHeightChanged();
    if (item.key() != before.key()) {
        emit iconKeyChanged();
        emit snippetChanged();
    }
    if (item.license != before.license)
        emit licenseLineChanged();
}

void SearchBottomSheetState::setShowLink(bool showLink)
{
    if (showLink == m_showLink)
        return;
    m_showLink = showLink;
    emit showLinkChanged();
    emit showsOpenPackageButtonChanged();
}

void SearchBottomSheetState::setScrollViewKey(QQuickItem *item)
{
    if (item == m_scrollViewKey)
        return;
    m_scrollViewKey = item;
    emit scrollViewKeyChanged();
}

void SearchBottomSheetState::setChipsRowKey(QQuickItem *item)
{
    if (item == m_chipsRowKey)
        return;
    m_chipsRowKey = item;
    emit chipsRowKeyChanged();
}

QString SearchBottomSheetState::snippet() const
{
    return codeSnippet(m_item.package, m_item.icon);
}

QString SearchBottomSheetState::titleLine() const
{
    return QStringLiteral("<b>%1</b><font color=\"%2\"> %3</font>")
        .arg(m_name.toHtmlEscaped(), QColor::fromRgba(versionGrey).name(), m_version.toHtmlEscaped());
}

QString SearchBottomSheetState::licenseLine() const
{
    // The result's licence, which is what the user searched through.
    return QStringLiteral("License: ") + m_item.license;
}

void SearchBottomSheetState::componentComplete()
{
    connect(&Favorites::instance(), &Favorites::changed, this, &SearchBottomSheetState::build);
    build();
    platform::startDetached(checkScrollViewSize());
}

QCoro::Task<void> SearchBottomSheetState::checkScrollViewSize()
{
    // Dies with the state: a sheet closed within the millisecond measures
    // nothing.
    QTimer::singleShot(chipsMeasureDelay, this, &SearchBottomSheetState::measureChipsRow);
    co_return;
}

void SearchBottomSheetState::measureChipsRow()
{
    QQuickItem *outer = m_scrollViewKey;
    QQuickItem *inner = m_chipsRowKey;
    if (!outer || !inner || !outer->window() || !inner->window())
        return;
    // A row places its children when it is polished; have that happen now.
    inner->ensurePolished();
    const double diff = outer->width() - inner->width();
    if (diff > 0 && diff / 2 != m_chipsLead) {
        m_chipsLead = diff / 2;
        emit chipsLeadChanged();
    }
    build();
}

namespace {
// Stores value in member; true when that changed it.
template<typename T>
bool assign(T &member, const T &value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}
} // namespace

void SearchBottomSheetState::build()
{
    const QString key = m_item.key();
    const bool favoriteMoved = assign(m_isFavorite, Favorites::instance().isFavorite(key));
    const bool glyphMoved = assign(m_glyph, glyphValue(key));

    QVariantList chips;
    for (const ChipElement &e : buildChips(m_item.icon, m_chipsLead)) {
        const bool chip = e.kind == ChipElement::Kind::Chip;
        chips.append(QVariantMap{{QStringLiteral("kind"), chip ? QStringLiteral("chip") : QStringLiteral("blank")},
                                 {QStringLiteral("width"), e.width},
                                 {QStringLiteral("word"), e.word}});
    }
    const bool chipsMoved = assign(m_chips, chips);

    QString name, version, page, count;
    if (const IconSetInfo *record = packageInfoOf(m_item.package)) {
        name = QString::fromStdString(record->name);
        version = QString::fromStdString(record->version);
        page = record->hasField("page") ? QString::fromStdString(record->page) : QString();
        count = orbelin::countLine(record->iconCount, record->fontSize);
    } else {
        // Not reached from the app's screens; show the key and no facts.
        name = m_item.package;
    }
    const bool nameMoved = assign(m_name, name);
    const bool versionMoved = assign(m_version, version);
    const bool pageMoved = assign(m_page, page);
    const bool countMoved = assign(m_countLine, count);
    ++m_revision;

    if (favoriteMoved)
        emit isFavoriteChanged();
    if (glyphMoved)
        emit glyphChanged();
    if (chipsMoved)
        emit chipsChanged();
    if (nameMoved)
        emit nameChanged();
    if (versionMoved)
        emit versionChanged();
    if (nameMoved || versionMoved) {
        emit titleLineChanged();
        emit titleTextChanged();
    }
    if (pageMoved) {
        emit pageChanged();
        emit showsPageLineChanged();
        emit showsHomeButtonChanged();
    }
    if (countMoved)
        emit countLineChanged();
}

void SearchBottomSheetState::toggleFavorite()
{
    const QString key = m_item.key();
    if (!m_isFavorite)
        Favorites::instance().add(key);
    else
        Favorites::instance().remove(key);
}

void SearchBottomSheetState::copySnippet(QQuickItem *context)
{
    platform::startDetached(copyToClipboard(QPointer<QQuickItem>(context), m_item.package, m_item.icon, m_item.license));
}

void SearchBottomSheetState::openHomePage()
{
    platform::startDetached(launchUrl(m_page));
}

} // namespace orbelin
