#pragma once

// The help view's text and its shimmer. The line is drawn in the shimmer's
// base colour; a band of the page's background colour sweeps over it, which
// shows exactly the highlight colour over the line on a plain background.

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <array>

#include "orbelin_export.h"

namespace orbelin {

// "Search from <numIcons> icons"
ORBELIN_EXPORT QString helpLine();
// Base, highlight, base, the theme's: white on dark, black on light.
ORBELIN_EXPORT std::array<QColor, 3> shimmerColors(bool isDark);
// The band colour that, laid over the base colour, shows the highlight
// colour as it would look on that background.
ORBELIN_EXPORT QColor shimmerBandColor(bool isDark, const QColor &background);
// The band's colour at alpha 0, to which it fades at both ends.
ORBELIN_EXPORT QColor shimmerBandEdgeColor(bool isDark, const QColor &background);

inline constexpr int shimmerPeriodMs = 3000;
// How far the band moves in one step, in pixels.
inline constexpr double shimmerStepPx = 3;

// Where the band's left edge stands after elapsedMs of sweeping: from
// -bandWidth (just before the line) to lineWidth (just past it) in one
// period, then again.
ORBELIN_EXPORT double shimmerOffset(double elapsedMs, double lineWidth, double bandWidth);
// The time between two steps of a sweep that covers distance pixels in one
// period; never below a 60 Hz display's frame.
ORBELIN_EXPORT int shimmerStepInterval(double distance);

// Whether the shimmer sweeps: only in a view that shows, in the active
// window, while that window is on screen (not hidden, not minimised).
ORBELIN_EXPORT bool shimmerShown(bool viewVisible, bool windowActive, QWindow::Visibility visibility);

class ORBELIN_EXPORT HelpViewModel : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Help)
    QML_SINGLETON
    Q_PROPERTY(QString line READ line CONSTANT)
public:
    using QObject::QObject;
    QString line() const { return helpLine(); }
    Q_INVOKABLE QColor baseColor(bool isDark) const { return shimmerColors(isDark)[0]; }
    Q_INVOKABLE QColor bandColor(bool isDark, const QColor &background) const
    {
        return shimmerBandColor(isDark, background);
    }
    Q_INVOKABLE QColor bandEdgeColor(bool isDark, const QColor &background) const
    {
        return shimmerBandEdgeColor(isDark, background);
    }
    Q_INVOKABLE double shimmerOffset(double elapsedMs, double lineWidth, double bandWidth) const
    {
        return orbelin::shimmerOffset(elapsedMs, lineWidth, bandWidth);
    }
    Q_INVOKABLE int shimmerStepInterval(double distance) const { return orbelin::shimmerStepInterval(distance); }
    Q_INVOKABLE bool shimmerShown(bool viewVisible, bool windowActive, int visibility) const
    {
        return orbelin::shimmerShown(viewVisible, windowActive, QWindow::Visibility(visibility));
    }
};

} // namespace orbelin
