#pragma once

// Every feature's settings keys. Keys announce themselves to the key registry when they are
// constructed, which happens in every program that includes their header; including this
// one makes each key known by name from the start (QML bindings, the settings window, the
// snapshot tool's --set) even where no C++ of the program reads it.

#include "shell/ShellSettings.h"
#include "duviv/DuvivSettings.h"
#include "media/MediaSettings.h"
#include "hud/HudSettings.h"
#include "shelf/ShelfSettings.h"
#include "calendar/CalendarSettings.h"
#include "tasks/TasksSettings.h"
#include "home/HomeSettings.h"
#include "tools/timers/TimersSettings.h"
#include "tools/clipboard/ClipboardSettings.h"
#include "tools/filepress/FilePressSettings.h"
#include "tools/units/UnitsSettings.h"
#include "tools/emoji/EmojiSettings.h"
#include "tools/messages/MessagesSettings.h"
#include "tools/sounds/SoundsSettings.h"
#include "tools/agentusage/AgentUsageSettings.h"
#include "tools/analytics/AnalyticsSettings.h"
#include "settings/SettingsWindowSettings.h"
