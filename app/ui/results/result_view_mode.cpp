/*
 * Holds one page's list-or-grid choice in a bindable value; the toggle's glyph, name and tooltip
 * are worked out from it on every call, so bindings over them follow both load and toggle.
 */
#include "result_view_mode.h"

#include "model/settings.h"

namespace orbelin {

void ResultViewMode::load()
{
    // Until this runs the mode is list, and loading a stored true notifies nobody, as the value
    // stays the same.
    m_isListView = Settings::isListView();
}

QString ResultViewMode::toggleGlyphKey() const
{
    return isListView() ? QStringLiteral("Icons.format_list_bulleted") : QStringLiteral("Icons.view_module");
}

QString ResultViewMode::toggleName() const
{
    // Opposite to the glyph, which stands for the present mode.
    return isListView() ? QStringLiteral("Show as grid") : QStringLiteral("Show as list");
}

QString ResultViewMode::toggleToolTip() const
{
    if (isListView())
        return toggleName();
    return toggleName() + QStringLiteral("\nRight-click or Shift+F10: grid size");
}

void ResultViewMode::toggle()
{
    const bool listView = !isListView();
    // Stored first: what follows the mode hears of it once it is stored.
    Settings::setIsListView(listView);
    m_isListView = listView;
}

} // namespace orbelin
