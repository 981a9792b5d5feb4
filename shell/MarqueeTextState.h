#pragma once

#include "platform/AnimationBeat.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// Point size of the system font for a named text style ("largeTitle", "title1"… "body",
// "subheadline", "caption2"); the body size for a name it does not know.
double textStylePointSize(const QString& textStyle);

// The scrolling state of a one-line label (MarqueeText.qml draws it).
//
// The label lays its text out twice in a row, 20 points apart, and reports the row's
// width through measure(). Half of it, one text width plus 10, is `textSize.width`.
// When that is strictly wider than `frameWidth`, the row scrolls left by one text width
// plus the gap (`offset`, negative) in passes of `passDuration` seconds, each pass
// preceded by a pause of `minDuration`; when one pass ends the second copy stands where
// the first began, so the loop is seamless. Text that fits shows once and stays still.
//
// Every measurement (and every new text) stops the scroll at once and decides again
// 0.01 s later on the shared scheduler.
//
// The row's position during a pass (`scrollX`) is stepped here on the shared animation
// beat, kFrameRate times a second and in whole points, and only while a pass runs: the pause
// before each pass costs no frames, and a label that is not `shown` (its window or an
// ancestor hidden) takes no frames at all and starts over from its pause when shown again.
// The label's row, given as `row`, is placed at scrollX from here at each step, without a
// binding to evaluate per frame.
class MarqueeTextState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(double frameWidth READ frameWidth WRITE setFrameWidth NOTIFY frameWidthChanged)
    Q_PROPERTY(double minDuration READ minDuration WRITE setMinDuration NOTIFY minDurationChanged)
    Q_PROPERTY(QString textStyle READ textStyle WRITE setTextStyle NOTIFY textStyleChanged)
    Q_PROPERTY(QSizeF textSize READ textSize NOTIFY textSizeChanged)
    Q_PROPERTY(double frameHeight READ frameHeight NOTIFY textSizeChanged)
    Q_PROPERTY(bool overflows READ overflows NOTIFY overflowsChanged)
    Q_PROPERTY(bool animate READ animate NOTIFY animateChanged)
    Q_PROPERTY(double offset READ offset NOTIFY animateChanged)
    Q_PROPERTY(double passDuration READ passDuration NOTIFY textSizeChanged)
    Q_PROPERTY(double scrollX READ scrollX NOTIFY scrollXChanged)
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(QQuickItem* row READ row WRITE setRow NOTIFY rowChanged)
public:
    static constexpr double kGap = 20;             // between the two copies
    static constexpr double kScrollSpeed = 30;     // points per second
    static constexpr double kDecisionDelay = 0.01; // seconds after a measurement
    // Frames per second of a pass: the level meter's rate, so that a title scrolling
    // beside the meter moves in the meter's frames and the window draws 24 frames a
    // second, not 30 (a step is 1.25 points on average, placed in whole points).
    static constexpr double kFrameRate = 24;

    explicit MarqueeTextState(QObject* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    double frameWidth() const { return m_frameWidth; }
    void setFrameWidth(double width);
    double minDuration() const { return m_minDuration; }
    void setMinDuration(double seconds);
    QString textStyle() const { return m_textStyle; }
    void setTextStyle(const QString& style);

    // One copy plus half the gap wide; the text style's point size high. Zero until
    // the first measurement.
    QSizeF textSize() const { return m_textSize; }
    // The label's height: 1.3 × the text style's point size.
    double frameHeight() const { return m_textSize.height() * 1.3; }
    // textSize.width > frameWidth: the second copy shows and the text may scroll.
    bool overflows() const { return m_textSize.width() > m_frameWidth; }
    bool animate() const { return m_animate; }
    // Horizontal offset of the row at the end of a pass (0 while not scrolling).
    double offset() const { return m_offset; }
    // Seconds one pass takes after its pause.
    double passDuration() const { return m_textSize.width() / kScrollSpeed; }

    // Horizontal position of the row now: 0 during the pause, then from 0 to `offset`
    // in whole points during a pass, back to 0 (where the second copy stood) after it;
    // 0 whenever the text is not scrolling, so a view places its row by this alone.
    double scrollX() const { return m_scrollX; }
    bool isShown() const { return m_shown; }
    void setShown(bool shown);
    // The item placed at scrollX (the label's row); none by default.
    QQuickItem* row() const { return m_row; }
    void setRow(QQuickItem* row);

    // The measured width of the row (both copies and the gap).
    Q_INVOKABLE void measure(double rowWidth);

signals:
    void textChanged();
    void frameWidthChanged();
    void minDurationChanged();
    void textStyleChanged();
    void textSizeChanged();
    void overflowsChanged();
    void animateChanged();
    void scrollXChanged();
    void shownChanged();
    void rowChanged();

private:
    void restart();
    void setScrolling(bool on, double offset);
    // The scroll loop: a pause of minDuration, then a pass, over and over.
    void startCycle();
    void stopCycle();
    void startPass();
    void stepPass();
    void setScrollX(double x);

    QString m_text;
    double m_frameWidth = 0;
    double m_minDuration = 1.0;
    QString m_textStyle = QStringLiteral("body");
    QSizeF m_textSize{0, 0};
    bool m_animate = false;
    double m_offset = 0;
    ScheduledWork m_decision;
    ScheduledWork m_pause;
    AnimationBeat::Membership m_frames;
    double m_passStart = 0;
    double m_scrollX = 0;
    bool m_shown = true;
    QPointer<QQuickItem> m_row;
};

} // namespace tindral
