#pragma once

#include "shelf/ShareProvider.h"

namespace tindral {

// "System Share Menu" on this desktop: a menu of the targets that take the items, popped up
// at the anchor's origin and transient to the notch window. Closing it without a choice
// answers null. A menu without targets shows one disabled line.
class MenuSharePicker : public SharePicker {
public:
    void show(const ShareItems& items, const QList<ShareProviderPtr>& providers, const ShareAnchor& anchor,
              std::function<void(ShareProviderPtr)> chosen) override;

    // A menu entry's text: '&' doubled, so names never make mnemonics.
    static QString entryText(const QString& title);
};

} // namespace tindral
