#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// A measured card height carried up to the page: every report keeps the larger of the
// value so far and the new one; with no report the value is 0. The home page's top row
// sizes its second card from the first one's report.
class HomeCardHeightKey : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
public:
    explicit HomeCardHeightKey(QObject* parent = nullptr) : QObject(parent) {}

    static constexpr double defaultValue = 0;
    static double reduce(double value, double nextValue) { return nextValue > value ? nextValue : value; }

    double value() const { return m_value; }
    Q_INVOKABLE void report(double height)
    {
        const double next = reduce(m_value, height);
        if (next == m_value)
            return;
        m_value = next;
        emit valueChanged();
    }
    // A new layout pass: reports start again from 0.
    Q_INVOKABLE void reset()
    {
        if (m_value == defaultValue)
            return;
        m_value = defaultValue;
        emit valueChanged();
    }

signals:
    void valueChanged();

private:
    double m_value = defaultValue;
};

} // namespace tindral
