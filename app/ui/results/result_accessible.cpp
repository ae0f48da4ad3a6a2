/*
 * Gives Qt's accessibility layer its interfaces for the results. A factory function looks at each
 * object it is asked about and wraps a result view as a table, or a single result as a button that
 * is also a table cell. The two halves must agree on the layout: the table turns row and column
 * into a view index, the cell turns its index back, and both take the column count from
 * ResultViewBehavior. Counts and positions are worked out afresh on each call.
 */
#include "result_accessible.h"

#include <QAccessible>
#include <QtQuick/private/qquickgridview_p.h>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qquickitemview_p.h>
#include <algorithm>

#include "ui/controls/accessibility.h"
#include "ui/results/result_button.h"
#include "ui/results/result_cell.h"
#include "ui/results/result_views.h"

namespace orbelin {

namespace {

// The grid or the list: its results in the order they show, as a table.
class ResultsAccessible : public ReadingOrderAccessible, public QAccessibleTableInterface {
public:
    explicit ResultsAccessible(QQuickItemView *view)
        : ReadingOrderAccessible(view)
    {
    }

    QAccessible::Role role() const override
    {
        return qobject_cast<QQuickGridView *>(view()) ? QAccessible::Table : QAccessible::List;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast picks out the table base: with two base classes, a plain this turned into void
        // * would point at the other one, and Qt would call through the wrong table of functions.
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return ReadingOrderAccessible::interface_cast(type);
    }

    int columnCount() const override { return ResultViewBehavior::columnsOf(view()); }
    int rowCount() const override
    {
        const int columns = columnCount();
        // Rounds up so that a part-filled last row counts: 10 results in 4 columns give (10 + 3) /
        // 4 = 3 rows, and an empty view gives 0. The column count must be at least 1.
        return (view()->count() + columns - 1) / columns;
    }
    // A result not made (out of view) has no interface.
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        const int columns = columnCount();
        // Without the column check, column 4 of a 4-column grid would land on the first cell of
        // the next row. A row past the end needs no check, as the view has no item at that index.
        if (row < 0 || column < 0 || column >= columns)
            return nullptr;
        QQuickItem *cell = view()->itemAtIndex(row * columns + column);
        return cell ? QAccessible::queryAccessibleInterface(cell) : nullptr;
    }

    // Nothing is selected in the results; the keys have one of them.
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface *> selectedCells() const override { return {}; }
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // The table part stores no counts or cells, so a change of the model leaves nothing here to
    // refresh.
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

private:
    // The cast holds because the constructor takes nothing but a QQuickItemView.
    QQuickItemView *view() const { return static_cast<QQuickItemView *>(item()); }
};

// One result: a list row or a grid cell.
class ResultAccessible : public ButtonAccessible, public QAccessibleTableCellInterface {
public:
    explicit ResultAccessible(ResultButton *button)
        : ButtonAccessible(button)
    {
    }

    QAccessible::Role role() const override
    {
        return qobject_cast<ResultCell *>(result()) ? QAccessible::Cell : QAccessible::ListItem;
    }

    QString text(QAccessible::Text kind) const override
    {
        // The base's text wins; the icon key and the description fill in only where it has none.
        const QString own = ButtonAccessible::text(kind);
        if (!own.isEmpty())
            return own;
        switch (kind) {
        case QAccessible::Name:
            return result()->iconKey();
        case QAccessible::Description:
            return result()->description();
        default:
            return own;
        }
    }

    // The view hands the keys to a result; one the view let go of but still
    // holds is culled, not hidden: it is no longer on screen, whatever its
    // visible flag says.
    QAccessible::State state() const override
    {
        QAccessible::State state = ButtonAccessible::state();
        if (result()->isEnabled())
            state.focusable = true;
        // The culled flag is kept in Qt Quick's private item data, which is why this code includes
        // private headers.
        if (QQuickItemPrivate::get(item())->culled)
            state.invisible = true;
        return state;
    }

    QStringList actionNames() const override
    {
        return {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::setFocusAction()};
    }
    // Press opens the result as a click does; SetFocus gives it the keys as
    // the view's own keys do.
    void doAction(const QString &actionName) override
    {
        if (actionName == QAccessibleActionInterface::setFocusAction()) {
            // A view without a behavior leaves the request without effect.
            if (ResultViewBehavior *behavior = ResultViewBehavior::of(result()->view()))
                behavior->focusAt(result()->index());
            return;
        }
        // Names other than the two offered in actionNames() are dropped here and do not reach the
        // base.
        if (actionName == QAccessibleActionInterface::pressAction())
            ButtonAccessible::doAction(actionName);
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        return ButtonAccessible::interface_cast(type);
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    // The reverse of the table's cellAt(): with 3 columns, index 7 is row 2, column 1, and 2 * 3 +
    // 1 is 7 again. The max turns a negative index into 0, as -1 % 3 would be a column of -1.
    int columnIndex() const override { return std::max(0, result()->index()) % columns(); }
    int rowIndex() const override { return std::max(0, result()->index()) / columns(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return QAccessible::queryAccessibleInterface(result()->view()); }

protected:
    // Its buttons, where it has them; its labels say what its name and
    // description say.
    QList<QQuickItem *> listed() const override
    {
        QList<QQuickItem *> out;
        // Either button may be null, and a hidden one is left out, so the children read are the
        // ones the user can see.
        for (QQuickItem *button : {result()->heartButton(), result()->copyButton()})
            if (button && button->isVisible())
                out.append(button);
        return out;
    }

private:
    ResultButton *result() const { return static_cast<ResultButton *>(item()); }
    int columns() const { return ResultViewBehavior::columnsOf(result()->view()); }
};

QAccessibleInterface *resultAccessible(const QString &, QObject *object)
{
    if (auto *button = qobject_cast<ResultButton *>(object))
        return new ResultAccessible(button);
    // A view counts as a results view only when it has a ResultViewBehavior; other item views fall
    // through to null, which lets Qt ask the factories installed earlier.
    if (auto *view = qobject_cast<QQuickItemView *>(object); view && ResultViewBehavior::of(view))
        return new ResultsAccessible(view);
    return nullptr;
}

} // namespace

void installResultAccessibility()
{
    // Qt asks the factory installed last first, so the order of installation decides which one
    // gets to wrap a result.
    QAccessible::installFactory(resultAccessible);
}

} // namespace orbelin
