#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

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
class EmojiGlyphs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit EmojiGlyphs(QObject* parent = nullptr) : QObject(parent) {}
    static EmojiGlyphs* create(QQmlEngine*, QJSEngine*) { return new EmojiGlyphs; }

    // `text` without its emoji and text presentation selectors (U+FE0F, U+FE0E).
    Q_INVOKABLE static QString drawn(const QString& text);
};

} // namespace tindral
