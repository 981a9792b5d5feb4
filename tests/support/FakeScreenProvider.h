#pragma once

#include "platform/ScreenInfo.h"

namespace tindral {

// Made-up displays for tests.
class FakeScreenProvider : public ScreenProvider {
    Q_OBJECT
public:
    explicit FakeScreenProvider(QObject* parent = nullptr);

    QList<ScreenDescription> screens() const override { return m_screens; }
    std::optional<ScreenDescription> mainScreen() const override;

    // Replaces the displays and announces the change. `mainIndex` outside the list means
    // there is no main display.
    void setScreens(const QList<ScreenDescription>& screens, int mainIndex = 0);
    // Replaces the displays without announcing it (a change the platform has not told
    // anyone about yet); announce() sends the signal later.
    void setScreensSilently(const QList<ScreenDescription>& screens, int mainIndex = 0);
    void announce() { emit screensChanged(); }

private:
    QList<ScreenDescription> m_screens;
    int m_mainIndex = -1;
};

} // namespace tindral
