#pragma once

// The one list of the user's favourite icon keys ("<Set>.<member>"), kept in
// the preferences. Every change is saved at once, as a change of the list
// stored at that moment, and then announced by changed(), so every heart on
// screen can redraw; so is a change another instance of the program stored.

#include <QObject>
#include <QString>
#include <QStringList>

#include "orbelin_export.h"

namespace orbelin {

class ORBELIN_EXPORT Favorites : public QObject {
    Q_OBJECT
public:
    // The one instance, made (and loaded) on first use and never destroyed.
    // The preferences must be loaded by then.
    static Favorites &instance();

    Q_INVOKABLE bool isFavorite(const QString &key) const;
    // Appends the key, even when it is already there; unless another
    // instance stored it meanwhile.
    Q_INVOKABLE void add(const QString &key);
    // Removes the first copy of the key, if any (and any copy another
    // instance added meanwhile); saves and notifies either way.
    Q_INVOKABLE void remove(const QString &key);
    // The live list, in the order the keys were added. An empty key may
    // head it: that is what an empty stored value reads as.
    const QStringList &getList() const { return m_favoriteKeys; }

    // Takes the list from the preferences.
    void load();

signals:
    void changed();

private:
    Favorites();
    // Takes the list another instance stored, with this one's changes.
    void follow(const QString &key);
    QStringList m_favoriteKeys;
};

} // namespace orbelin
