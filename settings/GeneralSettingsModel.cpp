/*
 * Turns stored settings and the connected displays into what the pane's controls show, and carries
 * the user's choices back. Getters read their setting through PaneModel at each call; the screen
 * list is the one result kept, rebuilt by refreshScreens() when the provider reports a change. The
 * preferred display and the last-tab choice live in the shared coordinator, whose signals are
 * passed on as this model's own. keyChanged() turns changes of watched keys into notifications,
 * and for the height modes and hover opening it also writes a dependent key.
 */
#include "GeneralSettingsModel.h"

#include "platform/NotificationCenter.h"
#include "platform/ScreenInfo.h"
#include "platform/SettingsStore.h"
#include "shell/ScreenUUIDCache.h"
#include "shell/VessaViewCoordinator.h"

#include <QCoreApplication>
#include <QScreen>

namespace tindral {

namespace {
const QString kDuvivHeightChanged = QStringLiteral("DuvivHeightChanged");
// keyChanged() has a branch for eight of these; the other five, such as gestureSensitivity, pass
// through it without effect.
QStringList watchedKeys()
{
    return {QStringLiteral("showOnAllDisplays"),  QStringLiteral("automaticallySwitchDisplay"),
            QStringLiteral("duvivHeightMode"),    QStringLiteral("duvivHeight"),
            QStringLiteral("nonDuvivHeightMode"), QStringLiteral("nonDuvivHeight"),
            QStringLiteral("openDuvivOnHover"),   QStringLiteral("enableGestures"),
            QStringLiteral("minimumHoverDuration"), QStringLiteral("gestureSensitivity"),
            QStringLiteral("closeGestureEnabled"), QStringLiteral("enableHaptics"),
            QStringLiteral("menubarIcon")};
}
} // namespace

GeneralSettingsModel::GeneralSettingsModel(QObject* parent) : GeneralSettingsModel(nullptr, parent) {}

// A given entry is held as a plain pointer and not deleted here, so it has to outlive the model.
GeneralSettingsModel::GeneralSettingsModel(LaunchAtLogin* launchAtLogin, QObject* parent)
    : PaneModel(watchedKeys(), parent), m_launch(launchAtLogin ? launchAtLogin : new LaunchAtLogin({}, {}, this))
{
    connect(m_launch, &LaunchAtLogin::enabledChanged, this, &GeneralSettingsModel::launchAtLoginChanged);
    m_provider = &ScreenProvider::shared();
    connect(m_provider, &ScreenProvider::screensChanged, this, &GeneralSettingsModel::refreshScreens);
    auto& coordinator = VessaViewCoordinator::shared();
    connect(&coordinator, &VessaViewCoordinator::preferredScreenUUIDChanged, this,
            &GeneralSettingsModel::preferredScreenChanged);
    connect(&coordinator, &VessaViewCoordinator::openLastTabByDefaultChanged, this,
            &GeneralSettingsModel::rememberLastTabChanged);
    // Fills the list at once, since screensChanged only reports what happens after the connection.
    refreshScreens();
}

QStringList GeneralSettingsModel::heightModeValues(bool notchDisplays)
{
    if (notchDisplays)
        return {kMatchRealNotch, kMatchMenuBar, kCustomHeight};
    return {kMatchMenuBar, kMatchRealNotch, kCustomHeight};
}

QString GeneralSettingsModel::heightModeTitle(const QString& mode)
{
    // The one mode whose title differs from its stored value; the rest are shown as stored.
    if (mode == kMatchMenuBar)
        return QStringLiteral("Match panel height");
    return mode;
}

QStringList GeneralSettingsModel::heightModeTitles(bool notchDisplays)
{
    QStringList titles;
    for (const QString& mode : heightModeValues(notchDisplays))
        titles << heightModeTitle(mode);
    return titles;
}

int GeneralSettingsModel::heightModeIndex(bool notchDisplays, const QString& mode)
{
    // The same mode sits at different places: kMatchMenuBar is 1 with notchDisplays and 0 without,
    // so an index means nothing unless the same flag goes with it. An unknown mode gives -1.
    return int(heightModeValues(notchDisplays).indexOf(mode));
}

QString GeneralSettingsModel::heightModeValue(bool notchDisplays, int index)
{
    // QList::value() answers an index out of range, -1 included, with an empty string where at()
    // would assert.
    return heightModeValues(notchDisplays).value(index);
}

QString GeneralSettingsModel::hapticsNote()
{
    return QStringLiteral("This desktop has no haptic feedback.");
}

void GeneralSettingsModel::refreshScreens()
{
    QVariantList list;
    for (const ScreenDescription& s : ScreenProvider::shared().screens()) {
        const auto uuid = displayUUID(s);
        if (!uuid)
            continue;   // nothing to name it by: it can never be chosen
        // The Qt screen's name goes before the description's own, and serves only when the model
        // is blank.
        const QString name = s.qscreen ? s.qscreen->name() : s.name;
        QString label = s.model.trimmed().isEmpty() ? name : s.model.trimmed();
        // The maker is put in front unless the label already starts with it: model "X27" by "Foo"
        // becomes "Foo X27", while model "Foo X27" stays as it is.
        if (!s.manufacturer.trimmed().isEmpty() && !label.startsWith(s.manufacturer.trimmed()))
            label = s.manufacturer.trimmed() + QStringLiteral(" ") + label;
        list.append(QVariantMap{{QStringLiteral("uuid"), *uuid}, {QStringLiteral("name"), label}});
    }
    // A report that leaves every uuid and label as they were ends here, so the picker is not
    // rebuilt for nothing.
    if (list == m_screens)
        return;
    m_screens = list;
    emit screensChanged();
    // The index is a position in m_screens, so it can move while the stored uuid stays: unplug the
    // display at 0 and a preferred one at 1 becomes 0.
    emit preferredScreenChanged();
}

int GeneralSettingsModel::preferredScreenIndex() const
{
    const auto preferred = VessaViewCoordinator::shared().preferredScreenUUID();
    if (!preferred || preferred->isEmpty())
        return -1;
    for (int i = 0; i < m_screens.size(); ++i)
        if (m_screens.at(i).toMap().value(QStringLiteral("uuid")).toString() == *preferred)
            return i;
    return -1;   // not connected: no entry selected, the stored value stays
}

void GeneralSettingsModel::choosePreferredScreen(int index)
{
    if (index < 0 || index >= m_screens.size())
        return;
    // Nothing is emitted here: the coordinator's preferredScreenUUIDChanged, connected in the
    // constructor, brings the new index to the picker.
    VessaViewCoordinator::shared().setPreferredScreenUUID(
        m_screens.at(index).toMap().value(QStringLiteral("uuid")).toString());
}

bool GeneralSettingsModel::displayChoiceEnabled() const
{
    return !boolValue(QStringLiteral("showOnAllDisplays"));
}

bool GeneralSettingsModel::customDuvivHeightShown() const
{
    return stringValue(QStringLiteral("duvivHeightMode")) == kCustomHeight;
}

bool GeneralSettingsModel::customNonDuvivHeightShown() const
{
    return stringValue(QStringLiteral("nonDuvivHeightMode")) == kCustomHeight;
}

QString GeneralSettingsModel::duvivHeightLabel() const
{
    // Rounded for the label alone: a stored 38.4 reads "38" and keeps its fraction in the
    // settings.
    return QStringLiteral("Custom notch size - ") + QString::number(doubleValue(QStringLiteral("duvivHeight")), 'f', 0);
}

QString GeneralSettingsModel::nonDuvivHeightLabel() const
{
    return QStringLiteral("Custom notch size - ") +
           QString::number(doubleValue(QStringLiteral("nonDuvivHeight")), 'f', 0);
}

bool GeneralSettingsModel::hoverDelayShown() const
{
    return boolValue(QStringLiteral("openDuvivOnHover"));
}

QString GeneralSettingsModel::hoverDelayText() const
{
    return QString::number(doubleValue(QStringLiteral("minimumHoverDuration")), 'f', 1) + QStringLiteral("s");
}

bool GeneralSettingsModel::gesturesSwitchEnabled() const
{
    return boolValue(QStringLiteral("openDuvivOnHover"));
}

bool GeneralSettingsModel::gestureRowsShown() const
{
    return boolValue(QStringLiteral("enableGestures"));
}

QString GeneralSettingsModel::sensitivityLabel(double value)
{
    // Only the exact values match, so 150 reads "Low" just as 300 does.
    if (value == 100)
        return QStringLiteral("High");
    if (value == 200)
        return QStringLiteral("Medium");
    return QStringLiteral("Low");
}

QString GeneralSettingsModel::sensitivityText() const
{
    return sensitivityLabel(doubleValue(QStringLiteral("gestureSensitivity")));
}

double GeneralSettingsModel::duvivHeightFor(const QString& mode)
{
    // Every other mode gets 38, custom included, so choosing the custom height starts its slider
    // from 38 and not from the last height used.
    return mode == kMatchMenuBar ? 44 : 38;
}

double GeneralSettingsModel::nonDuvivHeightFor(const QString& mode)
{
    // Here the menu bar mode gives the smaller height, 24 against 32, the reverse of
    // duvivHeightFor().
    return mode == kMatchMenuBar ? 24 : 32;
}

bool GeneralSettingsModel::rememberLastTab() const
{
    return VessaViewCoordinator::shared().openLastTabByDefault();
}

void GeneralSettingsModel::setRememberLastTab(bool on)
{
    VessaViewCoordinator::shared().setOpenLastTabByDefault(on);
}

bool GeneralSettingsModel::launchAtLogin() const
{
    return m_launch->isEnabled();
}

void GeneralSettingsModel::setLaunchAtLogin(bool on)
{
    m_launch->setEnabled(on);
    // The switch may have moved before the write failed: show what is on disk.
    emit launchAtLoginChanged();
}

void GeneralSettingsModel::quit()
{
    // Queued, so the call that asked for it returns to the event loop before the application
    // starts to quit.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void GeneralSettingsModel::keyChanged(const QString& key, const QVariant& value)
{
    auto& center = NotificationCenter::shared();
    if (key == QLatin1String("showOnAllDisplays")) {
        center.post(QStringLiteral("showOnAllDisplaysChanged"));
    } else if (key == QLatin1String("automaticallySwitchDisplay")) {
        center.post(QStringLiteral("automaticallySwitchDisplayChanged"));
    } else if (key == QLatin1String("duvivHeightMode") || key == QLatin1String("nonDuvivHeightMode")) {
        // The reset and the mode are one change: one announcement.
        const bool notch = key == QLatin1String("duvivHeightMode");
        // setValue() can come back into keyChanged() with the height key before it returns; the
        // flag keeps that inner call from posting as well. Choosing kMatchMenuBar for
        // duvivHeightMode writes 44 to duvivHeight and posts once.
        m_resettingHeight = true;
        setValue(notch ? QStringLiteral("duvivHeight") : QStringLiteral("nonDuvivHeight"),
                 notch ? duvivHeightFor(value.toString()) : nonDuvivHeightFor(value.toString()));
        m_resettingHeight = false;
        // Posted after the write, so whoever listens reads the new mode together with its height.
        center.post(kDuvivHeightChanged);
    } else if (key == QLatin1String("duvivHeight") || key == QLatin1String("nonDuvivHeight") ||
               key == QLatin1String("minimumHoverDuration")) {
        // Reached with the flag clear when a height or the hover delay is changed on its own; all
        // three keys share one notification.
        if (!m_resettingHeight)
            center.post(kDuvivHeightChanged);
    } else if (key == QLatin1String("openDuvivOnHover")) {
        // Hover opening off also disables the gestures switch (gesturesSwitchEnabled()), so
        // gestures are turned on first; otherwise a user who had them off would face a switch
        // stuck at off.
        if (!value.toBool())
            setValue(QStringLiteral("enableGestures"), true);
    }
}

} // namespace tindral
