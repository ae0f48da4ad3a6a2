#pragma once

// The set drawer of the main page: one button per icon set the database
// lists, a line, and the buttons to the favourites and the settings. Its
// state is made at each opening and goes when the drawer closes, so every
// opening asks the database again.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "orbelin_export.h"
#include "ui/controls/row_list_model.h"

namespace orbelin {

inline constexpr double drawerLineHeight = 1;

// The heights of the set list and of the gaps above and below the line: the
// height that the line and the foot buttons leave, shared 1000 : 1 : 10;
// and the line's own height.
class ORBELIN_EXPORT DrawerLayout {
    Q_GADGET
    QML_VALUE_TYPE(drawerLayout)
    QML_UNCREATABLE("computed by MyDrawerState.layout")
    Q_PROPERTY(double listHeight MEMBER listHeight CONSTANT)
    Q_PROPERTY(double gapAbove MEMBER gapAbove CONSTANT)
    Q_PROPERTY(double gapBelow MEMBER gapBelow CONSTANT)
    Q_PROPERTY(double lineHeight MEMBER lineHeight CONSTANT)
public:
    double listHeight = 0;
    double gapAbove = 0;
    double gapBelow = 0;
    double lineHeight = drawerLineHeight;
};
ORBELIN_EXPORT DrawerLayout drawerLayout(double height, double footHeight);

// The set's version, shown small after its key on the button's first line;
// empty for the toolkit's own set and for a set the catalogue lacks.
ORBELIN_EXPORT QString packageVersion(const QString &package);
// The second line: "<iconCount> icons", with " / <size>" when the fonts
// have a size. Empty for a set the catalogue lacks.
ORBELIN_EXPORT QString packageCountText(const QString &package);

class ORBELIN_EXPORT MyDrawerState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QStringList packageNames READ packageNames NOTIFY packageNamesChanged)
    // One row per set: {setKey, version, countText}.
    Q_PROPERTY(orbelin::RowListModel *packageButtons READ packageButtons CONSTANT)

public:
    explicit MyDrawerState(QObject *parent = nullptr);

    QStringList packageNames() const { return m_packageNames; }
    RowListModel *packageButtons() const { return m_packageButtons; }

    Q_INVOKABLE orbelin::DrawerLayout layout(double height, double footHeight) const
    {
        return drawerLayout(height, footHeight);
    }

    void classBegin() override {}
    // The state is made: ask for the sets, without waiting.
    void componentComplete() override { start(); }
    void start();

    // Replaces the list with the database's answer, unless the drawer has
    // closed meanwhile.
    QCoro::Task<void> getPackageNames();

signals:
    void packageNamesChanged();

private:
    QStringList m_packageNames;
    // The buttons follow the names.
    RowListModel *m_packageButtons = new RowListModel(this);
    bool m_started = false;
};

} // namespace orbelin

Q_DECLARE_METATYPE(orbelin::DrawerLayout)
