#pragma once

// The touch feedback of the app's buttons, rows and cells, drawn with nodes
// that both of Qt Quick's renderers draw: a tint over the control while the
// pointer is over it, the keyboard's focus is on it or it is held down,
// fading in and out, and on a press a wave that grows from the press (from
// the middle, for a key) and fades once let go, as Material's ripple does.
// Material's own ripple draws its tint and its waves as circles in a clip
// that Qt Quick's software renderer does not apply, each from a picture the
// circle's size: a disc as wide as a list row over the whole window, and
// one such picture kept for every row the pointer touched.
//
// Here a tint is one rectangle, a wave one small picture of a disc scaled
// to its size, clipped to the control's rectangle; while nothing shows, the
// item has no node at all. A round control (round: true) has a round halo
// as wide as the item's diagonal, and waves that grow to fill it, with no
// clip: a wave that grows towards the middle stays inside the halo. One
// that cannot show a wave (waves: false, such as a chip, whose rounded ends
// a rectangular clip would cut) shows a press as a deeper tint instead.
//
// The fades and the waves run on the wall clock from the moment they start,
// not on the render loop's animation time, which may jump when the loop
// starts to animate: the first press after start looks like every other.

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <QtQuickTemplates2/private/qquickabstractbutton_p.h>
#include <QtQuickTemplates2/private/qquickcombobox_p.h>
#include <memory>
#include <vector>

#include "orbelin_export.h"

namespace orbelin {

class ORBELIN_EXPORT TouchRipple : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The button or drop-down whose states it shows: hovered, focused by
    // the keyboard, down; and pressed, from a button's press point (from the
    // middle, for a drop-down). Other controls show hover and focus alone.
    Q_PROPERTY(QQuickControl *control READ control WRITE setControl NOTIFY controlChanged)
    // Tinted as if hovered, too: the highlighted entry of a list.
    Q_PROPERTY(bool highlighted READ highlighted WRITE setHighlighted NOTIFY highlightedChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // The tint's corners.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // A press shows a wave (true) or a deeper tint (false).
    Q_PROPERTY(bool waves READ waves WRITE setWaves NOTIFY wavesChanged)
    // A round halo as wide as the item's diagonal, unclipped (radius unused).
    Q_PROPERTY(bool round READ round WRITE setRound NOTIFY roundChanged)

public:
    explicit TouchRipple(QQuickItem *parent = nullptr);
    ~TouchRipple() override;

    QQuickControl *control() const { return m_control; }
    void setControl(QQuickControl *control);
    bool highlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool waves() const { return m_wavesEnabled; }
    void setWaves(bool waves);
    bool round() const { return m_round; }
    void setRound(bool round);

    // The tint's timing, as Material's: it fades in over this long, and
    // out over kExitMs.
    static constexpr int kTintEnterMs = 120;
    // The wave's timing, as Material's: it starts this long after the
    // press (a press that a drag or a flick takes over shows none), grows
    // to cover the control in a time that grows with the control's
    // diagonal, and fades over this long once let go.
    static constexpr int kEnterDelayMs = 80;
    static constexpr int kExitMs = 333;
    static int growMs(qreal diameter);

    struct Wave {
        QPointF from; // where it started, in this item
        qreal born = 0; // the clock's ms when it started
        qreal elapsed = 0; // ms since it started
        qreal exitAt = -1; // ms at which it was let go; -1: held
        // What it shows now: its centre, diameter and opacity.
        QPointF centre;
        qreal diameter = 0;
        qreal opacity = 1;
    };

    // What shows now, for the tests: whether the tint is on (or fading
    // in), its opacity, and the waves.
    bool tintedForTesting() const { return m_tinted; }
    qreal tintOpacityForTesting() const { return m_tintOpacity; }
    int waveCountForTesting() const { return int(m_waves.size()); }
    const std::vector<Wave> &wavesForTesting() const { return m_waves; }

signals:
    void controlChanged();
    void highlightedChanged();
    void colorChanged();
    void radiusChanged();
    void wavesChanged();
    void roundChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    class Clock;

    // Follows the control's hover, focus and press.
    void follow();
    void onPressedChanged();
    void enterWave();
    void exitWaves();
    // Ticks until the tint has settled and the last wave has gone.
    void animate();
    // Starts the wall clock anew unless a fade or a wave runs on it.
    void startWallClock();
    // Brings the tint and the waves to the wall clock's time, and drops the
    // waves faded.
    void advance();
    // ms on the wall clock since the clock started.
    qreal now() const;
    bool tintSettled() const { return m_tintOpacity == (m_tinted ? 1.0 : 0.0); }
    QRectF tintRect() const;
    qreal tintRadius() const;
    QPointF anchorPoint() const;
    bool pressedDeeper() const;
    // The control's down and pressed: a button's own; a drop-down's press
    // (as Material's, not its open list).
    bool controlDown() const;
    bool controlPressed() const;

    QPointer<QQuickControl> m_control;
    // The control as a button or a drop-down, whichever it is.
    QPointer<QQuickAbstractButton> m_button;
    QPointer<QQuickComboBox> m_comboBox;
    bool m_highlighted = false;
    QColor m_color = QColor::fromRgba(0x10000000);
    qreal m_radius = 0;
    bool m_wavesEnabled = true;
    bool m_round = false;
    bool m_tinted = false;
    qreal m_tintOpacity = 0;
    bool m_pressed = false;
    QTimer m_enterDelay;
    std::vector<Wave> m_waves;
    std::unique_ptr<Clock> m_clock;
    // Runs from the clock's start; the fades and waves are timed on it.
    QElapsedTimer m_wallClock;
    qreal m_tintFrom = 0;
    qreal m_tintSince = 0;
};

} // namespace orbelin
