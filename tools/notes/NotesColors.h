#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tindral {

// The desktop's standard accent colours the notes page paints with (the count chip's mark,
// the pin, the copy check, the figure symbols, the writing bars), each in its dark-panel and
// light-panel shade, so a bar is the same orange as the streak flame in either scheme.
//   NotesColors.named("orange", PanelPalette.dark)
class NotesColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit NotesColors(QObject* parent = nullptr) : QObject(parent) {}
    static NotesColors* create(QQmlEngine*, QJSEngine*) { return new NotesColors; }

    // "yellow", "orange", "green", "red", "blue" or "gray"; any other name is gray.
    Q_INVOKABLE static QColor named(const QString& name, bool dark);
};

} // namespace tindral
