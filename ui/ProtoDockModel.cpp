/*
 * Puts the tool strip's state and actions in front of the shared coordinator and keeps no copy of
 * its own. Getters read the coordinator at each call, and actions write to it. Its change signals
 * come back as the one signal that QML bindings listen to.
 */
#include "ui/ProtoDockModel.h"

#include "platform/Scheduler.h"
#include "shell/DuvivViews.h"
#include "shell/VessaViewCoordinator.h"

namespace tindral {

ProtoDockModel::ProtoDockModel(QObject* parent)
    : QObject(parent)
{
    VessaViewCoordinator* c = &VessaViewCoordinator::shared();
    // All three feed the same signal, so a change of one makes bindings on the others re-read as
    // well, which costs little as nothing is cached.
    connect(c, &VessaViewCoordinator::currentViewChanged, this, &ProtoDockModel::changed);
    connect(c, &VessaViewCoordinator::protoDockVerticalChanged, this, &ProtoDockModel::changed);
    connect(c, &VessaViewCoordinator::protoDarkModeChanged, this, &ProtoDockModel::changed);
}

QStringList ProtoDockModel::tools() const
{
    // The property is declared CONSTANT, so QML bindings will not follow a list that changes
    // later.
    QStringList list;
    for (DuvivViews view : DuvivViews::selectableCases())
        list.append(view.rawValue());
    return list;
}

QString ProtoDockModel::current() const { return VessaViewCoordinator::shared().currentViewRaw(); }
bool ProtoDockModel::vertical() const { return VessaViewCoordinator::shared().protoDockVertical(); }
bool ProtoDockModel::darkMode() const { return VessaViewCoordinator::shared().protoDarkMode(); }

QString ProtoDockModel::layoutGlyph() const
{
    return vertical() ? QStringLiteral("arrowsHorizontal") : QStringLiteral("arrowsVertical");
}

QString ProtoDockModel::layoutTooltip() const
{
    return vertical() ? QStringLiteral("Horizontal dock") : QStringLiteral("Vertical rail");
}

QString ProtoDockModel::appearanceGlyph() const
{
    return darkMode() ? QStringLiteral("moon") : QStringLiteral("sun");
}

QString ProtoDockModel::appearanceTooltip() const
{
    return darkMode() ? QStringLiteral("Light mode") : QStringLiteral("Dark mode");
}

QString ProtoDockModel::title(const QString& view) const
{
    const auto page = DuvivViews::fromRawValue(view);
    // A name that matches no page gives an empty title.
    return page ? page->title() : QString();
}

void ProtoDockModel::open(const QString& view)
{
    VessaViewCoordinator::shared().showView(view, kHoldSeconds);
}

void ProtoDockModel::toggleLayout()
{
    VessaViewCoordinator& c = VessaViewCoordinator::shared();
    // The hold is an end time on the scheduler's wall clock, 2500 ms ahead. It is set before the
    // flip, so it already stands when the layout change is signalled.
    c.setSuppressAutoCloseUntil(Scheduler::shared().wallNow().addMSecs(qint64(kHoldSeconds * 1000)));
    c.setProtoDockVertical(!c.protoDockVertical());
}

void ProtoDockModel::toggleAppearance()
{
    VessaViewCoordinator& c = VessaViewCoordinator::shared();
    // No signal is emitted here; bindings update when the coordinator reports the change.
    c.setProtoDarkMode(!c.protoDarkMode());
}

} // namespace tindral
