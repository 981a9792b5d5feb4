#pragma once

#include "SharedInstance.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <optional>

class QScreen;

namespace tindral {

// What the application knows about one display. Frames are in Qt's global logical
// coordinates (y grows downward).
struct ScreenDescription {
    QString name;                 // connector, e.g. "HDMI-1"
    QRectF frame;
    QRectF visibleFrame;          // the area the desktop leaves to windows
    double safeAreaTopInset = 0;  // height of a camera housing at the top edge; 0 when none
    std::optional<QRectF> auxiliaryTopLeftArea;    // strips left and right of a camera housing
    std::optional<QRectF> auxiliaryTopRightArea;
    QString manufacturer;         // from the display's EDID, empty when unknown
    QString model;
    QString serialNumber;
    QPointer<QScreen> qscreen;    // the Qt screen behind it; null for made-up displays

    bool operator==(const ScreenDescription& other) const = default;
};

// The list of displays and their changes. The application uses the one `shared()`
// provider; tests install a FakeScreenProvider.
class ScreenProvider : public QObject, public SharedInstance<ScreenProvider> {
    Q_OBJECT
public:
    explicit ScreenProvider(QObject* parent = nullptr);

    // Every display, in the platform's order.
    virtual QList<ScreenDescription> screens() const = 0;
    // The primary display; none when there is no display at all.
    virtual std::optional<ScreenDescription> mainScreen() const = 0;

    // Counts the screensChanged signals sent so far, so a reader can tell whether what it
    // built from the list is still current. It is counted before any receiver runs.
    quint64 generation() const { return m_generation; }

    static ScreenProvider* createShared();   // the real one

signals:
    // A display was added, removed, moved or resized, or its available area changed.
    void screensChanged();

private:
    quint64 m_generation = 0;
};

// The real back end: QGuiApplication's screens. On X11 the EDID gives manufacturer, model
// and serial number; the available geometry is what the desktop's panels leave free. No
// display has a camera housing here, so the top inset is 0 and there are no auxiliary areas.
class QtScreenProvider : public ScreenProvider {
    Q_OBJECT
public:
    explicit QtScreenProvider(QObject* parent = nullptr);

    QList<ScreenDescription> screens() const override;
    std::optional<ScreenDescription> mainScreen() const override;

    static ScreenDescription describe(QScreen* screen);

private:
    void watch(QScreen* screen);
};

} // namespace tindral
