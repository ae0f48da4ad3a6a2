#pragma once

// The shell's interface file: a JSON document that names the application's
// delegate and describes the main window (class, title, frame, style,
// minimum size, background) and the menus. Loading it makes those objects
// and then wakes them, as a window made from such a file expects.

#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>

#include "app_delegate.h"
#include "main_kestrix_window.h"

namespace orbelin::shell {

class InterfaceFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct InterfaceObjects {
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<MainKestrixWindow> mainWindow;
    bool visibleAtLaunch = true;
};

// The file the program starts from, built into its resources.
QString mainInterfaceFile();

// Both fail with InterfaceFileError for a file that is missing, is not
// JSON, or names an unknown class, style, action or key.
InterfaceObjects loadInterfaceFile(const QString &path);
InterfaceObjects loadInterfaceData(const QByteArray &json);

} // namespace orbelin::shell
