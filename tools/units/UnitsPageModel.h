#pragma once

#include "tools/units/UnitsStore.h"

#include <QFont>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The converter page's state and texts: the category chip and menu, the From and To cards with
// their captions and unit pickers, swapping, copying with its short feedback, the "Also equals"
// tiles and the status row. UnitsView lays it out; every change goes through UnitsStore.
class UnitsPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tindral::UnitsStore* store READ store CONSTANT)
    Q_PROPERTY(bool appeared READ appeared NOTIFY changed)
    Q_PROPERTY(int swapTurns READ swapTurns NOTIFY changed)
    Q_PROPERTY(bool copied READ copied NOTIFY changed)
    Q_PROPERTY(QString copiedTile READ copiedTile NOTIFY changed)
    Q_PROPERTY(QString categoryTitle READ categoryTitle NOTIFY changed)
    Q_PROPERTY(QString categoryImage READ categoryImage NOTIFY changed)
    Q_PROPERTY(QVariantList menuCategories READ menuCategories CONSTANT)
    Q_PROPERTY(bool isCurrency READ isCurrency NOTIFY changed)
    Q_PROPERTY(QString input READ input NOTIFY changed)
    Q_PROPERTY(bool inputDimmed READ inputDimmed NOTIFY changed)
    Q_PROPERTY(QString inputCaption READ inputCaption NOTIFY changed)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
    Q_PROPERTY(QString resultText READ resultText NOTIFY changed)
    Q_PROPERTY(QString resultCaption READ resultCaption NOTIFY changed)
    Q_PROPERTY(QString toLabel READ toLabel NOTIFY changed)
    Q_PROPERTY(QString fromSymbol READ fromSymbol NOTIFY changed)
    Q_PROPERTY(QString toSymbol READ toSymbol NOTIFY changed)
    Q_PROPERTY(QVariantList fromChoices READ fromChoices NOTIFY changed)
    Q_PROPERTY(QVariantList toChoices READ toChoices NOTIFY changed)
    Q_PROPERTY(QString alsoEqualsAmount READ alsoEqualsAmount NOTIFY changed)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    // The tiles' units in grid order: the grid's own list, so a tile lives (and keeps its
    // hover) while its unit stays, whatever else changes.
    Q_PROPERTY(QStringList tileSymbols READ tileSymbols NOTIFY tileSymbolsChanged)
    Q_PROPERTY(bool ratesLoading READ ratesLoading NOTIFY changed)
    Q_PROPERTY(QString statusDot READ statusDot NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString hintText READ hintText CONSTANT)
public:
    static constexpr double copiedSeconds = 1.2;
    static constexpr double tileCopiedSeconds = 1.1;
    static constexpr double appearFocusDelay = 0.15;
    static constexpr double tileTapSeconds = 0.12;

    explicit UnitsPageModel(QObject* parent = nullptr);
    // A page over another store (tests, benchmarks).
    explicit UnitsPageModel(UnitsStore* store, QObject* parent = nullptr);

    UnitsStore* store() const { return m_store; }
    bool appeared() const { return m_appeared; }
    int swapTurns() const { return m_swapTurns; }
    bool copied() const { return m_copied; }
    QString copiedTile() const { return m_copiedTile; }

    QString categoryTitle() const;
    QString categoryImage() const;
    // For each category: title, image, label ("Length  1"), category raw value.
    QVariantList menuCategories() const;
    bool isCurrency() const;

    // The value of the typed text, the result of the current pair.
    std::optional<double> inputValue() const;
    std::optional<double> result() const;

    QString input() const;
    bool inputDimmed() const;
    QString inputCaption() const;
    bool hasResult() const { return result().has_value(); }
    QString resultText() const;
    QString resultCaption() const;
    QString toLabel() const;
    QString fromSymbol() const;
    QString toSymbol() const;
    // For each unit of the category: symbol, text ("Kilometres (km)"), checked.
    QVariantList fromChoices() const;
    QVariantList toChoices() const;
    QList<UnitDef> alsoEqualsUnits() const;
    QString alsoEqualsAmount() const;
    // For each tile: symbol, name, valueText, hasValue, justCopied, tapped, tooltip.
    QVariantList tiles() const;
    bool ratesLoading() const;
    // "orange", "gray" or "green".
    QString statusDot() const;
    QString statusText() const;
    QString hintText() const;

    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void inputEdited(const QString& text);
    // Escape in the field: clears a non-empty input and reports the key handled.
    Q_INVOKABLE bool escapePressed();
    Q_INVOKABLE void selectCategory(const QString& category);
    Q_INVOKABLE void performCopy();
    Q_INVOKABLE void copyTile(const QString& symbol);
    Q_INVOKABLE void pickFromUnit(const QString& symbol);
    Q_INVOKABLE void pickToUnit(const QString& symbol);
    Q_INVOKABLE void swapUnits();
    // A tap on a tile: its unit becomes the To unit; the tile shrinks for 0.12 s.
    Q_INVOKABLE void selectTile(const QString& symbol);
    Q_INVOKABLE void refreshRates();
    // The From field's font size for `text` in a field `width` wide: Geist Bold 22, shrunk
    // to fit down to half of that; past that the field scrolls to the caret.
    Q_INVOKABLE static double inputPixelSize(const QString& text, double width);
    // The largest whole pixel size from `largest` down to `smallest` at which `text` in
    // `font` is at most `width` wide; `smallest` when none is.
    static double fittedPixelSize(const QString& text, QFont font, double width, double largest, double smallest);

    QStringList tileSymbols() const { return m_tileSymbols; }

signals:
    void changed();
    // Only when the list of the tiles' units is another one.
    void tileSymbolsChanged();
    // The view gives the input field the keyboard focus.
    void focusInputRequested();

private:
    QVariantList choices(int side) const;
    void updateTileSymbols();

    UnitsStore* m_store;
    bool m_appeared = false;
    int m_swapTurns = 0;
    bool m_copied = false;
    QString m_copiedTile;
    QStringList m_tappedTiles;
    QStringList m_tileSymbols;
};

} // namespace tindral
