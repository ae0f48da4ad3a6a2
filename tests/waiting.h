#pragma once

// Waiting in tests for what is meant to happen, never for a fixed time: a
// condition, a frame drawn, the timers of an interval run out, a picture
// come to rest.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>

namespace orbelin::test {

// Waits, running the event loop, until pred holds.
template<typename Pred>
bool waitFor(Pred pred, int timeoutMs = 10000)
{
    return QTest::qWaitFor(pred, timeoutMs);
}

// Runs the event loop until the window has drawn a frame asked for now:
// every layout, binding and animation step pending before it is in it.
inline bool waitForFrame(QQuickWindow *window, int timeoutMs = 10000)
{
    // The render thread may tell of frames after the wait: those calls go
    // with the context they were queued for.
    bool swapped = false;
    QObject context;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &context, [&swapped] { swapped = true; }, Qt::QueuedConnection);
    window->update();
    return QTest::qWaitFor([&] { return swapped; }, timeoutMs);
}

// Runs the event loop until a timer of that interval, started now, has
// fired: every timer of the same interval started before it has fired too.
inline void waitOutTimers(std::chrono::milliseconds interval)
{
    bool fired = false;
    QObject context; // a timer that outlives the wait goes with it
    QTimer::singleShot(interval, &context, [&fired] { fired = true; });
    (void)QTest::qWaitFor([&] { return fired; }, int(interval.count()) + 30000);
}

// The window's picture once it has come to rest: the same in three frames
// in a row, within place (the whole window when empty). What moves without
// end is left out of the comparison, not out of the picture: the help
// line's shimmer, and the caret's blink in a focused text field.
inline QImage settledShot(QQuickWindow *window, QRect place = {})
{
    const auto grab = [window] { return window->grabWindow().convertToFormat(QImage::Format_RGB32); };
    const auto compared = [&](QImage image) {
        QPainter painter(&image);
        QList<QQuickItem *> bands;
        const std::function<void(QQuickItem *)> find = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            if (item->objectName() == QLatin1String("shimmerBand"))
                bands.append(item);
            for (QQuickItem *child : item->childItems())
                find(child);
        };
        find(window->contentItem());
        const qreal dpr = window->devicePixelRatio();
        const auto leaveOut = [&](const QRectF &r) {
            painter.fillRect(QRectF(r.topLeft() * dpr, r.size() * dpr).toAlignedRect(), Qt::black);
        };
        for (QQuickItem *band : bands) {
            QQuickItem *line = band->parentItem();
            leaveOut(line->mapRectToScene(QRectF(0, 0, line->width(), line->height())));
        }
        if (QQuickItem *focused = window->activeFocusItem()) {
            const QVariant caret = focused->property("cursorRectangle");
            if (caret.isValid())
                leaveOut(focused->mapRectToScene(caret.toRectF()).adjusted(-4, -4, 4, 4));
        }
        painter.end();
        return place.isEmpty() ? image : image.copy(place);
    };
    QImage last = grab();
    QImage lastCompared = compared(last);
    for (int same = 0, round = 0; same < 3 && round < 300; ++round) {
        if (!waitForFrame(window))
            break;
        last = grab();
        QImage nextCompared = compared(last);
        same = nextCompared == lastCompared ? same + 1 : 0;
        lastCompared = std::move(nextCompared);
    }
    return last;
}

// The settled picture, kept as a PNG file at path (its folder made).
inline QImage keptShot(QQuickWindow *window, const QString &path)
{
    QImage img = settledShot(window);
    QDir().mkpath(QFileInfo(path).absolutePath());
    img.save(path);
    return img;
}

} // namespace orbelin::test
