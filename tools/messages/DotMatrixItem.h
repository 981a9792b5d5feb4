#pragma once

#include "platform/AnimationBeat.h"
#include "tools/messages/DotMatrixBitmap.h"
#include "tools/messages/DotMatrixFrame.h"
#include "tools/messages/MessageStore.h"

#include <QDateTime>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// An LED dot-matrix sign: a grid of round dots filling the item, unlit dots faint, the text
// running through it as an endless strip with one of the six effects. What it shows is a
// function of the time since `startedAt` (or since the item was made, without one). While
// visible it steps on the shared animation beat and draws again only when the frame changes.
class DotMatrixItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString effect READ effectName WRITE setEffectName NOTIFY effectChanged)
    Q_PROPERTY(int speed READ speedValue WRITE setSpeedValue NOTIFY speedChanged)
    Q_PROPERTY(double pitch READ pitch WRITE setPitch NOTIFY pitchChanged)
    Q_PROPERTY(bool glow READ glow WRITE setGlow NOTIFY glowChanged)
    Q_PROPERTY(QDateTime startedAt READ startedAt WRITE setStartedAt NOTIFY startedAtChanged)
    // Light dots (a dark colour scheme) or dark ones.
    Q_PROPERTY(bool darkMode READ darkMode WRITE setDarkMode NOTIFY darkModeChanged)
    // Off: the item keeps its frame and leaves the beat (a measured copy of a page).
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(int paintCount READ paintCount NOTIFY painted)
public:
    explicit DotMatrixItem(QQuickItem* parent = nullptr);
    ~DotMatrixItem() override;

    QString text() const { return m_text; }
    void setText(const QString& text);
    QString effectName() const { return messageEffectRawValue(m_effect); }
    void setEffectName(const QString& name);
    MessageEffect effect() const { return m_effect; }
    int speedValue() const { return int(m_speed); }
    void setSpeedValue(int speed);
    double pitch() const { return m_pitch; }
    void setPitch(double pitch);
    bool glow() const { return m_glow; }
    void setGlow(bool glow);
    QDateTime startedAt() const { return m_startedAt; }
    void setStartedAt(const QDateTime& at);
    bool darkMode() const { return m_darkMode; }
    void setDarkMode(bool dark);
    bool running() const { return m_running; }
    void setRunning(bool running);
    int paintCount() const { return m_paintCount; }

    // Seconds since the time origin, on the shared scheduler's wall clock.
    double elapsed() const;
    const DotMatrixFrame& lastFrame() const { return m_frame; }
    DotMatrixLayout layout() const;
    // Computes the frame for now and asks for a paint when it differs from the one drawn.
    Q_INVOKABLE void step();

    // The unlit grid; the lit dots are drawn by a layer above it.
    void paint(QPainter* painter) override;
    void paintLit(QPainter* painter);

signals:
    void textChanged();
    void effectChanged();
    void speedChanged();
    void pitchChanged();
    void glowChanged();
    void startedAtChanged();
    void darkModeChanged();
    void runningChanged();
    void painted();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void refreshBitmap();
    void updateBeat();
    void invalidate();
    QColor primary() const;
    const QImage& dotSprite(QRgb color, double dpr);
    const QImage& unlitGrid(double dpr);

    QString m_text;
    MessageEffect m_effect = MessageEffect::scroll;
    MessageSpeed m_speed = MessageSpeed::normal;
    double m_pitch = 4;
    bool m_glow = false;
    QDateTime m_startedAt;
    QDateTime m_appearedAt;
    bool m_darkMode = true;
    bool m_running = true;
    int m_paintCount = 0;

    // The lit dots, on a layer of their own so that a pulse changes its opacity alone and
    // nothing is drawn again for it.
    QQuickPaintedItem* m_litLayer = nullptr;
    DotMatrixBitmap m_bitmap;
    DotMatrixFrame m_frame;
    bool m_frameValid = false;
    AnimationBeat::Membership m_beat;

    QHash<QRgb, QImage> m_sprites;
    double m_spriteDpr = 0;
    QImage m_grid;
};

} // namespace tindral
