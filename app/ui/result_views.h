#pragma once

// What the result grid and the result list compute and do: the grid's
// numbers, and the handlers a cell and a row share.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include "orbelin_export.h"
#include "ui/grid_metrics.h"

class QKeyEvent;
class QQuickItem;
class QWheelEvent;

namespace orbelin {

class SearchResultModel;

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

    // The tap: opens the detail sheet of the result at that row as it
    // stands now, over the page of context; does not wait for the sheet.
    Q_INVOKABLE void open(QQuickItem *context, orbelin::SearchResultModel *results, int row, bool showLink) const
    {
        openRow(context, results, row, showLink);
    }
    static void openRow(QQuickItem *context, SearchResultModel *results, int row, bool showLink);
};

// What the grid and the list do alike as a desktop user works them: the
// wheel moves the content by fixed steps and stops with it; the notices of
// the user's own scrolling; and the keyboard: Tab and Shift+Tab enter the
// view at the cell in view and walk its cells and their buttons in reading
// order, one delegate at a time, however the view has ordered its items;
// Page Down and Page Up move the focus a view's height of rows, Home and
// End to the first and the last cell.
class ORBELIN_EXPORT ResultViewBehavior : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The grid or the list.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)
    // How many places each delegate offers the keyboard (cell, buttons).
    Q_PROPERTY(int places READ places WRITE setPlaces NOTIFY placesChanged)

public:
    explicit ResultViewBehavior(QObject *parent = nullptr);

    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    int places() const { return m_places; }
    void setPlaces(int places);

    // Pixels per notch of a mouse wheel.
    static double wheelStep();

    // Moves the keyboard focus from place `slot` of the delegate at `index`
    // to the next (or previous) place, leaving the view after its last (or
    // before its first).
    Q_INVOKABLE void step(int index, int slot, bool forward);
    // Gives the focus to a place of the delegate at index, scrolled into view.
    Q_INVOKABLE void focusAt(int index, int slot);

signals:
    void viewChanged();
    void placesChanged();
    // The user's own scrolling started, stopped or turned.
    void userScrolled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void onVelocity();
    void onCurrentIndexChanged();
    void onActiveFocusChanged();

private:
    void wheel(QWheelEvent *event);
    bool pageKey(QKeyEvent *key);
    void leave(bool forward);
    // Where the keyboard comes into the view: the current cell when it is
    // in view, else the first cell in view.
    int entryIndex() const;

    QPointer<QQuickItem> m_view;
    int m_places = 1;
    double m_lastVelocity = 0;
    double m_lastWheelDirection = 0;
    QTimer m_wheelQuiet; // the wheel's scrolling has stopped when it fires
    bool m_placing = false;
};

} // namespace orbelin
