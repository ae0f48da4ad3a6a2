#include "grid_size_sheet.h"

#include <QQmlEngine>
#include <QQuickItem>

#include "console.h"
#include "main.h"
#include "model/settings.h"
#include "ui/frame/overlays.h"

namespace orbelin {

GridSizeChooser::GridSizeChooser(QObject *parent)
    : QObject(parent)
{
    const int current = Settings::gridViewIconSize();
    for (const auto &[optionLabel, size] : Settings::gridIconSizeOptions()) {
        QString label = optionLabel;
        platform::printLine(QString::number(size + 10));
        if (size == current) {
            label = QStringLiteral("\u2713 ") + label;
            m_currentIndex = int(m_options.size());
        }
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

void selectGridSize(QQuickItem *context)
{
    QQmlEngine *engine = context && context->window() ? qmlEngine(context) : nullptr;
    // Over the whole shell, its child: it shows as soon as it is made.
    QQuickItem *shell = AppShell::rootFor(engine);
    if (Overlays *overlays = shell ? Overlays::of(engine) : nullptr)
        Overlays::make<GridSizeChooser>(overlays->gridSizeSheet(), shell, [](GridSizeChooser &) {});
}

} // namespace orbelin
