#pragma once

#include "tools/filepress/FilesStore.h"

#include <QObject>
#include <QPainterPath>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The state and rules of the file press page, its settings card and its bar: every text and
// choice the view shows, derived from the store at each change.
class FilesPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tindral::FilesStore* store READ store CONSTANT)
    Q_PROPERTY(tindral::FileJobsModel* jobs READ jobs CONSTANT)
    Q_PROPERTY(bool dropHover READ dropHover WRITE setDropHover NOTIFY changed)
    Q_PROPERTY(bool generalDropTargeting READ generalDropTargeting WRITE setGeneralDropTargeting NOTIFY changed)
    Q_PROPERTY(bool targeted READ targeted NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString statusTone READ statusTone NOTIFY changed)
    Q_PROPERTY(bool canShowResults READ canShowResults NOTIFY changed)
    Q_PROPERTY(bool canClearFinished READ canClearFinished NOTIFY changed)
    Q_PROPERTY(bool canClearAll READ canClearAll NOTIFY changed)
    Q_PROPERTY(bool showsApply READ showsApply NOTIFY changed)
    Q_PROPERTY(QString applyText READ applyText NOTIFY changed)
    Q_PROPERTY(QString destinationText READ destinationText NOTIFY changed)
    Q_PROPERTY(bool hasDestination READ hasDestination NOTIFY changed)
    Q_PROPERTY(QString qualityText READ qualityText NOTIFY changed)
    Q_PROPERTY(bool qualityEnabled READ qualityEnabled NOTIFY changed)
    Q_PROPERTY(double quality READ quality NOTIFY changed)
    Q_PROPERTY(int resizeIndex READ resizeIndex NOTIFY changed)
    Q_PROPERTY(QStringList resizeLabels READ resizeLabels CONSTANT)
    Q_PROPERTY(bool stripMetadata READ stripMetadata NOTIFY changed)
    Q_PROPERTY(QString metadataTooltip READ metadataTooltip NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
public:
    explicit FilesPageModel(QObject* parent = nullptr);

    FilesStore* store() const { return &FilesStore::shared(); }
    FileJobsModel* jobs() const { return FilesStore::shared().jobsModel(); }

    bool dropHover() const { return m_dropHover; }
    void setDropHover(bool on);
    bool generalDropTargeting() const { return m_general; }
    void setGeneralDropTargeting(bool on);
    bool targeted() const { return m_dropHover || m_general; }

    QString statusText() const;
    QString statusTone() const;
    bool canShowResults() const;
    bool canClearFinished() const;
    bool canClearAll() const;
    bool showsApply() const;
    QString applyText() const;
    QString destinationText() const;
    bool hasDestination() const;
    QString qualityText() const;
    bool qualityEnabled() const;
    double quality() const;
    int resizeIndex() const;
    static QStringList resizeLabels();
    bool stripMetadata() const;
    QString metadataTooltip() const;
    QString emptyTitle() const;
    bool empty() const;

    Q_INVOKABLE QString resizeTooltip(int index) const;
    Q_INVOKABLE void setResizeIndex(int index);
    Q_INVOKABLE void toggleMetadata();
    // The slider at pointer `x` along its `width`; nothing while the format is PNG.
    Q_INVOKABLE void dragQuality(double x, double width);
    // Files dropped on the page (their addresses; anything but local files is left out).
    Q_INVOKABLE void dropUrls(const QList<QUrl>& urls);
    // The page was left; with the notch closed the time is kept, so a file drag soon after
    // opens the press again.
    Q_INVOKABLE void pageLeft(bool duvivClosed);
    // The folded page of a badge, as an SVG path for a Shape.
    Q_INVOKABLE QString foldedPagePath(double width, double height) const;

signals:
    void changed();

private:
    bool m_dropHover = false;
    bool m_general = false;
};

} // namespace tindral
