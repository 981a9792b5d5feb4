#include "TestSupport.h"

#include "tools/notes/NotesColors.h"
#include "tools/notes/NotesShadow.h"

#include <QImage>

namespace tindral::test {

// The page's accent colours follow the panel's scheme; an unknown name is gray, never black.
TEST(NotesViewParts, AccentColoursPerScheme)
{
    const struct {
        const char* name;
        QRgb dark;
        QRgb light;
    } cases[] = {
        {"orange", 0xffff9f0a, 0xffff9500},
        {"yellow", 0xffffd60a, 0xffffcc00},
        {"green", 0xff30d158, 0xff34c759},
        {"red", 0xffff453a, 0xffff3b30},
        {"blue", 0xff0a84ff, 0xff007aff},
        {"gray", 0xff98989d, 0xff8e8e93},
        {"mauve", 0xff98989d, 0xff8e8e93},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NotesColors::named(QString::fromLatin1(c.name), true).rgba(), c.dark) << c.name;
        EXPECT_EQ(NotesColors::named(QString::fromLatin1(c.name), false).rgba(), c.light) << c.name;
    }
}

// The toast's shadow: its colour's own alpha at the middle of the shape, fading out past the
// shape's edge over the blur, and nothing at the item's corners; twice the pixels at scale 2.
TEST(NotesViewParts, ToastShadowIsASoftCapsule)
{
    NotesShadow shadow;
    shadow.setCornerRadius(14);
    shadow.setBlurRadius(8);
    shadow.setColor(QColor(0, 0, 0, 64));
    const double m = shadow.margin();
    EXPECT_EQ(m, 12);
    const QSizeF size(160 + 2 * m, 28 + 2 * m);
    for (const double dpr : {1.0, 2.0}) {
        const QImage image = shadow.render(size, dpr);
        ASSERT_EQ(image.size(), (size * dpr).toSize());
        auto alphaAt = [&](double x, double y) { return qAlpha(image.pixel(int(x * dpr), int(y * dpr))); };
        const double cy = m + 14;
        EXPECT_NEAR(alphaAt(m + 80, cy), 64, 3) << dpr;
        EXPECT_EQ(qRed(image.pixel(int((m + 80) * dpr), int(cy * dpr))), 0) << "tinted black";
        const int edge = alphaAt(m + 80, m);
        const int outside = alphaAt(m + 80, m - 6);
        EXPECT_GT(edge, outside) << dpr;
        EXPECT_GT(outside, 0) << "the blur reaches past the edge";
        EXPECT_LT(edge, 64) << dpr;
        EXPECT_EQ(alphaAt(0, 0), 0) << dpr;
    }
}

} // namespace tindral::test
