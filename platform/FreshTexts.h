#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace tindral {

// Texts made anew on the calling thread. A long-kept list built on a worker lies in that
// thread's heap, among what its work made and freed since: a few bytes kept on each of its
// pages hold the whole page. Copies made where the heap is trimmed let those pages go back.
class FreshTexts {
public:
    // A copy of `s` that shares no memory with it (a null text stays null).
    static QString copy(const QString& s) { return s.isNull() ? QString() : QString(s.constData(), s.size()); }
    // The same, of a list's items.
    template<typename T>
    static QList<T> copy(const QList<T>& list)
    {
        return QList<T>(list.cbegin(), list.cend());
    }
    // A copy of `s`, one for each equal text asked of this object.
    QString once(const QString& s)
    {
        if (s.isNull())
            return {};
        auto it = m_texts.constFind(s);
        if (it == m_texts.cend())
            it = m_texts.insert(s, copy(s));
        return *it;
    }

private:
    QHash<QString, QString> m_texts;
};

} // namespace tindral
