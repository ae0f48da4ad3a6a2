#pragma once

// Tells the user, once a run, that the icon index cannot serve: the first
// time a search, a set's page or the drawer meets IndexUnavailable (or the
// main page's installation leaves no index), a snack bar with the reason,
// where the user is (FrameNotice). The searches after it fail the same way,
// without another word.

#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <exception>

#include "orbelin_export.h"
#include "ui/frame/frame_notice.h"

namespace orbelin {

// The base is named in full: the type registration finds it by the name
// written here, and QML tools then know the notice's properties.
class ORBELIN_EXPORT IndexFailureNotice : public orbelin::FrameNotice {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit IndexFailureNotice(QObject *parent = nullptr);
    ~IndexFailureNotice() override;

    // A failure met wherever: every shell's notice tells it, unless it has
    // told one already (or shows it once it has a page to show it on).
    static void report(std::exception_ptr failure);

    // The snack bar's text for a failure: one sentence, whether the index
    // could not be installed or not repaired, and why, with the system's
    // reason and the folder where it happened; short enough for the snack
    // bar's two lines. The failure's full text is for stderr.
    static QString message(std::exception_ptr failure);

private:
    void tell();

    QString m_pending; // the text waiting for a page to show it on
};

} // namespace orbelin
