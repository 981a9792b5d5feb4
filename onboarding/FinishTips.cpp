/*
 * Builds the finish page's tips anew on each read, from the hover setting and the quick launcher's
 * shortcut. A change to either raises changed(), which makes QML bindings on the tips property
 * read the list again. The keyboard layout is owned here, while the shortcut service is only
 * borrowed and must outlive this object.
 */
#include "FinishTips.h"

#include "shell/GlobalShortcutNames.h"
#include "shell/ShellSettings.h"

#include <QVariantMap>

namespace tindral {

FinishTips::FinishTips(QObject* parent) : FinishTips(KeyboardLayout::current(), &KeyboardShortcuts::shared(), parent) {}

FinishTips::FinishTips(std::unique_ptr<KeyboardLayout> layout, KeyboardShortcuts* service, QObject* parent)
    : QObject(parent), m_layout(std::move(layout)), m_service(service)
{
    // The value is stored on each call, but changed() is raised only when it differs from the old
    // one.
    observe<bool>(keys::openDuvivOnHover, this, [this](bool old, bool on) {
        m_openOnHover = on;
        if (old != on)
            emit changed();
    });
    // A new combination, or the key taken or given up (enabling grabs it, or fails to).
    auto follow = [this](const QString& name) {
        // No other shortcut appears in the tips, so signals about the rest are ignored.
        if (name == shortcuts::openQuickLauncher)
            emit changed();
    };
    connect(m_service, &KeyboardShortcuts::combinationChanged, this, follow);
    connect(m_service, &KeyboardShortcuts::enabledChanged, this, follow);
}

FinishTips::~FinishTips() = default;

QString FinishTips::unregisteredDetail(const QString& keys)
{
    return keys + QStringLiteral(" is taken by another application, so no key opens it. Set one in Settings, "
                                 "Shortcuts.");
}

QList<FinishTips::Tip> FinishTips::tipList() const
{
    // These two tips are in every list; the launcher's tip is added after them, so the result has
    // two or three entries.
    QList<Tip> tips{
        {QStringLiteral("cursorarrow.rays"), QStringLiteral("Open the notch"),
         m_openOnHover ? QStringLiteral("Move your pointer to it. It closes when you move away.")
                       : QStringLiteral("Click it. It closes when you move away.")},
        {QStringLiteral("tray.and.arrow.down.fill"), QStringLiteral("Drop files on it"),
         QStringLiteral("Files wait on your Shelf until you drag them out.")},
    };
    const KeyCombination launcher = shortcuts::combinationInForce(shortcuts::openQuickLauncher, *m_service);
    const QString keys = formatShortcut(launcher, m_layout.get());
    if (keys.isEmpty())
        return tips;   // cleared by the user: nothing to tell
    // Having a combination assigned does not mean the key was obtained, so registration is asked
    // separately.
    if (shortcuts::isRegistered(shortcuts::openQuickLauncher, *m_service))
        tips << Tip{QStringLiteral("keyboard"), QStringLiteral("Quick launcher"),
                    QStringLiteral("Press ") + keys + QStringLiteral(" from anywhere.")};
    else
        tips << Tip{QStringLiteral("keyboard"), QStringLiteral("Quick launcher"), unregisteredDetail(keys)};
    return tips;
}

QVariantList FinishTips::tips() const
{
    // QML cannot read the fields of the plain Tip struct, so each tip becomes a map, in the same
    // order.
    QVariantList list;
    for (const Tip& t : tipList())
        list << QVariantMap{{QStringLiteral("symbol"), t.symbol}, {QStringLiteral("title"), t.title},
                            {QStringLiteral("detail"), t.detail}};
    return list;
}

} // namespace tindral
