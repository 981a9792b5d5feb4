#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The endless number wheel's arithmetic. Row r (any integer) reads
// ((r mod count) + count) mod count + 1, so value v sits at offset v − 1 and the rows run
// …, count, 1, 2, … for ever. `offset` is where the wheel is going (its value settles
// half a row past a detent); `shownOffset` is what is drawn, which QML animates towards
// `offset` when the model asks for a turn:
//   TMWheelModel { id: wheel; count: 120; rowHeight: 36; value: composer.value
//                  onValueEdited: (v) => composer.value = v
//                  onTurn: (to, response, damping) => … animate shownOffset … }
class TMWheelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(double rowHeight READ rowHeight WRITE setRowHeight NOTIFY rowHeightChanged)
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(double shownOffset READ shownOffset WRITE setShownOffset NOTIFY shownOffsetChanged)
    Q_PROPERTY(double viewHeight READ viewHeight WRITE setViewHeight NOTIFY viewHeightChanged)
    // The seven rows around the middle at `shownOffset`, each a map of label, y (of its centre,
    // from the middle), scale, opacity, blur and fade (the wheel's edges fading out: clear at
    // the top and bottom, full from 28 % to 72 % of `viewHeight`, at the row's centre).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY shownOffsetChanged)
public:
    static constexpr double wheelSpring[2] = {0.32, 0.8};
    static constexpr double releaseSpring[2] = {0.35, 0.78};
    static constexpr double followSpring[2] = {0.6, 0.82};
    static constexpr double snapDelay = 0.12;

    explicit TMWheelModel(QObject* parent = nullptr);
    ~TMWheelModel() override;

    int value() const { return m_value; }
    void setValue(int value);
    int count() const { return m_count; }
    void setCount(int count);
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double h);
    double offset() const { return m_offset; }
    qint64 detent() const { return m_detent; }
    double shownOffset() const { return m_shown; }
    void setShownOffset(double offset);
    double viewHeight() const { return m_viewHeight; }
    void setViewHeight(double h);
    QVariantList rows() const;
    // Ticks played so far (a haptic tick where the platform has one).
    int ticks() const { return m_ticks; }
    bool snapPending() const { return m_snap.isActive(); }

    // The wheel comes on screen: it stands on `value` at once, without a tick.
    Q_INVOKABLE void appear();
    // Input from the catcher and the accessibility actions.
    Q_INVOKABLE void scroll(double deltaY, bool precise);
    Q_INVOKABLE void drag(double dy);
    Q_INVOKABLE void release();
    Q_INVOKABLE void click(double y, double height);
    Q_INVOKABLE void increment();
    Q_INVOKABLE void decrement();

    static int label(qint64 row, int count);
    // Halves away from zero.
    static qint64 rounded(double x);
    // The rows to turn from `fromRow` to stand on `value`: the shorter way round, forward
    // at exactly half a turn.
    static qint64 turnTo(qint64 fromRow, int value, int count);
    // The edge fade at `t` of the wheel's height (0 top, 1 bottom).
    static double edgeFade(double t);

signals:
    void valueChanged();
    void countChanged();
    void rowHeightChanged();
    void offsetChanged();
    void shownOffsetChanged();
    void viewHeightChanged();
    // The wheel wrote a new value (the owner keeps it).
    void valueEdited(int value);
    // Draw the wheel turning to `to`: springing with (response, damping), or at once when
    // response is 0.
    void turn(double to, double response, double dampingFraction);
    void tick();

private:
    void moveTo(double offset, const double* spring);
    void settle();
    void step(qint64 n, const double* spring);

    int m_value = 1;
    int m_count = 120;
    double m_rowHeight = 36;
    double m_offset = 0;
    qint64 m_detent = 0;
    double m_shown = 0;
    double m_viewHeight = 148;
    int m_ticks = 0;
    bool m_appeared = false;
    ScheduledWork m_snap;
};

} // namespace tindral
