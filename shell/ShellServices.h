#pragma once

#include "shell/DuvivViews.h"
#include "shell/ItemProvider.h"
#include "shell/SettingsPane.h"

#include <QByteArray>
#include <QColor>
#include <QGuiApplication>
#include <QList>
#include <QPalette>
#include <functional>
#include <optional>

namespace tindral {

// What the shell state asks of features that sit above it (the shelf, now playing, the
// helper service, the media keys, the focus switch). The application connects each to its
// feature when it starts (app/FeatureWiring.cpp); until then each answers as if the
// feature were absent. Main thread only.
struct ShellServices {
    // A share session holds the panel open.
    std::function<bool()> sharingPreventsClose = [] { return false; };
    // The shelf holds at least one item.
    std::function<bool()> shelfHasItems = [] { return false; };
    // The system's do-not-disturb switch is on.
    std::function<bool()> focusModeEnabled = [] { return false; };
    // The accent colour the indicators take: now playing's effective accent (a custom colour
    // or the desktop's highlight).
    std::function<QColor()> accentColor = [] { return QGuiApplication::palette().color(QPalette::Highlight); };
    // The panel has opened: now playing catches up with the player.
    std::function<void()> refreshPlaybackState = [] {};
    // A page other than home was shown on request (quick-access usage).
    std::function<void(DuvivViews)> recordPageUse = [](DuvivViews) {};
    // Dropped items for the shelf and for the file press. The shelf answers whether it
    // takes the drop (false when nothing in it can become an item: the drop is refused).
    std::function<bool(const QList<ItemProvider>&)> addShelfItems = [](const QList<ItemProvider>&) { return false; };
    std::function<void(const QList<ItemProvider>&)> addPressFiles = [](const QList<ItemProvider>&) {};
    // Replacing the system's level indicators: the media-key interception and the
    // accessibility trust it needs.
    std::function<void()> startMediaKeyInterception = [] {};
    std::function<void()> stopMediaKeyInterception = [] {};
    std::function<void(bool prompt, std::function<void(bool)> granted)> ensureAccessibilityAuthorization =
        [](bool, std::function<void(bool)> granted) { granted(false); };
    std::function<void(std::function<void(bool)> trusted)> isAccessibilityAuthorized =
        [](std::function<void(bool)> trusted) { trusted(false); };
    // The helper service's list of the processes that draw the most energy, at most `limit`
    // rows, as the JSON bytes it sent; nothing when the helper cannot be reached or is not
    // ours. The reply comes later, on the main thread.
    std::function<void(qint64 limit, std::function<void(std::optional<QByteArray>)> reply)> topEnergyConsumers =
        [](qint64, std::function<void(std::optional<QByteArray>)> reply) { reply(std::nullopt); };
    // A banner in the closed notch for `seconds` (the focus sessions' peek): text and symbol.
    std::function<void(const QString& text, const QString& symbol, double seconds)> showTaskPeek =
        [](const QString&, const QString&, double) {};
    // Shows the settings window (on `pane` when given, else on the pane it had).
    std::function<void(std::optional<SettingsPane> pane)> showSettings = [](std::optional<SettingsPane>) {};
    // Typing in the open panel: the notch panel under the pointer (else the first visible
    // one) becomes the key window; and the keyboard goes back to the window the user was
    // working in, while a notch panel is key.
    std::function<void()> activateDuvivWindowUnderMouse = [] {};
    std::function<void()> resignDuvivWindowKey = [] {};
    // A view that stays a while (the event editor) holds the open panel open while shown,
    // as a share session does.
    std::function<void()> beginSharing = [] {};
    std::function<void()> endSharing = [] {};
    // Key clicks of the pages whose keys click (the file press, the unit converter) and the
    // one switch that mutes them with the ambient sounds (SoundMuteButton.qml shows it).
    // A change of the switch is announced through SoundMuteButtonModel::announceMutedChanged().
    std::function<void()> playKeyClick = [] {};
    std::function<bool()> soundsMuted = [] { return false; };
    std::function<void(bool muted)> setSoundsMuted = [](bool) {};

    static ShellServices& shared();
};

} // namespace tindral
