#pragma once

// A piece of QML that uses the app's module, loaded into a window of its
// own with the app's style, for tests of one control at a time.

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <stdexcept>

#include "item_lookup.h"

namespace orbelin::test {

class QmlSnippet {
public:
    // qml: a whole file whose root is a window.
    explicit QmlSnippet(const QByteArray &qml)
    {
        if (QQuickStyle::name().isEmpty())
            QQuickStyle::setStyle(QStringLiteral("Material"));
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_engine.loadData(qml, QUrl(QStringLiteral("qrc:/snippet.qml")));
        if (m_engine.rootObjects().isEmpty())
            throw std::runtime_error("the QML snippet did not load");
        m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().first());
        if (!m_window)
            throw std::runtime_error("the QML snippet's root is no window");
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window))
            throw std::runtime_error("the QML snippet's window did not show");
    }

    QQuickWindow *window() const { return m_window; }
    QQmlEngine &engine() { return m_engine; }
    // The first item with that object name: in the window's item tree
    // (popups' items included), else among its objects.
    QQuickItem *item(const QString &name) const
    {
        if (QQuickItem *found = findItem(m_window->contentItem(), name))
            return found;
        return m_window->findChild<QQuickItem *>(name);
    }

private:

    QQmlApplicationEngine m_engine;
    QQuickWindow *m_window = nullptr;
};

} // namespace orbelin::test
