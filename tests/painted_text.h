#pragma once

// What a text item paints, as it laid its text out: one entry per line on
// screen, an elided line as drawn, with its ellipsis.

#include <QQuickItem>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>
#include <QtQuick/private/qquicktext_p.h>
#include <QtQuick/private/qquicktext_p_p.h>

namespace orbelin::test {

// A line's text without the break that ends it.
inline QString withoutBreak(QString line)
{
    while (line.endsWith(QChar::LineSeparator) || line.endsWith(u'\n'))
        line.chop(1);
    return line;
}

inline QStringList paintedLines(QQuickItem *item)
{
    QStringList lines;
    auto *text = qobject_cast<QQuickText *>(item);
    if (!text)
        return lines;
    QQuickTextPrivate *d = QQuickTextPrivate::get(text);
    // The lines on screen: the layout's first ones, and then the elided
    // line in place of the last.
    const QString all = d->layout.text();
    const int unelided = std::min(d->layout.lineCount(), d->lineCount - (d->elideLayout ? 1 : 0));
    for (int i = 0; i < unelided; ++i) {
        const QTextLine line = d->layout.lineAt(i);
        lines.append(withoutBreak(all.mid(line.textStart(), line.textLength())));
    }
    if (d->elideLayout) {
        const QString elided = d->elideLayout->text();
        for (int i = 0; i < d->elideLayout->lineCount(); ++i) {
            const QTextLine line = d->elideLayout->lineAt(i);
            lines.append(withoutBreak(elided.mid(line.textStart(), line.textLength())));
        }
    }
    return lines;
}

// The lines every visible text item under root paints, in tree order.
inline QStringList paintedLinesUnder(QQuickItem *root)
{
    QStringList lines;
    if (!root || !root->isVisible())
        return lines;
    lines += paintedLines(root);
    for (QQuickItem *child : root->childItems())
        lines += paintedLinesUnder(child);
    return lines;
}

} // namespace orbelin::test
