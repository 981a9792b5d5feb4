/*
 * Turns the shared FilesStore into the texts and flags that a QML page binds to, and passes the
 * page's edits back to the store. Derived values are not kept: each getter reads the store when
 * asked. One signal, changed(), serves all the properties that can change; it is forwarded from
 * three store signals and sent by the two drop flags, so new state must end in it too or its
 * bindings go stale.
 */
#include "FilesPageModel.h"

#include "tools/filepress/FilesPageText.h"
#include "shell/VessaViewCoordinator.h"
#include "platform/Scheduler.h"

namespace tindral {

FilesPageModel::FilesPageModel(QObject* parent) : QObject(parent)
{
    FilesStore& s = FilesStore::shared();
    connect(&s, &FilesStore::jobsChanged, this, &FilesPageModel::changed);
    connect(&s, &FilesStore::optionsChanged, this, &FilesPageModel::changed);
    connect(&s, &FilesStore::destinationChanged, this, &FilesPageModel::changed);
}

void FilesPageModel::setDropHover(bool on)
{
    // An unchanged flag must not emit, because changed() makes every binding on this model read
    // its value again.
    if (m_dropHover == on)
        return;
    m_dropHover = on;
    emit changed();
}

void FilesPageModel::setGeneralDropTargeting(bool on)
{
    if (m_general == on)
        return;
    m_general = on;
    emit changed();
}

QString FilesPageModel::statusText() const { return filestext::statusText(*store()); }
QString FilesPageModel::statusTone() const { return filestext::statusTone(*store()); }
bool FilesPageModel::canShowResults() const { return store()->finishedCount() > 0; }
bool FilesPageModel::canClearFinished() const { return store()->hasSettledJob(); }
bool FilesPageModel::canClearAll() const { return store()->jobCount() > 0; }
// The press's display tests the same count and busy state for its own "apply to" line, so the two
// offers appear together except during a drag.
bool FilesPageModel::showsApply() const { return store()->outdatedCount() >= 1 && !store()->isBusy(); }
QString FilesPageModel::applyText() const
{
    return QStringLiteral("Apply to ") + QString::number(store()->outdatedCount());
}

QString FilesPageModel::destinationText() const
{
    const auto name = store()->destinationName();
    return name ? QStringLiteral("Saving to ") + *name : QStringLiteral("Choose a folder to save to");
}

bool FilesPageModel::hasDestination() const { return store()->destinationName().has_value(); }
QString FilesPageModel::qualityText() const { return filestext::qualityText(store()->format(), store()->quality()); }
bool FilesPageModel::qualityEnabled() const { return store()->format() != PressFormat::png; }
double FilesPageModel::quality() const { return store()->quality(); }
int FilesPageModel::resizeIndex() const { return store()->resizeIndex(); }

QStringList FilesPageModel::resizeLabels()
{
    QStringList labels;
    // The labels follow the order of cases(), so a position in this list is the index that
    // resizeTooltip is given.
    for (const auto& [value, raw] : EnumInfo<PressResize>::cases())
        labels << pressResizeLabel(value);
    return labels;
}

bool FilesPageModel::stripMetadata() const { return store()->stripMetadata(); }

QString FilesPageModel::metadataTooltip() const
{
    return store()->stripMetadata() ? QStringLiteral("Location, camera and other metadata are removed")
                                    : QStringLiteral("Metadata is kept");
}

QString FilesPageModel::emptyTitle() const
{
    return targeted() ? QStringLiteral("Drop to convert") : QStringLiteral("Drop images or PDFs");
}

bool FilesPageModel::empty() const { return store()->jobCount() == 0; }

QString FilesPageModel::resizeTooltip(int index) const
{
    if (index < 0 || index >= int(EnumInfo<PressResize>::cases().size()))
        return {};
    // The cast takes the index as the enum's value, so the values must count up from 0 in the
    // order of cases().
    return filestext::resizeTooltip(PressResize(index));
}

void FilesPageModel::setResizeIndex(int index) { store()->setResizeIndex(index); }
void FilesPageModel::toggleMetadata() { store()->setStripMetadata(!store()->stripMetadata()); }

void FilesPageModel::dragQuality(double x, double width)
{
    if (!qualityEnabled())
        return;
    store()->setQuality(filestext::sliderQuality(x, width));
}

void FilesPageModel::dropUrls(const QList<QUrl>& urls) { store()->addFiles(urls); }

void FilesPageModel::pageLeft(bool duvivClosed)
{
    if (duvivClosed)
        VessaViewCoordinator::shared().setFilesLastVisible(Scheduler::shared().wallNow());
}

QString FilesPageModel::foldedPagePath(double width, double height) const
{
    const QPainterPath p = filestext::foldedPage(QRectF(0, 0, width, height));
    QString svg;
    for (int i = 0; i < p.elementCount(); ++i) {
        // Qt stores a cubic curve as three elements: the first is the CurveTo with the first
        // control point, the next two hold the second control point and the end. The rounded
        // corners made with quadTo arrive in this form too, as Qt turns them into cubics.
        const QPainterPath::Element e = p.elementAt(i);
        if (e.isMoveTo())
            svg += QStringLiteral("M %1 %2 ").arg(e.x).arg(e.y);
        else if (e.isLineTo())
            svg += QStringLiteral("L %1 %2 ").arg(e.x).arg(e.y);
        else if (e.type == QPainterPath::CurveToElement && i + 2 < p.elementCount()) {
            const auto c2 = p.elementAt(i + 1), end = p.elementAt(i + 2);
            svg += QStringLiteral("C %1 %2 %3 %4 %5 %6 ").arg(e.x).arg(e.y).arg(c2.x).arg(c2.y).arg(end.x).arg(end.y);
            // Steps over the two data elements just used; the loop's own increment then reaches
            // the next real segment.
            i += 2;
        }
    }
    return svg.trimmed();
}

} // namespace tindral
