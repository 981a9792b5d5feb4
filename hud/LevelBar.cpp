/*
 * Turns pointer positions into levels, levels into bar geometry and colours, and dragged levels
 * into brightness or volume changes. The free functions hold the arithmetic and the model keeps
 * only value, width, drag state and an optional accent, working out the rest on each read. One
 * signal announces every change, so a binding on any property is evaluated again. The peek control
 * keeps no state: it edits the shared coordinator's peek and passes the level on by the peek's
 * kind.
 */
#include "LevelBar.h"

#include "shell/ShellServices.h"

#include "hud/BrightnessManager.h"
#include "hud/HudSettings.h"
#include "hud/VolumeManager.h"
#include "platform/Scheduler.h"
#include "platform/SettingsStore.h"
#include "platform/TypedSettings.h"
#include "shell/VessaViewCoordinator.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace tindral {

namespace levels {

double levelAt(double x, double width)
{
    const double level = x / width;
    // 0 / 0 gives NaN, which std::clamp would hand back unchanged because both its comparisons
    // fail.
    if (std::isnan(level))
        return 0;
    return std::clamp(level, 0.0, 1.0);
}

double barHeight(bool inlineHUD, bool dragging)
{
    if (inlineHUD)
        return dragging ? 8 : 5;
    return dragging ? 9 : 6;
}

double fillWidth(double width, double value)
{
    // Written as !(width > 0) so that a NaN width is caught too. On a bar 120 wide, 1.5 gives
    // min(120, 180) = 120 and -0.2 gives max(0, -24) = 0.
    if (std::isnan(value) || !(width > 0))
        return 0;
    return std::max(0.0, std::min(width, width * value));
}

bool fillVisible(double value)
{
    // NaN compares unequal to 0, so without the second test it would count as visible.
    return value != 0 && !std::isnan(value);
}

QColor withLuminance(const QColor& c, double luminance)
{
    const QColor rgb = c.toRgb();
    const double r = rgb.redF(), g = rgb.greenF(), b = rgb.blueF();
    const double current = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    // Black has nothing to scale and would divide by zero, so it comes back as it is.
    if (current <= 0)
        return c;
    // One factor for all channels keeps their proportions until one is capped. For (0, 0.5, 1),
    // current is 0.4298; asking for 0.7 gives k of about 1.63, so green becomes 0.81, blue stops
    // at 1 and the result reaches only about 0.65.
    const double k = luminance / current;
    return QColor::fromRgbF(float(std::min(1.0, r * k)), float(std::min(1.0, g * k)), float(std::min(1.0, b * k)),
                            rgb.alphaF());
}

void applyHUDLevel(SneakContentType type, double level, VolumeManager& volume, BrightnessManager& brightness)
{
    if (type == SneakContentType::brightness) {
        if (std::isnan(level))
            return;
        const float v = std::clamp(float(level), 0.0f, 1.0f);
        // The write runs later, when the manager may be gone; the QPointer is then null and the
        // level is dropped.
        QPointer<BrightnessManager> target(&brightness);
        Scheduler::shared().soon([target, v] {
            if (target)
                target->setBrightness(v);
        });
    } else if (type == SneakContentType::volume) {
        volume.setOutputVolume(level);
    }
}

void applyHUDLevel(SneakContentType type, double level)
{
    // Each manager is fetched only for a kind that needs it, so the other kinds touch neither.
    if (type == SneakContentType::brightness)
        applyHUDLevel(type, level, VolumeManager::shared(), BrightnessManager::shared());
    else if (type == SneakContentType::volume)
        VolumeManager::shared().setOutputVolume(level);
}

} // namespace levels

// ---- bar --------------------------------------------------------------------------------

DraggableProgressBarModel::DraggableProgressBarModel(QObject* parent) : QObject(parent)
{
    // The getters read the settings afresh, so nothing is stored here; the signal just makes
    // bindings ask again.
    connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this, [this](const QString& name) {
        if (name == keys::inlineHUD.name || name == keys::enableGradient.name
            || name == keys::systemEventIndicatorUseAccent.name || name == keys::systemEventIndicatorShadow.name)
            emit changed();
    });
}

void DraggableProgressBarModel::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit changed();
}

void DraggableProgressBarModel::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    emit changed();
}

void DraggableProgressBarModel::setDragging(bool on)
{
    if (on == m_dragging)
        return;
    m_dragging = on;
    emit changed();
}

QColor DraggableProgressBarModel::accentColor() const
{
    // An invalid colour means none was set, and the shell's accent is used.
    if (m_accent.isValid())
        return m_accent;
    return ShellServices::shared().accentColor();
}

void DraggableProgressBarModel::setAccentColor(const QColor& color)
{
    // Compared with the stored colour, not the effective one: setting the shell's current accent
    // still pins it, and setting an invalid colour goes back to following the shell.
    if (color == m_accent)
        return;
    m_accent = color;
    emit changed();
}

double DraggableProgressBarModel::barHeight() const
{
    return levels::barHeight(read(keys::inlineHUD), m_dragging);
}

bool DraggableProgressBarModel::gradient() const
{
    return read(keys::enableGradient);
}

QColor DraggableProgressBarModel::tipColor() const
{
    return read(keys::systemEventIndicatorUseAccent) ? accentColor() : QColor(Qt::white);
}

QColor DraggableProgressBarModel::leadingColor() const
{
    if (!gradient())
        return tipColor();
    // The start of the gradient is a dark accent, or white at 20 % opacity, running to the full
    // tipColor().
    if (read(keys::systemEventIndicatorUseAccent))
        return levels::withLuminance(accentColor(), 0.2);
    QColor faded(Qt::white);
    faded.setAlphaF(0.2f);
    return faded;
}

QColor DraggableProgressBarModel::glowColor() const
{
    if (!read(keys::systemEventIndicatorShadow))
        return QColor(Qt::transparent);
    return read(keys::systemEventIndicatorUseAccent) ? levels::withLuminance(accentColor(), 0.7) : QColor(Qt::white);
}

double DraggableProgressBarModel::drag(double x)
{
    setDragging(true);
    // Needs the width set beforehand: at width 120, x = 30 gives 0.25.
    const double level = levels::levelAt(x, m_width);
    setValue(level);
    return level;
}

// ---- the peek ---------------------------------------------------------------------------

void LevelPeekControl::writeLevel(double level)
{
    VessaViewCoordinator& c = VessaViewCoordinator::shared();
    // Edits a local copy and assigns it whole, so the peek's other fields stay as they were. A
    // hidden peek is left alone rather than brought back.
    SneakPeek peek = c.sneakPeek();
    if (!peek.show)
        return;
    peek.value = level;
    c.assignSneakPeek(peek);
}

void LevelPeekControl::dragTo(double level)
{
    // Read before the write, so nothing the assignment sets off can change which kind receives the
    // level.
    const SneakContentType type = VessaViewCoordinator::shared().sneakPeek().type;
    writeLevel(level);
    levels::applyHUDLevel(type, level);
}

} // namespace tindral
