#pragma once

#include "platform/FocusSwitch.h"

#include <QList>
#include <QString>
#include <utility>

namespace tindral {

// Records the do-not-disturb requests instead of making them.
class FakeFocusSwitch : public FocusSwitch {
public:
    void setFocus(bool on, const QString& commandName) override { calls.append({on, commandName}); }
    void renew(const QString& commandName) override { renewals.append(commandName); }

    QList<std::pair<bool, QString>> calls;
    QStringList renewals;
    // The last switch, or none.
    std::optional<bool> last() const { return calls.isEmpty() ? std::nullopt : std::optional<bool>(calls.last().first); }
};

} // namespace tindral
