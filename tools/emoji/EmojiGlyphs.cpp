#include "EmojiGlyphs.h"

namespace tindral {

QString EmojiGlyphs::drawn(const QString& text)
{
    if (!text.contains(QChar(0xFE0F)) && !text.contains(QChar(0xFE0E)))
        return text;
    QString out = text;
    out.remove(QChar(0xFE0F));
    out.remove(QChar(0xFE0E));
    return out;
}

} // namespace tindral
