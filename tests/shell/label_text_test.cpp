// The one rule for outside text in a label: at most a bounded part of it, cut at a
// character's edge and elided; a short text comes back as it was, without a copy.
#include "shell/LabelText.h"

#include <gtest/gtest.h>

using namespace tindral;

TEST(LabelText, ABoundedPartCutAtACharacter)
{
    const QString shortText = QString::fromLatin1("Song title");
    EXPECT_TRUE(labelText(shortText).isSharedWith(shortText));

    const QChar ellipsis(0x2026);
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");   // one character, two units
    const QString accent = QStringLiteral("e\u0301");             // one cluster, two code points
    const struct {
        QString text;
        qsizetype limit;
        QString shown;
    } cases[] = {
        {QStringLiteral("abcdef"), 6, QStringLiteral("abcdef")},
        {QStringLiteral("abcdefg"), 6, QStringLiteral("abcdef") + ellipsis},
        {QStringLiteral("abcde") + face, 6, QStringLiteral("abcde") + ellipsis},   // not half a pair
        {QStringLiteral("abcd") + face + QStringLiteral("x"), 6, QStringLiteral("abcd") + face + ellipsis},
        {QStringLiteral("abcde") + accent + QStringLiteral("x"), 6, QStringLiteral("abcde") + ellipsis},
        {QString(3'000'000, QLatin1Char('a')), labelTextLimit, QString(labelTextLimit, QLatin1Char('a')) + ellipsis},
    };
    for (const auto& c : cases)
        EXPECT_EQ(labelText(c.text, c.limit), c.shown) << c.text.left(20).toStdString();
}

// A label's text of one line: cut first, so a huge text is never read whole, then its line
// breaks and control characters go as for any outside text.
TEST(LabelText, OneLineOfAHugeText)
{
    const QString huge = QStringLiteral("a\nb\x1b[31mc") + QString(5'000'000, QLatin1Char('z'));
    const QString shown = singleLineLabel(huge);
    EXPECT_LE(shown.size(), labelTextLimit + 1);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("a bcz")));
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_EQ(multiLineLabel(QStringLiteral("a\r\nb")), QStringLiteral("a\nb"));
}
