#include "result_view_mode.h"

#include "model/settings.h"

namespace orbelin {

void ResultViewMode::load()
{
    m_isListView = Settings::isListView();
}

QString ResultViewMode::toggleGlyphKey() const
{
    return m_isListView ? QStringLiteral("Icons.format_list_bulleted") : QStringLiteral("Icons.view_module");
}

QString ResultViewMode::toggleName() const
{
    return m_isListView ? QStringLiteral("Show as grid") : QStringLiteral("Show as list");
}

void ResultViewMode::toggle()
{
    m_isListView = !m_isListView;
    Settings::setIsListView(m_isListView);
}

} // namespace orbelin
