/*
 * Drives the preview service against a fake panel and a clock that is turned by hand, and checks
 * how one preview replaces or ends another. Presenting hands the locations to the panel and
 * selects the first; the panel reports back by closing or by stepping to another index. How many
 * accesses a step gives up is read from the diagnostics lines, which stopLines() filters in order.
 */
#include "shelf/ShelfFixture.h"

#include "shelf/QuickLookService.h"
#include "support/PreviewPanelFake.h"

#include <QSignalSpy>

using namespace tindral;
using tindral::test::ShelfFixture;

namespace {
class PreviewTest : public ShelfFixture {
protected:
    PreviewPanelFake panel;
    QuickLookService service;
    QStringList stopLines() const
    {
        QStringList out;
        for (const QString& l : diagnostics.lines)
            if (l.contains(QStringLiteral("Stopping access to")))
                out.append(l);
        return out;
    }
};
} // namespace

TEST_F(PreviewTest, PresentingAgainEndsTheEarlierAccess)
{
    const QUrl a = QUrl::fromLocalFile(writeFile(QStringLiteral("a.png")));
    const QUrl b = QUrl::fromLocalFile(writeFile(QStringLiteral("b.pdf")));
    const QUrl link(QStringLiteral("https://example.org"));

    service.present({});
    EXPECT_FALSE(service.isQuickLookOpen());
    EXPECT_TRUE(stopLines().isEmpty());

    service.present({a, b});
    // The count is that of the preview being replaced: 0 here, then 2 when the link takes over
    // from a and b.
    EXPECT_EQ(stopLines(), QStringList{"🔐 Stopping access to 0 URLs"});
    EXPECT_EQ(service.urls(), (QList<QUrl>{a, b}));
    EXPECT_EQ(service.selectedURL(), a);
    EXPECT_TRUE(service.isQuickLookOpen());
    EXPECT_EQ(panel.shown, (QList<QUrl>{a, b}));
    EXPECT_EQ(panel.currentIndex, 0);

    service.present({link});
    EXPECT_EQ(stopLines(), (QStringList{"🔐 Stopping access to 0 URLs", "🔐 Stopping access to 2 URLs"}));
    EXPECT_EQ(service.selectedURL(), link);
    EXPECT_EQ(panel.shown, QList<QUrl>{link});

    // An empty list changes nothing.
    service.present({});
    EXPECT_EQ(service.urls(), QList<QUrl>{link});
}

TEST_F(PreviewTest, OnlyTheRecordedPanelClosesThePreview)
{
    const QUrl a = QUrl::fromLocalFile(writeFile(QStringLiteral("a.txt")));
    service.present({a});
    QObject stranger;
    // A close from an unrecorded object must leave the preview alone. Pending work is run before
    // checking, so that a deferred close would show.
    service.previewPanelWillClose(&stranger);
    clock.runPending();
    EXPECT_TRUE(service.isQuickLookOpen());
    EXPECT_EQ(service.urls(), QList<QUrl>{a});

    panel.close();
    EXPECT_TRUE(service.isQuickLookOpen());   // on the next turn
    clock.runPending();
    EXPECT_FALSE(service.isQuickLookOpen());
    EXPECT_TRUE(service.urls().isEmpty());
    EXPECT_TRUE(service.selectedURL().isEmpty());
    EXPECT_EQ(stopLines().last(), QStringLiteral("🔐 Stopping access to 1 URLs"));

    // The panel stepping to another location moves the selection with it.
    const QUrl b = QUrl::fromLocalFile(writeFile(QStringLiteral("b.txt")));
    // Presenting must work again after a close; index 1 is b.
    service.present({a, b});
    emit panel.currentChanged(1);
    EXPECT_EQ(service.selectedURL(), b);
}
