#pragma once

#include "shell/DuvivStates.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The rules of the three level indicators: the sneak-peek row under the closed notch, the
// inline HUD in the closed notch's wings and the open panel's capsule. Their symbol
// thresholds differ on purpose (the closed forms step at 0.3 and 0.8, the open one at 0.33
// and 0.66).
namespace levels {

enum class Form { sneakPeek, inlineHUD, openHUD };

// A symbol as the indicator asks for it: the base name and its variants.
struct LevelSymbol {
    QString name;           // empty: nothing in the slot
    bool slash = false;     // the slashed variant
    bool fill = false;      // the filled variant
    bool dimmed = false;    // a given symbol at level 0: 60 % opacity, scaled to 0.85
    bool operator==(const LevelSymbol&) const = default;
};

LevelSymbol symbol(Form form, SneakContentType type, double value, const QString& icon);
// The name of the bundled icon that draws `s`: its variants where the icon set has them.
QString drawnName(const LevelSymbol& s);

// The level × 100 rounded to the nearest whole number (halves up), as the desktop's mixers
// show a volume; 0 for a level that is not a number.
int percent(double value);
// That number, then "%".
QString percentageText(double value);
// Whether the kind shows the level bar (every kind but the microphone).
bool showsBar(SneakContentType type);
// The microphone's text: "Mic unmuted"/"Mic muted" under the notch (above 0), "unmuted" /
// "muted" in the inline HUD's right wing (not exactly 0), "Unmuted"/"Muted" in the open
// panel (above 0).
QString micText(Form form, double value);
// The inline HUD's left label: "Brightness", "Volume", "Backlight", "Mic", else empty.
QString inlineLabel(SneakContentType type);
// The inline HUD's text after the bar: "muted" for volume at exactly 0, else the
// percentage while it is switched on, else nothing.
QString inlineTrailingText(SneakContentType type, double value, bool showPercentage);

// The inline HUD's frames, from the pointer's hover (H), the gesture progress (G), the
// closed notch's size (C) and the notch's current height (N).
struct InlineLayout {
    double wingWidth = 0;        // each wing: 100 + G / 2 hovering, else 88 + G / 2
    double leftWingHeight = 0;   // N hovering, else N − 12
    double rightWingHeight = 0;  // C.height hovering, else C.height − 12
    double middleWidth = 0;      // the black block over the camera housing: C.width − 20
    double rowHeight = 0;        // C.height + 8 hovering, else C.height
    bool operator==(const InlineLayout&) const = default;
};
InlineLayout inlineLayout(bool hovering, double gestureProgress, double closedWidth, double closedHeight,
                          double duvivHeight);

} // namespace levels

// One level indicator's drawing state for QML: the form, the peek's kind, level and
// symbol, and whether the percentage shows.
//   LevelIndicatorModel { form: "sneakPeek"; type: "volume"; value: 0.4; icon: "" }
class LevelIndicatorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "sneakPeek", "inlineHUD" or "openHUD".
    Q_PROPERTY(QString form READ form WRITE setForm NOTIFY changed)
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY changed)
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY changed)
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY changed)
    Q_PROPERTY(bool showPercentage READ showPercentage WRITE setShowPercentage NOTIFY changed)

    Q_PROPERTY(QString symbol READ symbolName NOTIFY changed)
    Q_PROPERTY(bool symbolDimmed READ symbolDimmed NOTIFY changed)
    Q_PROPERTY(bool showsBar READ showsBar NOTIFY changed)
    Q_PROPERTY(QString percentageText READ percentageText NOTIFY changed)
    Q_PROPERTY(QString micText READ micText NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString trailingText READ trailingText NOTIFY changed)
public:
    explicit LevelIndicatorModel(QObject* parent = nullptr);

    QString form() const;
    void setForm(const QString& form);
    QString type() const { return m_type; }
    void setType(const QString& type);
    double value() const { return m_value; }
    void setValue(double value);
    QString icon() const { return m_icon; }
    void setIcon(const QString& icon);
    bool showPercentage() const { return m_showPercentage; }
    void setShowPercentage(bool on);

    QString symbolName() const;
    bool symbolDimmed() const;
    bool showsBar() const;
    QString percentageText() const { return levels::percentageText(m_value); }
    QString micText() const { return levels::micText(m_form, m_value); }
    QString label() const;
    QString trailingText() const;

signals:
    void changed();

private:
    SneakContentType kind() const;

    levels::Form m_form = levels::Form::sneakPeek;
    QString m_type = QStringLiteral("volume");
    double m_value = 0;
    QString m_icon;
    bool m_showPercentage = false;
};

} // namespace tindral

namespace tindral {

// The inline HUD's frames for QML (see levels::inlineLayout).
class InlineHUDLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hovering MEMBER m_hovering NOTIFY changed)
    Q_PROPERTY(double gestureProgress MEMBER m_gesture NOTIFY changed)
    Q_PROPERTY(double closedWidth MEMBER m_closedWidth NOTIFY changed)
    Q_PROPERTY(double closedHeight MEMBER m_closedHeight NOTIFY changed)
    Q_PROPERTY(double duvivHeight MEMBER m_duvivHeight NOTIFY changed)
    Q_PROPERTY(double wingWidth READ wingWidth NOTIFY changed)
    Q_PROPERTY(double leftWingHeight READ leftWingHeight NOTIFY changed)
    Q_PROPERTY(double rightWingHeight READ rightWingHeight NOTIFY changed)
    Q_PROPERTY(double middleWidth READ middleWidth NOTIFY changed)
    Q_PROPERTY(double rowHeight READ rowHeight NOTIFY changed)
public:
    using QObject::QObject;
    levels::InlineLayout layout() const
    {
        return levels::inlineLayout(m_hovering, m_gesture, m_closedWidth, m_closedHeight, m_duvivHeight);
    }
    double wingWidth() const { return layout().wingWidth; }
    double leftWingHeight() const { return layout().leftWingHeight; }
    double rightWingHeight() const { return layout().rightWingHeight; }
    double middleWidth() const { return layout().middleWidth; }
    double rowHeight() const { return layout().rowHeight; }

signals:
    void changed();

private:
    bool m_hovering = false;
    double m_gesture = 0;
    double m_closedWidth = 0;
    double m_closedHeight = 0;
    double m_duvivHeight = 0;
};

} // namespace tindral
