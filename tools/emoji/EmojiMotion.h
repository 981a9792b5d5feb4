#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tindral {

// The springs of the grid's cells, made once for the program: a page builds dozens of
// cells at once, and asking the spring helper in each cell would make the same curves again
// for every one of them.
//   NumberAnimation { duration: EmojiMotion.entranceMs; easing: EmojiMotion.entranceEasing }
class EmojiMotion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // A cell fading in: spring (0.4, 0.8).
    Q_PROPERTY(QEasingCurve entranceEasing READ entranceEasing CONSTANT)
    Q_PROPERTY(int entranceMs READ entranceMs CONSTANT)
    // The emoji shrinking under a press: spring (0.18, 0.6).
    Q_PROPERTY(QEasingCurve pressEasing READ pressEasing CONSTANT)
    Q_PROPERTY(int pressMs READ pressMs CONSTANT)
    // The emoji growing under the pointer and back: spring (0.25, 0.6).
    Q_PROPERTY(QEasingCurve hoverEasing READ hoverEasing CONSTANT)
    Q_PROPERTY(int hoverMs READ hoverMs CONSTANT)
public:
    explicit EmojiMotion(QObject* parent = nullptr) : QObject(parent) {}
    static EmojiMotion* create(QQmlEngine*, QJSEngine*) { return new EmojiMotion; }

    static QEasingCurve entranceEasing();
    static int entranceMs();
    static QEasingCurve pressEasing();
    static int pressMs();
    static QEasingCurve hoverEasing();
    static int hoverMs();

    // Makes every spring curve the page and its cells ask for on a worker thread, once per
    // program, so that opening the page makes none of them while its first frame waits (a
    // curve is a few milliseconds of fitting; the page asks for a dozen). It starts
    // kPrepareDelay seconds after the call, past the application's start.
    static void prepareInBackground();
    static constexpr double kPrepareDelay = 2.0;
};

} // namespace tindral
