#pragma once

// What the result grid and the result list compute and do: the grid's
// numbers, and the handlers a cell and a row share.

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "orbelin_export.h"
#include "ui/gridview.h"

class QQuickItem;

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
    Q_INVOKABLE void open(QQuickItem *context, orbelin::SearchResultModel *results, int row, bool showLink) const;
};

} // namespace orbelin
