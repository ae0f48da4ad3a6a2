#include "result_view_mode.h"

#include "model/settings.h"

namespace orbelin {

void ResultViewMode::load()
{
    m_isListView = Settings::isListView();
}

QString ResultViewMode::toggleGlyphKey() const
{
    return isListView() ? QStringLiteral("Icons.format_list_bulleted") : QStringLiteral("Icons.view_module");
}

QString ResultViewMode::toggleName() const
{
    return isListView() ? QStringLiteral("Show as grid") : QStringLiteral("Show as list");
}

void ResultViewMode::toggle()
{
    const bool listView = !isListView();
    // Stored first: what follows the mode hears of it once it is stored.
    Settings::setIsListView(listView);
    m_isListView = listView;
}

} // namespace orbelin
