#pragma once

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QQuickImageProvider>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace tindral {

// What an emoji is drawn from in the colour emoji font.
//
// The font maps no variation selector, so a sequence holding U+FE0F is split by the text
// layout: the heart of ❤️‍🔥 and the selector go to another font, and the sequence is drawn
// as two glyphs side by side. The colour font draws every character as an emoji anyway, so
// without its selectors each emoji is shaped as one grapheme in that font. What is copied and
// stored keeps the selectors.
//   Text { text: EmojiGlyphs.drawn(cell.emoji); font.family: "Noto Color Emoji" }
//
// The grid's cells show their emoji as a picture instead, drawn on the image loader's thread:
// a colour glyph is a compressed bitmap that the font engine unpacks each time the glyph is
// measured and drawn (some milliseconds for a screenful), which a Text would do on the main
// thread in the frame the cells come in.
//   Image { source: EmojiGlyphs.source(cell.emoji, 19); asynchronous: true
//           height: EmojiGlyphs.lineHeight(19); width: height * implicitWidth / implicitHeight }
// (The picture's implicit size is its pixels over the window's device pixel ratio, which Qt
// assumes a provider drew at: a size taken from it would halve on a display of ratio 2.)
class EmojiGlyphs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // Gives `engine` the pictures' provider ("image://emoji/…"). Not default-constructible,
    // so that QML makes the singleton through create() and hands it its engine.
    explicit EmojiGlyphs(QQmlEngine* engine);
    static EmojiGlyphs* create(QQmlEngine* engine, QJSEngine*) { return new EmojiGlyphs(engine); }

    // `text` without its emoji and text presentation selectors (U+FE0F, U+FE0E).
    Q_INVOKABLE static QString drawn(const QString& text);
    // The address of the picture of `text` (as drawn()) in the colour font at `pixelSize`,
    // drawn `kOversample` times larger so that it stays sharp when a cell swells under the
    // pointer.
    // (Not static: QML then makes the singleton, and with it the provider, before the
    // first address is read.)
    Q_INVOKABLE QString source(const QString& text, int pixelSize) const { return sourceOf(text, pixelSize); }
    static QString sourceOf(const QString& text, int pixelSize);
    static constexpr int kOversample = 2;
    // How high, in points, the picture of any emoji at `pixelSize` stands: the colour font's
    // line at that size (worked out once per size).
    Q_INVOKABLE static qreal lineHeight(int pixelSize);

    // The picture an address from source() names (after "image://emoji/"): the emoji in the
    // colour font, as wide as its advance and as high as the font's line, the baseline at the
    // font's ascent, so that it sits in its cell as the text would. Null for an address it
    // cannot read. Safe off the main thread.
    static QImage render(const QString& id);
};

// The pictures of source(), made on the engine's image loader thread. That thread keeps the
// colour font and the glyphs it unpacked in a font cache of its own; once the panels have
// closed and the heap is trimmed, it lets go of them (the next picture opens the font again).
class EmojiGlyphProvider : public QQuickImageProvider {
public:
    EmojiGlyphProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    // An object on the thread that draws the pictures, to hand it work; gone with the thread.
    struct DrawingThread {
        QMutex mutex;
        QObject* object = nullptr;
    };
    std::shared_ptr<DrawingThread> m_drawing = std::make_shared<DrawingThread>();
};

} // namespace tindral
