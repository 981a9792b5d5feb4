/*
 * Reads and sets the display brightness and the keyboard backlight through the helper and keeps
 * the published level in step with them. Key presses queue in adjust(), and nextAdjustment() works
 * them off one at a time, each waiting for the reply to the one before. setBrightness() bypasses
 * that queue, while notices of outside changes lead to a fresh read. New levels are published
 * through apply(). Replies may arrive after the manager is gone, so the callbacks hold a guarded
 * pointer and test it first.
 */
#include "BrightnessManager.h"

#include "platform/LevelChangeNotices.h"

#include "LevelPeek.h"
#include "XPCHelperClient.h"
#include "platform/Scheduler.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace tindral {

namespace {

float clampLevel(float v)
{
    // The finite test comes first because std::clamp would let NaN through. Positive infinity also
    // becomes 0, not 1.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

} // namespace

// ---- through the helper -------------------------------------------------------------------

void HelperDisplayBacklight::readLevel(std::function<void(std::optional<float>)> done)
{
    XPCHelperClient::shared().currentScreenBrightness(std::move(done));
}

void HelperDisplayBacklight::setLevel(float level, std::function<void(bool)> done)
{
    XPCHelperClient::shared().setScreenBrightness(level, std::move(done));
}

void HelperKeyboardBacklight::readLevel(std::function<void(std::optional<float>)> done)
{
    XPCHelperClient::shared().currentKeyboardBrightness(std::move(done));
}

void HelperKeyboardBacklight::setLevel(float level, std::function<void(bool)> done)
{
    XPCHelperClient::shared().setKeyboardBrightness(level, std::move(done));
}

// ---- the level service ----------------------------------------------------------------

LevelManager::LevelManager(std::unique_ptr<DisplayBacklight> backlight, SneakContentType kind, QObject* parent)
    : QObject(parent), m_backlight(std::move(backlight)), m_kind(kind)
{
    // The helper backlights do not override level(), so with them this is 0 until the scheduled
    // refresh gets its answer.
    m_brightness = m_backlight->level().value_or(0);
    QPointer<LevelManager> self(this);
    Scheduler::shared().soon([self] {
        if (self)
            self->refresh();
    });
}

LevelManager::~LevelManager() = default;

void LevelManager::apply(bool markChanged, float level)
{
    // A marked change is published even when the level is equal, so a step up at 1.0 still renews
    // the change time.
    if (level == m_brightness && !markChanged)
        return;
    if (markChanged)
        m_lastChange = Scheduler::shared().wallNow();
    m_brightness = level;
    emit changed();
}

void LevelManager::setBrightness(float level)
{
    const float v = clampLevel(level);
    QPointer<LevelManager> self(this);
    m_backlight->setLevel(v, [self, v](bool ok) {
        if (!self)
            return;
        if (ok) {
            self->apply(true, v);
            return;
        }
        // The level shown stays as it was until this read succeeds; the refused value is never
        // published.
        Scheduler::shared().soon([self] {
            if (self)
                self->refresh();
        });
    });
}

void LevelManager::refresh()
{
    QPointer<LevelManager> self(this);
    m_backlight->readLevel([self](std::optional<float> level) {
        if (self && level)
            self->apply(false, clampLevel(*level));
    });
}

void LevelManager::changedElsewhere()
{
    if (m_adjusting)
        return;
    QPointer<LevelManager> self(this);
    m_backlight->readLevel([self](std::optional<float> level) {
        // Tested again because a key step may have begun while the read was under way, and its
        // result must not be overwritten by this older one.
        if (!self || !level || self->m_adjusting)
            return;
        const float v = clampLevel(*level);
        if (v == self->m_brightness)
            return;
        self->apply(false, v);
        hud::requestLevelPeek(self->m_kind, v);
    });
}

void LevelManager::adjust(float delta)
{
    // Queued before the test, so a chain already running picks the step up when its current one
    // ends.
    m_pendingDeltas.push_back(delta);
    if (!m_adjusting)
        nextAdjustment();
}

void LevelManager::nextAdjustment()
{
    if (m_pendingDeltas.empty()) {
        m_adjusting = false;
        m_chainLevel.reset();   // the next press reads the level again
        return;
    }
    m_adjusting = true;
    const float delta = m_pendingDeltas.front();
    m_pendingDeltas.pop_front();
    QPointer<LevelManager> self(this);

    auto step = [self, delta](float current) {
        if (!self)
            return;
        // Each step is clamped on its own: 0.98 plus 0.0625 gives 1.0, and a step back then gives
        // 0.9375, not 0.98.
        const float target = clampLevel(current + delta);
        self->m_backlight->setLevel(target, [self, target](bool ok) {
            if (!self)
                return;
            if (ok) {
                // Stored before nextAdjustment() runs, which starts the following step from it.
                self->m_chainLevel = target;
                self->apply(true, target);
                hud::requestLevelPeek(self->m_kind, target);
                self->nextAdjustment();
                return;
            }
            // Not set: show what the device holds now, not the target.
            self->m_backlight->readLevel([self](std::optional<float> level) {
                if (!self)
                    return;
                if (level)
                    self->apply(false, clampLevel(*level));
                // The chain goes on from the level read back, or from the last one shown if that
                // read failed too. nextAdjustment() must still be called, or m_adjusting would
                // stay set and later presses would only queue.
                self->m_chainLevel = self->m_brightness;
                hud::requestLevelPeek(self->m_kind, self->m_brightness);
                self->nextAdjustment();
            });
        });
    };
    if (m_chainLevel) {
        step(*m_chainLevel);
        return;
    }
    m_backlight->readLevel([self, step](std::optional<float> level) {
        // Only the first step of a chain reads the device; if that fails, it starts from the level
        // shown.
        if (self)
            step(level ? clampLevel(*level) : self->m_brightness);
    });
}

// The helper's backlight is substituted here because the base constructor uses the pointer at once
// and must not get null.
BrightnessManager::BrightnessManager(std::unique_ptr<DisplayBacklight> backlight, QObject* parent)
    : LevelManager(backlight ? std::move(backlight) : std::make_unique<HelperDisplayBacklight>(),
                   SneakContentType::brightness, parent)
{
    connect(&LevelChangeNotices::shared(), &LevelChangeNotices::displayBrightnessChanged, this,
            &LevelManager::changedElsewhere);
}

// Has its own queue and level, so keyboard steps do not wait for display steps.
KeyboardBacklightManager::KeyboardBacklightManager(std::unique_ptr<DisplayBacklight> backlight, QObject* parent)
    : LevelManager(backlight ? std::move(backlight) : std::make_unique<HelperKeyboardBacklight>(),
                   SneakContentType::backlight, parent)
{
    connect(&LevelChangeNotices::shared(), &LevelChangeNotices::keyboardBacklightChanged, this,
            &LevelManager::changedElsewhere);
}

} // namespace tindral
