/*
 * Decides what a level indicator draws: symbol, texts and the inline frames. The rules are free
 * functions without state, taking the form, kind and level as arguments. A symbol is made in two
 * steps: symbol() picks a base name and the variants wanted, then drawnName() turns them into one
 * icon name. The model stores the raw inputs from QML and runs these rules on each read, with one
 * signal for all its properties, so no derived value can go stale.
 */
#include "LevelIndicators.h"

#include "shell/SymbolTable.h"

#include <algorithm>
#include <cmath>

namespace tindral {

namespace levels {

using S = SneakContentType;

namespace {

// Volume without a given symbol; the closed forms share their steps.
QString closedVolumeName(double v, const char* silent)
{
    // Exact zero is tested first and the upper bounds are inclusive: 0.3 has one wave, 0.31 has
    // two, 0.8 still two and 0.81 three.
    if (v == 0)
        return QString::fromLatin1(silent);
    if (v > 0 && v <= 0.3)
        return QStringLiteral("speaker.wave.1");
    if (v > 0.3 && v <= 0.8)
        return QStringLiteral("speaker.wave.2");
    if (v > 0.8 && v <= 1)
        return QStringLiteral("speaker.wave.3");
    // Reached by a level below 0, above 1 or NaN.
    return QStringLiteral("speaker.wave.2");
}

QString openVolumeName(double v)
{
    if (v == 0)
        return QStringLiteral("speaker.slash");
    if (v > 0 && v <= 0.33)
        return QStringLiteral("speaker.wave.1");
    if (v > 0.33 && v <= 0.66)
        return QStringLiteral("speaker.wave.2");
    // No upper bound here, so 1.2 draws three waves where the closed forms draw two.
    return QStringLiteral("speaker.wave.3");
}

} // namespace

LevelSymbol symbol(Form form, SneakContentType type, double v, const QString& icon)
{
    LevelSymbol s;
    // The closed forms ask every symbol for its filled variant.
    s.fill = form != Form::openHUD;
    switch (type) {
    case S::brightness:
        // Inline, 0.6 is still the small sun and 0.61 the large one. The other forms use one
        // symbol at every level; its name already ends in ".fill", so drawnName() adds no second
        // suffix.
        if (form == Form::inlineHUD)
            s.name = v > 0.6 && v <= 1 ? QStringLiteral("sun.max") : QStringLiteral("sun.min");
        else
            s.name = QStringLiteral("sun.max.fill");
        return s;
    case S::volume:
        // A given symbol overrides the thresholds and is never slashed; in the closed forms,
        // dimming marks silence instead.
        if (!icon.isEmpty()) {
            s.name = icon;
            s.dimmed = form != Form::openHUD && v == 0;
            return s;
        }
        switch (form) {
        case Form::sneakPeek: s.name = closedVolumeName(v, "speaker.slash"); break;
        case Form::inlineHUD: s.name = closedVolumeName(v, "speaker"); break;
        case Form::openHUD: s.name = openVolumeName(v); return s;   // no slash variant asked
        }
        // Overlaps with the names on purpose of the result: at 0 the inline "speaker" gains its
        // slash in drawnName(), while the sneak peek's "speaker.slash" already has one and is left
        // alone.
        s.slash = v <= 0;
        return s;
    case S::backlight:
        s.name = v > 0.5 ? QStringLiteral("light.max") : QStringLiteral("light.min");
        return s;
    case S::mic:
        s.name = QStringLiteral("mic");
        s.slash = v <= 0;
        return s;
    default:
        // A fresh symbol, without the fill set above; its empty name makes drawnName() return
        // nothing.
        return {};
    }
}

QString drawnName(const LevelSymbol& s)
{
    if (s.name.isEmpty())
        return {};
    QString base = s.name;
    // The slash goes on before the fill, since the suffixes are ordered that way: "speaker.wave.2"
    // with both becomes "speaker", "speaker.slash", then "speaker.slash.fill" if that icon is
    // known.
    if (s.slash && !base.contains(QLatin1String(".slash"))) {
        // The slashed form of a speaker with waves is the slashed speaker.
        if (base.startsWith(QLatin1String("speaker")))
            base = QStringLiteral("speaker");
        base += QStringLiteral(".slash");
    }
    // Without a filled icon in the set, the plain name is kept.
    if (s.fill && !base.endsWith(QLatin1String(".fill")) && symbols::isKnown(base + QStringLiteral(".fill")))
        return base + QStringLiteral(".fill");
    return base;
}

int percent(double value)
{
    // Half up, as the sound server's tools print a volume (its steps land a hair under most
    // whole percentages, which truncating would show one less).
    if (!std::isfinite(value))
        return 0;
    // The clamp keeps the product within 1e8 either way, which fits a 32-bit int; converting a
    // larger double would be undefined. 0.296 gives floor(30.1) = 30.
    return int(std::floor(std::clamp(value, -1e6, 1e6) * 100 + 0.5));
}

QString percentageText(double value)
{
    return QString::number(percent(value)) + QLatin1Char('%');
}

bool showsBar(SneakContentType type)
{
    return type != S::mic;
}

QString micText(Form form, double v)
{
    switch (form) {
    case Form::sneakPeek: return QStringLiteral("Mic ") + (v > 0 ? QStringLiteral("unmuted") : QStringLiteral("muted"));
    case Form::inlineHUD: return v != 0 ? QStringLiteral("unmuted") : QStringLiteral("muted");
    case Form::openHUD: return v > 0 ? QStringLiteral("Unmuted") : QStringLiteral("Muted");
    }
    return {};
}

QString inlineLabel(SneakContentType type)
{
    switch (type) {
    case S::brightness: return QStringLiteral("Brightness");
    case S::volume: return QStringLiteral("Volume");
    case S::backlight: return QStringLiteral("Backlight");
    case S::mic: return QStringLiteral("Mic");
    default: return {};
    }
}

QString inlineTrailingText(SneakContentType type, double value, bool showPercentage)
{
    // Only exact zero reads "muted", even with the percentage off; 0.004 shows "0%" when it is on.
    if (type == S::volume && value == 0)
        return QStringLiteral("muted");
    return showPercentage ? percentageText(value) : QString();
}

InlineLayout inlineLayout(bool hovering, double g, double closedWidth, double closedHeight, double duvivHeight)
{
    InlineLayout l;
    // Each wing takes half the gesture's progress, so the two together grow by all of it: g = 20
    // gives 98, or 110 while hovering.
    l.wingWidth = (hovering ? 100 : 88) + g / 2;
    // The floors at 0 matter while sizes are still unset: a height of 0 would otherwise give -12.
    l.leftWingHeight = std::max(0.0, hovering ? duvivHeight : duvivHeight - 12);
    l.rightWingHeight = std::max(0.0, hovering ? closedHeight : closedHeight - 12);
    l.middleWidth = std::max(0.0, closedWidth - 20);
    l.rowHeight = hovering ? closedHeight + 8 : closedHeight;
    return l;
}

} // namespace levels

// ---- model ------------------------------------------------------------------------------

LevelIndicatorModel::LevelIndicatorModel(QObject* parent) : QObject(parent) {}

QString LevelIndicatorModel::form() const
{
    switch (m_form) {
    case levels::Form::sneakPeek: return QStringLiteral("sneakPeek");
    case levels::Form::inlineHUD: return QStringLiteral("inlineHUD");
    case levels::Form::openHUD: return QStringLiteral("openHUD");
    }
    return {};
}

void LevelIndicatorModel::setForm(const QString& form)
{
    // An unknown name selects the sneak peek, and form() then returns "sneakPeek", not the text
    // that was given.
    levels::Form f = levels::Form::sneakPeek;
    if (form == QLatin1String("inlineHUD"))
        f = levels::Form::inlineHUD;
    else if (form == QLatin1String("openHUD"))
        f = levels::Form::openHUD;
    if (f == m_form)
        return;
    m_form = f;
    emit changed();
}

void LevelIndicatorModel::setType(const QString& type)
{
    if (type == m_type)
        return;
    m_type = type;
    emit changed();
}

void LevelIndicatorModel::setValue(double value)
{
    // NaN never equals itself, so without the second test, setting NaN again would signal a change
    // each time.
    if (value == m_value || (std::isnan(value) && std::isnan(m_value)))
        return;
    m_value = value;
    emit changed();
}

void LevelIndicatorModel::setIcon(const QString& icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    emit changed();
}

void LevelIndicatorModel::setShowPercentage(bool on)
{
    if (on == m_showPercentage)
        return;
    m_showPercentage = on;
    emit changed();
}

SneakContentType LevelIndicatorModel::kind() const
{
    // An unknown type counts as music, which has no symbol or label here but still shows the bar.
    return sneakContentTypeNamed(m_type).value_or(SneakContentType::music);
}

QString LevelIndicatorModel::symbolName() const
{
    return levels::drawnName(levels::symbol(m_form, kind(), m_value, m_icon));
}

bool LevelIndicatorModel::symbolDimmed() const
{
    // Dimming is not part of the icon's name, so it is read from the symbol directly.
    return levels::symbol(m_form, kind(), m_value, m_icon).dimmed;
}

bool LevelIndicatorModel::showsBar() const
{
    return levels::showsBar(kind());
}

QString LevelIndicatorModel::label() const
{
    return levels::inlineLabel(kind());
}

QString LevelIndicatorModel::trailingText() const
{
    return levels::inlineTrailingText(kind(), m_value, m_showPercentage);
}

} // namespace tindral
