#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>
#include <vector>

namespace tindral {

// A line of text as the lit dots of an LED matrix `rows` dots high: drawn once in white into
// a bitmap exactly `rows` pixels high, every fairly opaque pixel a lit dot, coloured pixels
// (emoji) keeping their colour as the dot's tint. Empty columns at both ends are trimmed.
struct DotMatrixBitmap {
    int rows = 0;
    int columns = 0;                 // 0 when nothing is lit
    std::vector<bool> lit;           // rows × columns, row by row from the top
    QHash<int, QColor> tints;        // by the index into `lit`

    bool isLit(int row, int column) const { return lit[std::size_t(row) * columns + column]; }
    bool operator==(const DotMatrixBitmap&) const = default;

    // The text's dots, from a process-wide cache keyed "rows|text" (emptied on the first new
    // text once it holds more than 40). Main thread only.
    static DotMatrixBitmap make(const QString& text, int rows);
    // The dots of a drawn image: alpha above 110 lit; a colour whose channels spread by more
    // than 0.18 (un-premultiplied) a tint, each channel raised by 10 % and capped.
    static DotMatrixBitmap scan(const QImage& image);
    // The text drawn as the dots are read from it (RGBA, premultiplied, `rows` high).
    static QImage render(const QString& text, int rows);

    // The lettering's face, handed to the application's fonts (addBundledFontFile) when the
    // feature registers: it is then in the font database before any text is laid out. Added
    // at the banner's first preview instead, it had every text of the open panel laid out
    // anew and the glyph caches emptied, in the message page's first opening.
    static void prepareLettering();
    static inline const QString kLetteringFont = QStringLiteral(":/resources/fonts/Geist-ExtraBold.ttf");

    static int cacheSize();
    static void clearCache();
};

} // namespace tindral
