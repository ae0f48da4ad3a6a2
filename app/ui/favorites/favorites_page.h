#pragma once

// The favourites page: the favourites as they stood when the page opened,
// as a list or a grid, with the same toggle and grid-size chooser as the
// search page.

#include <QObject>
#include <QProperty>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include "model/searchresult.h"
#include "orbelin_export.h"
#include "ui/results/result_model.h"
#include "ui/results/result_view_mode.h"

class QQuickItem;

namespace orbelin {

// One result per favourite key, in the list's order, duplicates kept. The
// empty key is skipped, and so is a key that holds no "." or whose set the
// catalogue lacks: there is no licence to show for it, and its sheet would
// have no set to describe.
ORBELIN_EXPORT QList<SearchResult> favoriteResults(const QStringList &keys);

class ORBELIN_EXPORT FavoritesPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(orbelin::SearchResultModel *results READ results CONSTANT)
    // The mode and the toggle's glyph and name follow the page's mode.
    Q_PROPERTY(bool isListView READ isListView NOTIFY isListViewChanged BINDABLE bindableIsListView)
    Q_PROPERTY(QString toggleGlyphKey READ toggleGlyphKey NOTIFY toggleGlyphKeyChanged BINDABLE bindableToggleGlyphKey)
    Q_PROPERTY(QString toggleName READ toggleName NOTIFY toggleNameChanged BINDABLE bindableToggleName)
    Q_PROPERTY(QString toggleToolTip READ toggleToolTip NOTIFY toggleToolTipChanged BINDABLE bindableToggleToolTip)

public:
    explicit FavoritesPageState(QObject *parent = nullptr);

    SearchResultModel *results() const { return m_results; }
    bool isListView() const { return m_isListView; }
    QBindable<bool> bindableIsListView() const { return &m_isListView; }
    QString toggleGlyphKey() const { return m_toggleGlyphKey; }
    QBindable<QString> bindableToggleGlyphKey() const { return &m_toggleGlyphKey; }
    QString toggleName() const { return m_toggleName; }
    QBindable<QString> bindableToggleName() const { return &m_toggleName; }
    QString toggleToolTip() const { return m_toggleToolTip; }
    QBindable<QString> bindableToggleToolTip() const { return &m_toggleToolTip; }

    void classBegin() override {}
    void componentComplete() override { start(); }
    // Reads the favourites and the mode.
    void start();

    // Fills the results from the favourites as they are now.
    void loadFavorites();
    // Flips between list and grid, and stores the mode.
    Q_INVOKABLE void toggleViewMode();
    // In grid mode, opens the grid-size chooser over context's page.
    Q_INVOKABLE void chooseGridSize(QQuickItem *context);

signals:
    void isListViewChanged();
    void toggleGlyphKeyChanged();
    void toggleNameChanged();
    void toggleToolTipChanged();

private:
    SearchResultModel *m_results;
    ResultViewMode m_mode;
    bool m_started = false;
    // Bindings over m_mode, set up by the constructor.
    Q_OBJECT_BINDABLE_PROPERTY(FavoritesPageState, bool, m_isListView, &FavoritesPageState::isListViewChanged)
    Q_OBJECT_BINDABLE_PROPERTY(FavoritesPageState, QString, m_toggleGlyphKey,
                               &FavoritesPageState::toggleGlyphKeyChanged)
    Q_OBJECT_BINDABLE_PROPERTY(FavoritesPageState, QString, m_toggleName, &FavoritesPageState::toggleNameChanged)
    Q_OBJECT_BINDABLE_PROPERTY(FavoritesPageState, QString, m_toggleToolTip, &FavoritesPageState::toggleToolTipChanged)
};

} // namespace orbelin
