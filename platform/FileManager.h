#pragma once

#include <QList>
#include <QUrl>

namespace tindral::filemanager {

// Shows the files selected in the desktop's file manager, through
// org.freedesktop.FileManager1.ShowItems on the session bus; when no file manager answers,
// opens the first file's folder with the default handler. Returns at once.
void showItems(const QList<QUrl>& files);

} // namespace tindral::filemanager
