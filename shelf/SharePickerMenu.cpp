/*
 * Pops up a menu with one entry per target and turns what the user does into a single callback.
 * Choosing an entry and hiding the menu both lead to the same answer function, and its shared flag
 * lets the first through. show() returns while the menu is still open.
 */
#include "SharePickerMenu.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QTimer>
#include <QWindow>

namespace tindral {

QString MenuSharePicker::entryText(const QString& title)
{
    QString t = title;
    return t.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void MenuSharePicker::show(const ShareItems&, const QList<ShareProviderPtr>& providers, const ShareAnchor& anchor,
                           std::function<void(ShareProviderPtr)> chosen)
{
    auto* menu = new QMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Shared by the lambdas because the deferred null answer runs after a choice and must still
    // find the flag set.
    auto answered = std::make_shared<bool>(false);
    auto answer = [answered, chosen](ShareProviderPtr p) {
        if (*answered)
            return;
        *answered = true;
        chosen(std::move(p));
    };
    if (providers.isEmpty()) {
        menu->addAction(QStringLiteral("No Share Targets Found"))->setEnabled(false);
    }
    for (const ShareProviderPtr& p : providers) {
        QAction* action = menu->addAction(entryText(p->title()));
        const QByteArray image = p->imageData();
        if (!image.isEmpty()) {
            QPixmap pixmap;
            if (pixmap.loadFromData(image))
                action->setIcon(QIcon(pixmap));
        }
        QObject::connect(action, &QAction::triggered, menu, [answer, p] { answer(p); });
    }
    // The chosen entry triggers after the menu starts hiding: answer "none" a turn later.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [answer] {
        QTimer::singleShot(0, [answer] { answer(nullptr); });
    });
    // Creates the native window now: windowHandle() is null before that, and the transient parent
    // must be set before the menu is shown.
    menu->winId();
    if (anchor.window && menu->windowHandle())
        menu->windowHandle()->setTransientParent(anchor.window);
    menu->popup(anchor.globalOrigin);
}

} // namespace tindral
