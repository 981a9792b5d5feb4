#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The rules of the open panel's level indicator: which symbol stands for the level peek,
// and the level part beside it (the bar with its percentage, or the microphone's
// "Muted"/"Unmuted"). It keeps no state: the header binds the sneak peek's kind, level and
// symbol and the "showOpenDuvivHUDPercentage" switch.
//   OpenDuvivHUDModel { type: "volume"; value: 0.4; icon: ""; showPercentage: true }
class OpenDuvivHUDModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Sneak peek kind by case name ("brightness", "volume", "backlight", "mic", …).
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY changed)
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY changed)
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY changed)
    Q_PROPERTY(bool showPercentage READ showPercentage WRITE setShowPercentage NOTIFY changed)

    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(bool showsBar READ showsBar NOTIFY changed)
    Q_PROPERTY(double barWidth READ barWidth NOTIFY changed)
    Q_PROPERTY(double barFill READ barFill NOTIFY changed)
    Q_PROPERTY(bool showsPercentageText READ showsPercentageText NOTIFY changed)
    Q_PROPERTY(QString percentageText READ percentageText NOTIFY changed)
    Q_PROPERTY(QString micText READ micText NOTIFY changed)
public:
    explicit OpenDuvivHUDModel(QObject* parent = nullptr);

    QString type() const { return m_type; }
    void setType(const QString& type);
    double value() const { return m_value; }
    void setValue(double value);
    QString icon() const { return m_icon; }
    void setIcon(const QString& icon);
    bool showPercentage() const { return m_showPercentage; }
    void setShowPercentage(bool on);

    // The symbol for the kind and level; empty for kinds that are no level.
    QString symbol() const;
    // Every kind but the microphone shows the bar: 65 wide with the percentage, 108 without.
    bool showsBar() const { return m_type != QLatin1String("mic"); }
    double barWidth() const { return m_showPercentage ? 65 : 108; }
    // The bar's filled share, 0…1.
    double barFill() const;
    bool showsPercentageText() const { return showsBar() && m_showPercentage; }
    // The level as a whole percentage (levels::percentageText).
    QString percentageText() const;
    // "Unmuted" above 0, else "Muted".
    QString micText() const;

signals:
    void changed();

private:
    QString m_type;
    double m_value = 0;
    QString m_icon;
    bool m_showPercentage = true;
};

} // namespace tindral
