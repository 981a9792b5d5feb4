/*
 * Holds a list of displays and the index of the main one, which is checked when asked for rather
 * than when set. Both are replaced before the signal goes out, so listeners read the new set.
 */
#include "FakeScreenProvider.h"

namespace tindral {

FakeScreenProvider::FakeScreenProvider(QObject* parent) : ScreenProvider(parent) {}

std::optional<ScreenDescription> FakeScreenProvider::mainScreen() const
{
    if (m_mainIndex < 0 || m_mainIndex >= m_screens.size())
        return std::nullopt;
    return m_screens.at(m_mainIndex);
}

void FakeScreenProvider::setScreens(const QList<ScreenDescription>& screens, int mainIndex)
{
    setScreensSilently(screens, mainIndex);
    announce();
}

void FakeScreenProvider::setScreensSilently(const QList<ScreenDescription>& screens, int mainIndex)
{
    m_screens = screens;
    m_mainIndex = mainIndex;
}

} // namespace tindral
