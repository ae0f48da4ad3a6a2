#pragma once

// Tells the user, once a run, that the preferences cannot be saved: at the
// first write to the file that fails, a snack bar with the reason, where the
// user is (FrameNotice). The store keeps trying; a run that ends with
// changes unwritten names them on stderr.

#include <QtQml/qqmlregistration.h>

#include "orbelin_export.h"
#include "ui/frame/frame_notice.h"

namespace orbelin {

// The base is named in full: the type registration finds it by the name
// written here, and QML tools then know the notice's properties.
class ORBELIN_EXPORT UnsavedPreferencesNotice : public orbelin::FrameNotice {
    Q_OBJECT
    QML_ELEMENT

public:
    // Watches the preference store that Settings opened.
    explicit UnsavedPreferencesNotice(QObject *parent = nullptr);

    // The snack bar's text for a reason such as "<file> is a folder".
    static QString message(const QString &why);

private:
    void tell();
};

} // namespace orbelin
