#include "MediaKeyInterceptor.h"

#include "XPCHelperClient.h"
#include "shell/ShellSettings.h"

#include <QPointer>

namespace tindral {

MediaKeyInterceptor::MediaKeyInterceptor(QObject* parent) : QObject(parent) {}

void MediaKeyInterceptor::start(bool promptIfNeeded)
{
    if (!read(keys::hudReplacement)) {
        stop();
        return;
    }
    if (m_intercepting)
        return;
    QPointer<MediaKeyInterceptor> self(this);
    XPCHelperClient::shared().isAccessibilityAuthorized([self, promptIfNeeded](bool trusted) {
        if (!self)
            return;
        if (trusted) {
            self->setIntercepting(true);
            return;
        }
        if (!promptIfNeeded)
            return;
        XPCHelperClient::shared().ensureAccessibilityAuthorization(true, [self](bool granted) {
            if (self && granted)
                self->setIntercepting(true);
        });
    });
}

void MediaKeyInterceptor::stop()
{
    setIntercepting(false);
}

void MediaKeyInterceptor::setIntercepting(bool on)
{
    if (on == m_intercepting)
        return;
    m_intercepting = on;
    emit interceptingChanged();
}

} // namespace tindral
