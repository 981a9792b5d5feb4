#include "AdvancedPaneModel.h"

#include "media/AccentColor.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SettingsStore.h"
#include "platform/TypedSettings.h"

#include <QColorDialog>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tindral {

namespace {
const QString kDataKey = QStringLiteral("customAccentColorData");

void announceAccentChange()
{
    // On the next turn of the loop, as the window's rebuild expects. The work is kept until it
    // ran (a dropped handle would cancel it).
    static QList<ScheduledWork> pending;
    pending.removeIf([](const ScheduledWork& w) { return !w.isActive(); });
    pending.append(Scheduler::shared().soon([] { NotificationCenter::shared().post(QStringLiteral("AccentColorChanged")); }));
}
} // namespace

SrgbComponents SrgbComponents::of(const QColor& color)
{
    const QColor c = color.isValid() ? color.toRgb() : color;
    return {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}

QString AdvancedPaneModel::lockScreenNote()
{
    return QStringLiteral("This desktop cannot show the notch over its lock screen.");
}

QString AdvancedPaneModel::screenRecordingNote()
{
    return QStringLiteral("This desktop cannot keep windows out of screen captures.");
}

const std::vector<AdvancedPaneModel::Preset>& AdvancedPaneModel::presetTable()
{
    static const std::vector<Preset> table{
        {"Blue", 0, 0.478, 1},          {"Purple", 0.686, 0.322, 0.871}, {"Pink", 1, 0.176, 0.333},
        {"Red", 1, 0.271, 0.227},       {"Orange", 1, 0.584, 0},         {"Yellow", 1, 0.8, 0},
        {"Green", 0.4, 0.824, 0.176},   {"Graphite", 0.557, 0.557, 0.576},
    };
    return table;
}

std::optional<QColor> AdvancedPaneModel::presetColor(const QString& name)
{
    for (const Preset& p : presetTable())
        if (name == QLatin1String(p.name))
            return QColor::fromRgbF(float(p.red), float(p.green), float(p.blue), 1.0f);
    return std::nullopt;
}

bool AdvancedPaneModel::colorsMatch(const SrgbComponents& a, const SrgbComponents& b)
{
    return std::abs(a.red - b.red) < 0.01 && std::abs(a.green - b.green) < 0.01 && std::abs(a.blue - b.blue) < 0.01;
}

bool AdvancedPaneModel::colorsMatch(const QColor& a, const QColor& b)
{
    return colorsMatch(SrgbComponents::of(a), SrgbComponents::of(b));
}

AdvancedPaneModel::AdvancedPaneModel(QObject* parent)
    : PaneModel({QStringLiteral("useCustomAccentColor"), kDataKey}, parent), m_customColor(systemAccentColor())
{
}

void AdvancedPaneModel::setUseCustomAccentColor(bool on)
{
    if (on == useCustomAccentColor())
        return;
    setValue(QStringLiteral("useCustomAccentColor"), on);
    // The effective accent changed with it: the window retints at once.
    announceAccentChange();
}

QColor AdvancedPaneModel::systemAccentColor()
{
    return tindral::systemAccentColor();
}

QVariantList AdvancedPaneModel::presets()
{
    QVariantList out;
    for (const Preset& p : presetTable())
        out.append(QVariantMap{{QStringLiteral("name"), QString::fromLatin1(p.name)},
                               {QStringLiteral("color"), *presetColor(QString::fromLatin1(p.name))}});
    return out;
}

void AdvancedPaneModel::loadCustomColor()
{
    const QVariant data = value(kDataKey);
    if (!data.isValid() || data.isNull())
        return;
    const auto color = decodeAccentColor(data.toByteArray());
    if (!color)
        return;
    m_customColor = *color;
    m_selectedPreset.clear();
    for (const Preset& p : presetTable()) {
        const QString name = QString::fromLatin1(p.name);
        if (colorsMatch(*presetColor(name), *color)) {
            m_selectedPreset = name;
            break;
        }
    }
    emit selectionChanged();
}

void AdvancedPaneModel::refreshPresetSelection()
{
    if (useCustomAccentColor()) {
        loadCustomColor();
        return;
    }
    if (m_selectedPreset.isEmpty())
        return;
    m_selectedPreset.clear();
    emit selectionChanged();
}

void AdvancedPaneModel::selectPreset(const QString& name)
{
    const auto color = presetColor(name);
    if (!color)
        return;
    m_selectedPreset = name;
    m_customColor = *color;
    emit selectionChanged();
    storeCustomColor(*color);
}

void AdvancedPaneModel::pickCustomColor(const QColor& color)
{
    if (!color.isValid())
        return;
    m_customColor = color;
    m_selectedPreset.clear();
    emit selectionChanged();
    storeCustomColor(color);
}

bool AdvancedPaneModel::storeCustomColor(const QColor& color)
{
    if (!color.isValid())
        return false;
    QColor opaque = color.toRgb();
    opaque.setAlphaF(1.0f);
    const KeyInfo* info = KeyRegistry::shared().find(kDataKey);
    if (!info || !info->writeVariant(SettingsStore::shared(), encodeAccentColor(opaque)))
        return false;
    announceAccentChange();
    return true;
}

void AdvancedPaneModel::openColorDialog(QWindow* over)
{
    AccentColorDialog::shared().open(m_customColor, over);
}

// ---- the window's colour dialog -------------------------------------------------------------

namespace {
AccentColorDialog* g_dialog = nullptr;
}

AccentColorDialog& AccentColorDialog::shared()
{
    if (!g_dialog)
        g_dialog = new AccentColorDialog;
    return *g_dialog;
}

AccentColorDialog::~AccentColorDialog()
{
    delete m_dialog;
}

void AccentColorDialog::release()
{
    delete std::exchange(g_dialog, nullptr);
}

void AccentColorDialog::open(const QColor& color, QWindow* over)
{
    if (!m_dialog) {
        m_dialog = new QColorDialog;
        m_dialog->setWindowTitle(QStringLiteral("Accent Color"));
        m_dialog->setOption(QColorDialog::DontUseNativeDialog);
        connect(m_dialog, &QColorDialog::colorSelected, this, [](const QColor& chosen) {
            AdvancedPaneModel::storeCustomColor(chosen);
        });
    }
    m_dialog->setCurrentColor(color);
    m_dialog->show();
    if (over && m_dialog->windowHandle())
        m_dialog->windowHandle()->setTransientParent(over);
    m_dialog->raise();
    m_dialog->activateWindow();
}

bool AccentColorDialog::isOpen() const
{
    return m_dialog && m_dialog->isVisible();
}

} // namespace tindral
