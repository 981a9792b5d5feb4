#pragma once

#include "platform/PreviewPanel.h"

namespace tindral {

// A preview panel that records what it was asked to show; close() announces the closing
// like the real one. Installs itself as the shared panel while it lives.
class PreviewPanelFake : public PreviewPanel {
    Q_OBJECT
public:
    PreviewPanelFake() { PreviewPanel::setShared(this); }
    ~PreviewPanelFake() override { PreviewPanel::setShared(nullptr); }

    void show(const QList<QUrl>& urls, int current) override
    {
        shown = urls;
        currentIndex = current;
        visible = true;
        ++shows;
    }
    void close() override
    {
        if (!visible)
            return;
        emit willClose();
        visible = false;
    }
    bool isVisible() const override { return visible; }

    QList<QUrl> shown;
    int currentIndex = -1;
    int shows = 0;
    bool visible = false;
};

} // namespace tindral
