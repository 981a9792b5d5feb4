#pragma once

#include "shell/SettingsEnums.h"

#include <QJsonValue>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <optional>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The custom visualizers editor: the stored list ("customVisualizers"), the chosen one
// ("selectedVisualizer"), the row highlighted for removal, and the add sheet's fields.
// Entries are compared over all four fields, never by identifier alone. An address is data:
// only an http, https or file address of at most kMaxAddressLength characters makes an
// entry ("Add" stays disabled until it parses); the name is kept as typed.
class VisualizerListModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY rowsChanged)
    Q_PROPERTY(QStringList names READ names NOTIFY rowsChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY rowsChanged)
    Q_PROPERTY(int highlightedIndex READ highlightedIndex NOTIFY rowsChanged)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)
    Q_PROPERTY(QString sheetName READ sheetName WRITE setSheetName NOTIFY sheetChanged)
    Q_PROPERTY(QString sheetUrl READ sheetUrl WRITE setSheetUrl NOTIFY sheetChanged)
    Q_PROPERTY(double sheetSpeed READ sheetSpeed WRITE setSheetSpeed NOTIFY sheetChanged)
    Q_PROPERTY(QString speedText READ speedText NOTIFY sheetChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY sheetChanged)
public:
    static constexpr qsizetype kMaxAddressLength = 2048;
    static constexpr double kMaxSpeed = 2.0;

    explicit VisualizerListModel(QObject* parent = nullptr);

    QList<CustomVisualizer> entries() const;
    std::optional<CustomVisualizer> selectedVisualizer() const;
    std::optional<CustomVisualizer> highlighted() const { return m_highlighted; }

    // {name, url, speed, selected, highlighted} of each entry, in stored order.
    QVariantList rows() const;
    int count() const { return int(entries().size()); }
    // " – N" beside the editor's header; empty for an empty list.
    QString countText() const;
    QStringList names() const;
    // The place of the chosen visualizer in the list (the first equal entry); -1 for none.
    int selectedIndex() const;
    Q_INVOKABLE void chooseSelected(int index);
    int highlightedIndex() const;

    // A tap on a row: the highlight goes to it, or away when it was there.
    Q_INVOKABLE void toggleHighlight(int row);
    // "minus": removes the first entry equal to the highlighted one; when that was the chosen
    // visualizer and entries remain, the first becomes the chosen one. Nothing highlighted,
    // or the entry gone meanwhile: nothing is removed.
    Q_INVOKABLE void removeHighlighted();

    // The address an entry would get from `text`; nullopt for anything but a whole http,
    // https (with a host) or file address within the length limit.
    static std::optional<QUrl> parseAddress(const QString& text);
    // Appends a new entry (fresh identifier, the name untrimmed, speed within 0…2 in tenths);
    // false, and nothing stored, for an address that does not parse.
    bool add(const QString& name, const QString& address, double speed);

    bool sheetOpen() const { return m_sheetOpen; }
    QString sheetName() const { return m_sheetName; }
    void setSheetName(const QString& name);
    QString sheetUrl() const { return m_sheetUrl; }
    void setSheetUrl(const QString& url);
    double sheetSpeed() const { return m_sheetSpeed; }
    void setSheetSpeed(double speed);
    QString speedText() const;
    bool canAdd() const { return parseAddress(m_sheetUrl).has_value(); }
    // "plus": empty fields, speed 1.0, the sheet shown.
    Q_INVOKABLE void openSheet();
    // "Cancel": the sheet closes, the fields keep their text.
    Q_INVOKABLE void cancelSheet();
    // "Add": the entry from the fields; the sheet closes when it was made.
    Q_INVOKABLE bool addFromSheet();

    static QJsonValue toJson(const QList<CustomVisualizer>& list);
    static QList<CustomVisualizer> fromJson(const QJsonValue& value);

signals:
    void rowsChanged();
    void sheetChanged();

private:
    void setEntries(const QList<CustomVisualizer>& list);
    void setSelectedVisualizer(const CustomVisualizer& v);

    std::optional<CustomVisualizer> m_highlighted;
    bool m_sheetOpen = false;
    QString m_sheetName;
    QString m_sheetUrl;
    double m_sheetSpeed = 1.0;
};

} // namespace tindral
