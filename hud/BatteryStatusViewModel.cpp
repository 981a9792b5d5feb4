#include "BatteryStatusViewModel.h"

namespace tindral {

BatteryStatusViewModel::BatteryStatusViewModel(QObject* parent) : QObject(parent) {}

void BatteryStatusViewModel::setValues(const Values& values)
{
    if (values == m_values)
        return;
    m_values = values;
    emit changed();
}

} // namespace tindral
