#pragma once

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QStaticText>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// One line of plain text laid out once and kept as a picture: the layout is made again only
// when the text, the font or the colour changes, and the picture is drawn again only then.
// Moving the item (a scrolling title) moves the picture and lays nothing out. The text is
// outside text: at most a label's worth of it is laid out (LabelText.h).
//   TextPicture { text: title; font.pixelSize: 12; color: "white" }
class TextPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // How often the text was laid out and the picture drawn (tests, benchmarks).
    Q_PROPERTY(int layoutCount READ layoutCount NOTIFY laidOut)
    Q_PROPERTY(int paintCount READ paintCount NOTIFY painted)
public:
    explicit TextPicture(QQuickItem* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    int layoutCount() const { return m_layouts; }
    int paintCount() const { return m_paints; }

    void paint(QPainter* painter) override;

signals:
    void textChanged();
    void fontChanged();
    void colorChanged();
    void laidOut();
    void painted();

private:
    void relayout();

    QString m_text;
    QFont m_font;
    QColor m_color = Qt::white;
    QStaticText m_static;
    double m_ascent = 0;
    int m_layouts = 0;
    int m_paints = 0;
};

} // namespace tindral
