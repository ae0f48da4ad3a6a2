#pragma once

// One cell of the result grid, drawn by itself: the card with its faint
// shadow, the glyph in its band and, for a favourite, the small heart, all
// in one scene-graph node of the item; no child items until the pointer or
// the keyboard first comes to it (then its ripple is made, from the grid's
// component) or the grid gives it buttons and labels. It is a result button
// as the list's rows are: its press, click, keys and focus are the button's.

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "glyph_item.h"
#include "orbelin_export.h"
#include "ui/results/grid_metrics.h"
#include "ui/results/result_button.h"
#include "ui/results/result_views.h"

class QQmlComponent;

namespace orbelin {

// What every cell of one grid shares: where its card and glyph lie, the
// colours, the small heart, the ripple and what a click opens. The grid
// holds one; its cells follow its changes.
class ORBELIN_EXPORT ResultCellStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orbelin::GridMetrics metrics READ metrics WRITE setMetrics NOTIFY metricsChanged)
    Q_PROPERTY(QColor cardColor READ cardColor WRITE setCardColor NOTIFY cardColorChanged)
    Q_PROPERTY(QColor shadowColor READ shadowColor WRITE setShadowColor NOTIFY shadowColorChanged)
    Q_PROPERTY(QColor glyphColor READ glyphColor WRITE setGlyphColor NOTIFY glyphColorChanged)
    // The small heart a favourite shows in its card's corner, at the sizes
    // without buttons.
    Q_PROPERTY(QVariant heartGlyph READ heartGlyph WRITE setHeartGlyph NOTIFY heartGlyphChanged)
    Q_PROPERTY(QColor heartColor READ heartColor WRITE setHeartColor NOTIFY heartColorChanged)
    // What marks hover, press and keyboard focus: made for a cell, as its
    // child item, the first time one of them comes to it.
    Q_PROPERTY(QQmlComponent *highlight READ highlight WRITE setHighlight NOTIFY highlightChanged)
    // The grid's behaviour, which opens a clicked cell's row.
    Q_PROPERTY(orbelin::ResultViewBehavior *behavior READ behavior WRITE setBehavior NOTIFY behaviorChanged)

public:
    explicit ResultCellStyle(QObject *parent = nullptr);

    GridMetrics metrics() const { return m_metrics; }
    void setMetrics(const GridMetrics &metrics) { assign(m_metrics, metrics, &ResultCellStyle::metricsChanged); }
    QColor cardColor() const { return m_cardColor; }
    void setCardColor(const QColor &c) { assign(m_cardColor, c, &ResultCellStyle::cardColorChanged); }
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor &c) { assign(m_shadowColor, c, &ResultCellStyle::shadowColorChanged); }
    QColor glyphColor() const { return m_glyphColor; }
    void setGlyphColor(const QColor &c) { assign(m_glyphColor, c, &ResultCellStyle::glyphColorChanged); }
    QVariant heartGlyph() const { return m_heartGlyph; }
    void setHeartGlyph(const QVariant &glyph);
    // The small heart's side, and its drawing, which every cell shares.
    static constexpr qreal kHeartSize = 15;
    const platform::GlyphDrawing &heart() const { return m_heart; }
    QColor heartColor() const { return m_heartColor; }
    void setHeartColor(const QColor &c) { assign(m_heartColor, c, &ResultCellStyle::heartColorChanged); }
    QQmlComponent *highlight() const { return m_highlight; }
    void setHighlight(QQmlComponent *component) { assign(m_highlight, component, &ResultCellStyle::highlightChanged); }
    ResultViewBehavior *behavior() const { return m_behavior; }
    void setBehavior(ResultViewBehavior *behavior) { assign(m_behavior, behavior, &ResultCellStyle::behaviorChanged); }

signals:
    void metricsChanged();
    void cardColorChanged();
    void shadowColorChanged();
    void glyphColorChanged();
    void heartGlyphChanged();
    void heartColorChanged();
    void highlightChanged();
    void behaviorChanged();

private:
    template<typename Member, typename Value>
    void assign(Member &member, const Value &value, void (ResultCellStyle::*notify)())
    {
        if (member == value)
            return;
        member = value;
        emit(this->*notify)();
    }

    GridMetrics m_metrics;
    QColor m_cardColor = Qt::white;
    QColor m_shadowColor = Qt::lightGray;
    QColor m_glyphColor = Qt::black;
    QVariant m_heartGlyph;
    platform::GlyphDrawing m_heart;
    QColor m_heartColor = Qt::red;
    QPointer<QQmlComponent> m_highlight;
    QPointer<ResultViewBehavior> m_behavior;
};

// The base is named in full: the type registration finds it by the name
// written here, and QML tools then know a cell is a button.
class ORBELIN_EXPORT ResultCell : public orbelin::ResultButton {
    Q_OBJECT
    QML_ELEMENT
    // The glyph it shows.
    Q_PROPERTY(QVariant glyph READ glyph WRITE setGlyph NOTIFY glyphChanged)
    // What the cells of the grid share; the cell takes its size from it.
    Q_PROPERTY(orbelin::ResultCellStyle *style READ style WRITE setStyle NOTIFY styleChanged)

public:
    explicit ResultCell(QQuickItem *parent = nullptr);
    ~ResultCell() override;

    QVariant glyph() const { return m_glyphValue; }
    void setGlyph(const QVariant &glyph);
    ResultCellStyle *style() const { return m_style; }
    void setStyle(ResultCellStyle *style);
    // What the cell draws, as it last drew it: the glyph's square, and its
    // advance and line box, in the cell; whether a glyph is drawn; the small
    // heart, drawn for a favourite at the sizes without buttons.
    QRectF glyphSquare() const;
    QRectF glyphBox() const { return m_glyph.box(glyphSquare()); }
    bool drawsGlyph() const { return m_glyph.draws(); }
    bool drawsHeart() const;
    // A cell shows no licence.
    QString description() const override;

signals:
    void glyphChanged();
    void styleChanged();

protected:
    void componentComplete() override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    // Follows a change of the grid's metrics (or of the style itself).
    void restyle();
    void open();

    QVariant m_glyphValue;
    platform::GlyphDrawing m_glyph;
    QPointer<ResultCellStyle> m_style;
    GridMetrics m_metrics; // the style's, as last taken
    bool m_rightToLeft = false;
};

} // namespace orbelin
