/*
 * Runs a table of strings through singleLineText and multiLineText and compares each result with
 * its own expected text. Both functions must drop whole terminal sequences, stray control
 * characters and direction marks while leaving ordinary text alone, including other scripts and
 * emoji. They differ only over line breaks and tabs: the first folds them into spaces, the second
 * keeps the layout. Each row is independent of the others.
 */
#include "TestSupport.h"
#include "platform/OutsideText.h"

using namespace tindral;

// Outside text as a view shows it: the controls and direction overrides a player, a copied
// text or a file name may carry never reach a Text item.
TEST(OutsideText, ControlsEscapeSequencesAndDirectionOverridesGo)
{
    struct Case {
        const char* name;
        QString in;
        QString singleLine;
        QString multiLine;
    };
    // Opens the two-character forms of the sequences below. The CSI row uses the single character
    // 0x9B instead, which means the same as ESC followed by a bracket, so its "31m" has to go too.
    const QChar esc(0x1B);
    // A sequence goes up to and including its final character: in "[2 qY" the space is an
    // intermediate and q ends it, so only Y stays. An unfinished one takes the rest of the string
    // with it. In the line break row CR LF counts as one break, so multi-line text gets one \n
    // there but keeps the empty line after Two, while single-line text turns each run of breaks
    // into one space.
    const QList<Case> cases{
        {"plain text is kept as it is", QStringLiteral("Blue in Green – Miles"), QStringLiteral("Blue in Green – Miles"),
         QStringLiteral("Blue in Green – Miles")},
        {"other scripts and emoji are kept", QStringLiteral("שלום 東京 🎵"), QStringLiteral("שלום 東京 🎵"),
         QStringLiteral("שלום 東京 🎵")},
        {"a colour sequence goes whole", QString(esc) + QStringLiteral("[31mRed") + QString(esc) + QStringLiteral("[0m"),
         QStringLiteral("Red"), QStringLiteral("Red")},
        {"a sequence with parameters and an intermediate", QString(esc) + QStringLiteral("[1;38;5;196mX") +
                                                               QString(esc) + QStringLiteral("[2 qY"),
         QStringLiteral("XY"), QStringLiteral("XY")},
        {"a window title sequence ended by BEL", QString(esc) + QStringLiteral("]0;owned") + QChar(0x07) + QStringLiteral("Song"),
         QStringLiteral("Song"), QStringLiteral("Song")},
        {"a control string ended by ESC backslash", QString(esc) + QStringLiteral("Pq#0") + QString(esc) + QStringLiteral("\\Song"),
         QStringLiteral("Song"), QStringLiteral("Song")},
        {"a character set switch", QString(esc) + QStringLiteral("(BSong"), QStringLiteral("Song"), QStringLiteral("Song")},
        {"an escape at the end", QStringLiteral("Song") + QString(esc), QStringLiteral("Song"), QStringLiteral("Song")},
        {"an unfinished sequence at the end", QStringLiteral("Song") + QString(esc) + QStringLiteral("[12"),
         QStringLiteral("Song"), QStringLiteral("Song")},
        {"one-character CSI (C1)", QStringLiteral("A") + QChar(0x9B) + QStringLiteral("31mB"), QStringLiteral("AB"),
         QStringLiteral("AB")},
        {"NUL, BEL, backspace, DEL and C1 controls", QStringLiteral("A") + QChar(0) + QChar(0x07) + QChar(0x08) +
                                                          QChar(0x7F) + QChar(0x85 + 1) + QStringLiteral("B"),
         QStringLiteral("AB"), QStringLiteral("AB")},
        {"line breaks and tabs", QStringLiteral("One\r\nTwo\n\nThree\tFour"), QStringLiteral("One Two Three Four"),
         QStringLiteral("One\nTwo\n\nThree\tFour")},
        {"line and paragraph separators", QStringLiteral("A") + QChar(0x2028) + QStringLiteral("B") + QChar(0x2029) +
                                               QStringLiteral("C"),
         QStringLiteral("A B C"), QStringLiteral("A\nB\nC")},
        {"a leading break leaves no space", QStringLiteral("\nSong"), QStringLiteral("Song"), QStringLiteral("\nSong")},
        {"right-to-left override and pop", QStringLiteral("evil") + QChar(0x202E) + QStringLiteral("gpj.exe") +
                                               QChar(0x202C),
         QStringLiteral("evilgpj.exe"), QStringLiteral("evilgpj.exe")},
        {"embeddings and isolates", QChar(0x202A) + QStringLiteral("a") + QChar(0x202B) + QStringLiteral("b") +
                                        QChar(0x2066) + QStringLiteral("c") + QChar(0x2067) + QChar(0x2068) +
                                        QStringLiteral("d") + QChar(0x2069),
         QStringLiteral("abcd"), QStringLiteral("abcd")},
    };
    // The checks are EXPECT, so a failing row doesn't hide the rows after it, and the name tells
    // which one failed.
    for (const Case& c : cases) {
        EXPECT_EQ(singleLineText(c.in), c.singleLine) << c.name;
        EXPECT_EQ(multiLineText(c.in), c.multiLine) << c.name;
    }
}
