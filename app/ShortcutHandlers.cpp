#include "ShortcutHandlers.h"

#include "app/AppDelegate.h"
#include "shell/ScreenUUIDCache.h"
#include "shell/GlobalShortcutNames.h"
#include "shell/ShellSettings.h"
#include "shell/VessaViewCoordinator.h"
#include "shell/VessaViewModel.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/ScreenInfo.h"

#include <QPointer>

namespace tindral {

namespace {

struct Target {
    VessaViewModel* vm = nullptr;
    NotchWindow* window = nullptr;
};

// The notch of the display under the pointer; the single notch otherwise. With
// `keepLooking`, a display without a view model passes on to the next one that contains
// the pointer.
Target pickTarget(AppDelegate& d, QPointF pointer, bool keepLooking)
{
    Target t{d.vm(), d.window()};
    if (!read(keys::showOnAllDisplays))
        return t;
    for (const ScreenDescription& s : ScreenProvider::shared().screens()) {
        if (!s.frame.contains(pointer))
            continue;
        const std::optional<QString> uuid = displayUUID(s);
        auto vm = uuid ? d.viewModels().find(*uuid) : d.viewModels().end();
        if (vm != d.viewModels().end()) {
            auto w = d.windows().find(*uuid);
            return Target{vm->second, w != d.windows().end() ? w->second.get() : nullptr};
        }
        if (!keepLooking)
            break;
    }
    return t;
}

NotchWindow* pickWindow(AppDelegate& d, QPointF pointer)
{
    if (!read(keys::showOnAllDisplays))
        return d.window();
    for (const ScreenDescription& s : ScreenProvider::shared().screens()) {
        if (!s.frame.contains(pointer))
            continue;
        const std::optional<QString> uuid = displayUUID(s);
        if (!uuid)
            return d.window();
        auto w = d.windows().find(*uuid);
        return w != d.windows().end() ? w->second.get() : nullptr;
    }
    return d.window();
}

void cancelCloseTask(AppDelegate& d)
{
    d.closeDuvivTask().cancel();
    d.closeDuvivTask() = ScheduledWork();
}

} // namespace

void installShortcutHandlers(AppDelegate& delegate, KeyboardShortcuts& service, std::function<QPointF()> pointer)
{
    QPointer<AppDelegate> self(&delegate);
    VessaViewCoordinator& coordinator = VessaViewCoordinator::shared();

    service.onKeyDown(shortcuts::toggleSneakPeek, [self, &coordinator] {
        if (!self)
            return;
        if (read(keys::sneakPeekStyles) == SneakPeekStyle::inlineStyle)
            coordinator.toggleExpandingView(!coordinator.expandingView().show, SneakContentType::music, 0,
                                            BrowserType::chromium);
        else
            coordinator.toggleSneakPeek(!coordinator.sneakPeek().show, SneakContentType::music, 3, 0, QString());
    });

    service.onKeyDown(shortcuts::openQuickLauncher, [self, pointer, &coordinator] {
        if (!self)
            return;
        const Target t = pickTarget(*self, pointer(), false);
        cancelCloseTask(*self);
        if (t.vm && !t.vm->isOpen())
            t.vm->open();
        if (t.window)
            t.window->makeKey();
        coordinator.focusHomeSearch();
    });

    service.onKeyDown(shortcuts::clipboardHistoryPanel, [self, pointer, &coordinator] {
        if (!self)
            return;
        const Target t = pickTarget(*self, pointer(), false);
        if (t.vm && t.vm->isOpen() && coordinator.currentView() == DuvivViews::clipboard) {
            t.vm->close();
            return;
        }
        cancelCloseTask(*self);
        if (t.vm && !t.vm->isOpen())
            t.vm->open();
        if (t.window)
            t.window->makeKey();
        coordinator.showView(DuvivViews::clipboard, 2.5);
        coordinator.renewClipboardFocusToken();
    });

    service.onKeyDown(shortcuts::focusDuvivSearch, [self, pointer, &coordinator] {
        if (!self)
            return;
        if (NotchWindow* w = pickWindow(*self, pointer()))
            w->makeKey();
        coordinator.focusHomeSearch();
    });
    // Live only while a notch is open; the view models switch it.
    service.disable({shortcuts::focusDuvivSearch});

    service.onKeyDown(shortcuts::toggleDuvivOpen, [self, pointer] {
        Scheduler::shared().soon([self, pointer] {
            if (!self)
                return;
            const Target t = pickTarget(*self, pointer(), true);
            cancelCloseTask(*self);
            if (!t.vm)
                return;
            if (!t.vm->isOpen()) {
                t.vm->open();
                QPointer<VessaViewModel> vm(t.vm);
                self->closeDuvivTask() = Scheduler::shared().after(3.0, [vm] {
                    if (vm)
                        vm->close();
                });
            } else {
                t.vm->close();
            }
        });
    });
}

} // namespace tindral
