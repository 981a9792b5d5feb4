#pragma once

#include "shell/DuvivViews.h"
#include "platform/SharedInstance.h"

#include <QObject>

namespace tindral {

// The quick access tiles of the home page. This first form records page uses for their
// ranking; the tiles, pins and ranking join it later.
class QuickAccessStore : public QObject, public SharedInstance<QuickAccessStore> {
    Q_OBJECT
public:
    explicit QuickAccessStore(QObject* parent = nullptr);


    // Appends the current time (seconds since 1970) to the page's list in
    // "quickAccessUsage", keeping the last 50. Nothing for home.
    void recordUse(DuvivViews view);

    static constexpr int maximumUses = 50;
};

} // namespace tindral
