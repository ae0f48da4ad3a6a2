#pragma once

// The base of the application's delegate: the object the application asks
// about decisions that are the program's to make.

#include <QObject>

#include "orbelin_platform_export.h"

class QGuiApplication;

namespace orbelin::platform {

class ORBELIN_PLATFORM_EXPORT ApplicationDelegate : public QObject {
    Q_OBJECT
public:
    explicit ApplicationDelegate(QObject *parent = nullptr);

    // Asked when the last window has closed; the base answers no, so the
    // application keeps running without a window.
    virtual bool applicationShouldTerminateAfterLastWindowClosed(QGuiApplication *application);

    // Makes `application` ask this delegate when its last window closes,
    // instead of deciding by itself.
    void attachTo(QGuiApplication *application);
};

} // namespace orbelin::platform
