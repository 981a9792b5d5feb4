#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// ---- the rule of a rolling number ----------------------------------------------------------
//
// A number that changes rolls only the digits that changed: the old digit moves out and the
// new one in, upwards when the number grew and downwards when it shrank. The text is cut
// into cells, each digit alone and each run of other characters together ("12:05" is
// 1, 2, ":", 0, 5; "3 running" is 3, " running"), and the cells of the old and the new text
// are paired from the right, so the units keep their place when the number gains or loses
// a digit ("10:00" → "9:59": the leading 1 leaves, the colon stays).

namespace numericroll {

// Which way the changed cells move: new digits come in from below when the number grows.
enum class Direction { up = 1, down = -1 };

// One cell after a change.
struct Cell {
    QString glyph;          // what the cell shows now; empty for a cell that leaves
    QString previous;       // what it showed before, moving out; empty for a new cell
    bool rolls = false;     // the change touched this cell
    bool operator==(const Cell&) const = default;
};

QStringList cellsOf(const QString& text);

// The cells once `before` became `after`: as many as the longer of the two, the cells that
// `after` adds or `before` loses first (rolling in from nothing, or out to nothing).
QList<Cell> change(const QStringList& before, const QStringList& after);

// The way a change from `before` to `after` moves: by the numbers their digits write
// (compared as whole numbers of any length; a text without digits counts as 0), up when
// equal; always down for a clock that counts down.
Direction direction(const QString& before, const QString& after, bool countsDown);

} // namespace numericroll

// The cells of a rolling number for QML, one row per cell (roles `glyph`, `previous`,
// `digit`, `leaving`, `serial`, `direction`). Setting `text` to what it already is changes
// nothing, so a text rebound twice a second rolls only when it really changes; each row's
// `serial` grows once per roll of that cell, which is what starts its animation. The first
// text (from empty) appears without a roll. Cells that left at one change are dropped at
// the next.
class NumericRoll : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool countsDown READ countsDown WRITE setCountsDown NOTIFY countsDownChanged)
public:
    enum Role {
        GlyphRole = Qt::UserRole + 1,
        PreviousRole,
        DigitRole,
        LeavingRole,
        SerialRole,
        DirectionRole,
    };

    explicit NumericRoll(QObject* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    bool countsDown() const { return m_countsDown; }
    void setCountsDown(bool countsDown);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void textChanged();
    void countsDownChanged();

private:
    struct Row {
        QString glyph;
        QString previous;
        bool leaving = false;
        int serial = 0;
        int direction = int(numericroll::Direction::up);
    };
    QList<Row> m_rows;
    QString m_text;
    bool m_countsDown = false;
};

} // namespace tindral
