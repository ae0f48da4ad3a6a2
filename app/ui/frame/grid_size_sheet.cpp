#include "grid_size_sheet.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "console.h"
#include "main.h"
#include "model/settings.h"

namespace orbelin {

GridSizeChooser::GridSizeChooser(QObject *parent)
    : QObject(parent)
{
    const int current = Settings::gridViewIconSize();
    for (const auto &[optionLabel, size] : Settings::gridIconSizeOptions()) {
        QString label = optionLabel;
        platform::printLine(QString::number(size + 10));
        if (size == current)
            label = QStringLiteral("\u2713 ") + label;
        // Its name for a screen reader, which reads no check mark.
        const QString name = QStringLiteral("Icon size ") + optionLabel
            + (size == current ? QStringLiteral(", current") : QString());
        m_options.append(
            QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("size"), size}, {QStringLiteral("name"), name}});
    }
}

void GridSizeChooser::choose(int size)
{
    // Told to the pages, the same size again too: a grid takes it.
    Settings::setGridViewIconSize(size);
    emit closeRequested();
}

QObject *selectGridSize(QQuickItem *context)
{
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    if (!engine || !context->window())
        return nullptr;
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Orbelin/ui/frame/GridSizeSheet.qml")));
    auto *chooser = new GridSizeChooser;
    // Over the whole shell, whose theme it takes.
    QQuickItem *over = AppShell::rootFor(engine);
    if (!over)
        over = context->window()->contentItem();
    QObject *sheet = component.createWithInitialProperties(
        {{QStringLiteral("chooser"), QVariant::fromValue(chooser)},
         {QStringLiteral("parent"), QVariant::fromValue(over)}});
    if (!sheet) {
        platform::printErrorLine(component.errorString());
        delete chooser;
        return nullptr;
    }
    chooser->setParent(sheet);
    sheet->setParent(over);
    QObject::connect(chooser, &GridSizeChooser::finished, sheet, &QObject::deleteLater);
    return sheet;
}

} // namespace orbelin
