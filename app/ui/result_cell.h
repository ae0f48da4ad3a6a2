#pragma once

// One cell of the result grid, drawn by itself: the card with its faint
// shadow, the glyph in its band and, for a favourite, the small heart, all
// in one scene-graph node of the item; no child items until the pointer or
// the keyboard first comes to it (then its ripple is made, from the grid's
// component) or the grid gives it buttons and labels.
//
// It works as the grid's buttons do: a press and a release on it (not
// turned into a flick) is a click; Enter, Return and Space press it from
// the keyboard; Tab and Shift+Tab walk on through the grid's places; every
// other key goes on to the grid (its arrow keys).

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "glyph_item.h"
#include "orbelin_export.h"
#include "ui/grid_metrics.h"
#include "ui/result_views.h"

class QQmlComponent;

namespace orbelin {

class SearchResultModel;

// What every cell of one grid shares: where its card and glyph lie, the
// colours, the small heart, the ripple, the keyboard and what a click
// opens. The grid holds one; its cells follow its changes, and those of the
// favourites, through it.
class ORBELIN_EXPORT ResultCellStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orbelin::GridMetrics metrics READ metrics WRITE setMetrics NOTIFY changed)
    Q_PROPERTY(QColor cardColor READ cardColor WRITE setCardColor NOTIFY changed)
    Q_PROPERTY(QColor shadowColor READ shadowColor WRITE setShadowColor NOTIFY changed)
    Q_PROPERTY(QColor glyphColor READ glyphColor WRITE setGlyphColor NOTIFY changed)
    // The small heart a favourite shows in its card's corner, at the sizes
    // without buttons.
    Q_PROPERTY(QVariant heartGlyph READ heartGlyph WRITE setHeartGlyph NOTIFY changed)
    Q_PROPERTY(QColor heartColor READ heartColor WRITE setHeartColor NOTIFY changed)
    // What marks hover, press and keyboard focus: made for a cell, with its
    // property `cell` set to it, the first time one of them comes to it.
    Q_PROPERTY(QQmlComponent *highlight READ highlight WRITE setHighlight NOTIFY changed)
    // The grid's keyboard, for Tab and Shift+Tab.
    Q_PROPERTY(orbelin::ResultViewBehavior *behavior READ behavior WRITE setBehavior NOTIFY changed)
    // A click opens the detail sheet of the cell's row over `view`.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY changed)
    Q_PROPERTY(orbelin::SearchResultModel *results READ results WRITE setResults NOTIFY changed)
    Q_PROPERTY(bool showLink READ showLink WRITE setShowLink NOTIFY changed)

public:
    explicit ResultCellStyle(QObject *parent = nullptr);

    GridMetrics metrics() const { return m_metrics; }
    void setMetrics(const GridMetrics &metrics) { assign(m_metrics, metrics); }
    QColor cardColor() const { return m_cardColor; }
    void setCardColor(const QColor &c) { assign(m_cardColor, c); }
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor &c) { assign(m_shadowColor, c); }
    QColor glyphColor() const { return m_glyphColor; }
    void setGlyphColor(const QColor &c) { assign(m_glyphColor, c); }
    QVariant heartGlyph() const { return m_heartGlyph; }
    void setHeartGlyph(const QVariant &glyph);
    // The small heart's side, and its drawing, which every cell shares.
    static constexpr qreal kHeartSize = 15;
    const platform::GlyphDrawing &heart() const { return m_heart; }
    QColor heartColor() const { return m_heartColor; }
    void setHeartColor(const QColor &c) { assign(m_heartColor, c); }
    QQmlComponent *highlight() const { return m_highlight; }
    void setHighlight(QQmlComponent *component) { assign(m_highlight, component); }
    ResultViewBehavior *behavior() const { return m_behavior; }
    void setBehavior(ResultViewBehavior *behavior) { assign(m_behavior, behavior); }
    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view) { assign(m_view, view); }
    SearchResultModel *results() const { return m_results; }
    void setResults(SearchResultModel *results) { assign(m_results, results); }
    bool showLink() const { return m_showLink; }
    void setShowLink(bool show) { assign(m_showLink, show); }

    bool isFavorite(const QString &iconKey) const;
    // The tap on the cell of a row.
    void open(int index) const;

signals:
    void changed();
    void favoritesChanged();

private:
    template<typename Member, typename Value>
    void assign(Member &member, const Value &value)
    {
        if (member == value)
            return;
        member = value;
        emit changed();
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
    QPointer<QQuickItem> m_view;
    QPointer<SearchResultModel> m_results;
    bool m_showLink = true;
};

class ORBELIN_EXPORT ResultCell : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The model's row, and what it shows.
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(QString iconKey READ iconKey WRITE setIconKey NOTIFY iconKeyChanged)
    Q_PROPERTY(QVariant glyph READ glyph WRITE setGlyph NOTIFY glyphChanged)
    // What the cells of the grid share; the cell takes its size from it.
    Q_PROPERTY(orbelin::ResultCellStyle *style READ style WRITE setStyle NOTIFY styleChanged)
    Q_PROPERTY(bool favorite READ isFavorite NOTIFY favoriteChanged)
    // The cell's buttons, the keyboard's places after the cell itself.
    Q_PROPERTY(QQuickItem *heartButton READ heartButton WRITE setHeartButton NOTIFY buttonsChanged)
    Q_PROPERTY(QQuickItem *copyButton READ copyButton WRITE setCopyButton NOTIFY buttonsChanged)

    Q_PROPERTY(bool hovered READ isHovered NOTIFY hoveredChanged)
    // Held down by the pointer, over the cell.
    Q_PROPERTY(bool pressed READ isPressed NOTIFY pressedChanged)
    // Held down by the pointer or by the space bar.
    Q_PROPERTY(bool down READ isDown NOTIFY pressedChanged)
    // Why the cell last took or lost the focus, as a control tells it; set
    // by the view when its arrow keys have moved the focus here.
    Q_PROPERTY(Qt::FocusReason focusReason READ focusReason WRITE setFocusReason NOTIFY focusReasonChanged)
    // The focus, come by the keyboard.
    Q_PROPERTY(bool visualFocus READ hasVisualFocus NOTIFY visualFocusChanged)
    // The highlight, once made.
    Q_PROPERTY(QQuickItem *background READ background NOTIFY backgroundChanged)
    // The glyph's square, and its advance and line box, in the cell.
    Q_PROPERTY(QRectF glyphSquare READ glyphSquare NOTIFY glyphGeometryChanged)
    Q_PROPERTY(QRectF glyphBox READ glyphBox NOTIFY glyphGeometryChanged)
    Q_PROPERTY(bool drawsGlyph READ drawsGlyph NOTIFY glyphGeometryChanged)
    // The small heart, drawn for a favourite at the sizes without buttons.
    Q_PROPERTY(bool drawsHeart READ drawsHeart NOTIFY favoriteChanged)

public:
    explicit ResultCell(QQuickItem *parent = nullptr);
    ~ResultCell() override;

    int index() const { return m_index; }
    void setIndex(int index) { assign(m_index, index, &ResultCell::indexChanged); }
    QString iconKey() const { return m_iconKey; }
    void setIconKey(const QString &key);
    QVariant glyph() const { return m_glyphValue; }
    void setGlyph(const QVariant &glyph);
    ResultCellStyle *style() const { return m_style; }
    void setStyle(ResultCellStyle *style);
    bool isFavorite() const { return m_favorite; }
    QQuickItem *heartButton() const { return m_heartButton; }
    void setHeartButton(QQuickItem *button) { assign(m_heartButton, button, &ResultCell::buttonsChanged); }
    QQuickItem *copyButton() const { return m_copyButton; }
    void setCopyButton(QQuickItem *button) { assign(m_copyButton, button, &ResultCell::buttonsChanged); }

    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }
    bool isDown() const { return m_pressed || m_spaceDown; }
    Qt::FocusReason focusReason() const { return m_focusReason; }
    void setFocusReason(Qt::FocusReason reason);
    bool hasVisualFocus() const { return m_visualFocus; }
    QQuickItem *background() const { return m_highlightItem; }
    QRectF glyphSquare() const;
    QRectF glyphBox() const { return m_glyph.box(glyphSquare()); }
    bool drawsGlyph() const { return m_glyph.draws(); }
    bool drawsHeart() const;

    // The keyboard's place of item in this cell: 0 the cell, 1 its heart
    // button, 2 its copy button; -1 for anything else. Called as the list's
    // delegates' QML function of that name is: variants in and out.
    Q_INVOKABLE QVariant placeOf(const QVariant &item) const { return placeOfItem(item.value<QQuickItem *>()); }
    int placeOfItem(QQuickItem *item) const;
    // Gives the keyboard focus to a place of the cell.
    Q_INVOKABLE void focusSlot(const QVariant &place);

signals:
    void indexChanged();
    void iconKeyChanged();
    void glyphChanged();
    void styleChanged();
    void favoriteChanged();
    void buttonsChanged();
    void hoveredChanged();
    void pressedChanged();
    void focusReasonChanged();
    void visualFocusChanged();
    void backgroundChanged();
    void glyphGeometryChanged();
    void clicked();

protected:
    void componentComplete() override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

    void hoverEnterEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Sets member and tells by signal; false when it held value already.
    template<typename Member, typename Value>
    bool assign(Member &member, const Value &value, void (ResultCell::*changed)())
    {
        if (member == value)
            return false;
        member = value;
        emit(this->*changed)();
        return true;
    }
    // Follows a change of what the grid's cells share.
    void restyle();
    void updateFavorite();
    void setHovered(bool hovered);
    void setPressed(bool pressed, bool spaceDown);
    void setVisualFocus(bool focus);
    void click();
    // Makes the highlight, when one is wanted and none is there yet.
    void makeHighlight();

    int m_index = -1;
    QString m_iconKey;
    QVariant m_glyphValue;
    platform::GlyphDrawing m_glyph;
    QPointer<ResultCellStyle> m_style;
    GridMetrics m_metrics; // the style's, as last taken
    bool m_favorite = false;
    bool m_rightToLeft = false;
    QPointer<QQuickItem> m_highlightItem;
    QPointer<QQuickItem> m_heartButton;
    QPointer<QQuickItem> m_copyButton;

    bool m_hovered = false;
    bool m_pressed = false;
    bool m_spaceDown = false;
    bool m_mouseHeld = false;
    bool m_visualFocus = false;
    Qt::FocusReason m_focusReason = Qt::OtherFocusReason;
};

} // namespace orbelin
