#pragma once

// Readable failure messages: GoogleTest prints the Qt values a test compares
// as text instead of their bytes. Every test program has this header forced
// in ahead of its own (tests/CMakeLists.txt), so a value reads the same in
// every test. The printers stand beside the types, in the global namespace,
// where GoogleTest finds them by argument-dependent lookup.

#include <QByteArray>
#include <QColor>
#include <QDebug>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <ostream>
#include <string>

namespace orbelin::test::detail {

// What qDebug() writes for the value: texts quoted, with their control
// characters escaped.
template<typename T>
std::string debugText(const T &value)
{
    QString text;
    QDebug(&text).nospace() << value;
    return text.toStdString();
}

} // namespace orbelin::test::detail

inline void PrintTo(const QString &value, std::ostream *os) { *os << orbelin::test::detail::debugText(value); }
inline void PrintTo(const QStringList &value, std::ostream *os) { *os << orbelin::test::detail::debugText(value); }
inline void PrintTo(const QByteArray &value, std::ostream *os) { *os << orbelin::test::detail::debugText(value); }
inline void PrintTo(const QVariant &value, std::ostream *os) { *os << orbelin::test::detail::debugText(value); }
inline void PrintTo(const QVariantMap &value, std::ostream *os) { *os << orbelin::test::detail::debugText(value); }
inline void PrintTo(const QUrl &value, std::ostream *os) { *os << orbelin::test::detail::debugText(value); }
inline void PrintTo(const QPoint &value, std::ostream *os) { *os << orbelin::test::detail::debugText(value); }
inline void PrintTo(const QPointF &value, std::ostream *os) { *os << orbelin::test::detail::debugText(value); }
inline void PrintTo(const QSize &value, std::ostream *os) { *os << orbelin::test::detail::debugText(value); }
inline void PrintTo(const QSizeF &value, std::ostream *os) { *os << orbelin::test::detail::debugText(value); }
inline void PrintTo(const QRect &value, std::ostream *os) { *os << orbelin::test::detail::debugText(value); }
inline void PrintTo(const QRectF &value, std::ostream *os) { *os << orbelin::test::detail::debugText(value); }

// A colour as the code writes it, #AARRGGBB.
inline void PrintTo(const QColor &value, std::ostream *os)
{
    *os << (value.isValid() ? value.name(QColor::HexArgb).toStdString() : std::string("invalid QColor"));
}
