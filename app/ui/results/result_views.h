#pragma once

// What the result grid and the result list compute and do: the grid's
// numbers, and the one owner of each view's wheel, keyboard and taps.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/private/qquickitemview_p.h>

#include "orbelin_export.h"
#include "ui/results/grid_metrics.h"
#include "ui/results/result_model.h"

class QKeyEvent;
class QQuickItem;
class QWheelEvent;

namespace orbelin {

class ResultButton;

class ORBELIN_EXPORT ResultViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE orbelin::GridMetrics gridMetrics(double width, int iconSize) const
    {
        return orbelin::gridMetrics(width, iconSize);
    }
};

// What the grid and the list do alike as a desktop user works them: the
// wheel moves the content by fixed steps and stops with it; the notices of
// the user's own scrolling; a result's click opens its detail sheet; and
// the keyboard: the view is one stop of the window's tab chain: Tab and
// Shift+Tab enter it at the result in view and leave it from any result;
// inside, the arrow keys (the view's own) take the focus with the current
// result, Page Down and Page Up move it a view's height of rows, Home and
// End to the first and the last result; Enter and Return press the focused
// one as Space does (its detail sheet opens), Ctrl+C copies its snippet as
// its copy button does, and a character typed goes to the page's search
// field (typed()). The delegates are ResultButtons; the keys come here as
// they go up from the focused one. The pointer's hover, too, is the view's:
// it tells the result under the pointer that it is hovered, after each
// move and each scroll, and shows the icon key of one that does not show
// its whole name (a cell without labels, a name cut short) as its tooltip.
class ORBELIN_EXPORT ResultViewBehavior : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The grid or the list.
    Q_PROPERTY(QQuickItemView *view READ view WRITE setView NOTIFY viewChanged)
    // What a click opens: the detail sheet of the row of these results,
    // with or without its set's link.
    Q_PROPERTY(orbelin::SearchResultModel *results READ results WRITE setResults NOTIFY resultsChanged)
    Q_PROPERTY(bool showLink READ showLink WRITE setShowLink NOTIFY showLinkChanged)

public:
    explicit ResultViewBehavior(QObject *parent = nullptr);

    QQuickItemView *view() const { return m_view; }
    void setView(QQuickItemView *view);
    SearchResultModel *results() const { return m_results; }
    void setResults(SearchResultModel *results);
    bool showLink() const { return m_showLink; }
    void setShowLink(bool show);

    // Pixels per notch of a mouse wheel.
    static double wheelStep();

    // The tap on a result: opens the detail sheet of the row as it stands
    // now, over the view's page; does not wait for the sheet.
    Q_INVOKABLE void open(int row) const;
    // Gives the focus to the result at index, scrolled into view, with the
    // keyboard's look.
    void focusAt(int index);

    // The behaviour of a result view, if it is one.
    static ResultViewBehavior *of(const QQuickItemView *view);
    // How many results a row of view holds: the grid's columns, the list's one.
    static int columnsOf(const QQuickItemView *view);

signals:
    void viewChanged();
    void resultsChanged();
    void showLinkChanged();
    // The user's own scrolling started, stopped or turned.
    void userScrolled();
    // Text typed while a result had the keys: the search field's.
    void typed(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onVelocity();
    void onCurrentIndexChanged();
    void onRowsRemoved();
    void onReplaced();
    void onActiveFocusChanged();
    void wheel(QWheelEvent *event);
    // The result under the pointer, which the view holds at m_pointer in its
    // own coordinates (none: the pointer is elsewhere), is the hovered one.
    void updateHover();
    // The hovered result's tooltip: its icon key when it does not show its
    // whole name and the pointer is not over one of its buttons.
    void updateTip();
    bool focusIn(Qt::FocusReason reason);
    bool tabKey(QKeyEvent *key);
    bool enterKey(QKeyEvent *key);
    bool pageKey(QKeyEvent *key);
    bool copyKey(QKeyEvent *key);
    bool typeKey(QKeyEvent *key);
    void leave(bool forward);
    // Where the keyboard comes into the view: the current result when it is
    // in view, else the first result in view.
    int entryIndex() const;
    // The delegate the focused item lies in, if it lies in one of this view's.
    ResultButton *delegateOf(QQuickItem *item) const;
    QQuickItem *focusedItem() const;

    QPointer<QQuickItemView> m_view;
    QPointer<SearchResultModel> m_results;
    bool m_showLink = true;
    double m_lastVelocity = 0;
    double m_lastWheelDirection = 0;
    QTimer m_wheelQuiet; // the wheel's scrolling has stopped when it fires
    std::optional<QPointF> m_pointer;
    QPointer<ResultButton> m_hovered;
    QPointer<ResultButton> m_tipFor; // the result whose tooltip shows
    bool m_placing = false;
};

} // namespace orbelin
