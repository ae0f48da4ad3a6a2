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
    SearchBottomSheetState *state = Overlays::make<SearchBottomSheetState>(
        overlays->searchBottomSheet(), page, [&](SearchBottomSheetState &made) {
            made.setItem(item);
            made.setShowLink(showLink);
            made.setFocusBefore(focusBefore, KeyFocus::byKeyboard(focusBefore));
        });
    if (!state)
        return nullptr;
    state->open();
    return qobject_cast<QQuickItem *>(state->parent());
}

QCoro::Task<void> showSearchBottomSheet(QPointer<QQuickItem> context, SearchResult item, bool showLink)
{
    openSearchBottomSheet(context.data(), item, showLink);
    co_return;
}

SearchBottomSheetState::SearchBottomSheetState(QObject *parent)
    : QObject(parent)
{
    // What the item alone decides.
    m_sheetHeight.setBinding([this] { return orbelin::sheetHeight(m_item.value().package); });
    m_iconKey.setBinding([this] { return m_item.value().key(); });
    m_snippet.setBinding([this] {
        const SearchResult item = m_item.value();
        return codeSnippet(item.package, item.icon);
    });
    // The result's licence, which is what the user searched through.
    m_licenseLine.setBinding([this] { return QStringLiteral("License: ") + m_item.value().license; });
    m_showsOpenPackageButton.setBinding([this] { return m_showLink.value(); });
    // What follows the set record of the last build.
    m_titleLine.setBinding([this] {
        return QStringLiteral("<b>%1</b><font color=\"%2\"> %3</font>")
            .arg(m_name.value().toHtmlEscaped(), QColor::fromRgba(versionGrey).name(),
                 m_version.value().toHtmlEscaped());
    });
    m_titleText.setBinding([this] { return (m_name.value() + QLatin1Char(' ') + m_version.value()).trimmed(); });
    m_showsPageLine.setBinding([this] { return !m_page.value().isEmpty(); });
    m_showsHomeButton.setBinding([this] { return !m_page.value().isEmpty(); });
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
    if (diff > 0)
        m_chipsLead = diff / 2;
    build();
}

void SearchBottomSheetState::build()
{
    const SearchResult item = m_item;
    const QString key = item.key();
    m_isFavorite = Favorites::instance().isFavorite(key);
    m_glyph = glyphValue(key);

    QVariantList chips;
    for (const ChipElement &e : buildChips(item.icon, m_chipsLead)) {
        const bool chip = e.kind == ChipElement::Kind::Chip;
        chips.append(QVariantMap{{QStringLiteral("kind"), chip ? QStringLiteral("chip") : QStringLiteral("blank")},
                                 {QStringLiteral("width"), e.width},
                                 {QStringLiteral("word"), e.word}});
    }
    m_chips = chips;

    QString name, version, page, count;
    if (const IconSetInfo *record = packageInfoOf(item.package)) {
        name = QString::fromStdString(record->name);
        version = QString::fromStdString(record->version);
        page = record->hasField("page") ? QString::fromStdString(record->page) : QString();
        count = orbelin::countLine(record->iconCount, record->fontSize);
    } else {
        // Not reached from the app's screens; show the key and no facts.
        name = item.package;
    }
    m_name = name;
    m_version = version;
    m_page = page;
    m_countLine = count;
    ++m_revision;
}

void SearchBottomSheetState::toggleFavorite()
{
    const QString key = iconKey();
    if (!m_isFavorite)
        Favorites::instance().add(key);
    else
        Favorites::instance().remove(key);
}

void SearchBottomSheetState::copySnippet(QQuickItem *context)
{
    platform::startDetached(copyToClipboard(QPointer<QQuickItem>(context), item().package, item().icon, item().license));
}

void SearchBottomSheetState::openHomePage()
{
    platform::startDetached(launchUrl(m_page));
}

} // namespace orbelin
