#pragma once

#include "platform/SharedInstance.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace tindral {

// The desktop entry that handles a link scheme ("x-scheme-handler/<scheme>").
struct SchemeHandler {
    QString id;     // desktop-entry id without ".desktop"
    QString name;   // Name=
    QString exec;   // Exec= as written, field codes included
};

// What the hand-off to coding agents asks of the desktop: which application handles an
// agent's links, starting it with a link or alone, the web browser, and the clipboard.
// Main thread only.
class AgentApplications : public SharedInstance<AgentApplications> {
public:
    virtual ~AgentApplications() = default;

    // The installed application for links of `scheme`: the user's choice in mimeapps.list,
    // else the first entry whose MimeType= lists the scheme's type; nullopt when none.
    virtual std::optional<SchemeHandler> handler(const QString& scheme) const = 0;
    // Starts `app` with `link` as one argument in place of its %u (%U, %f, %F; added at the
    // end when the Exec line has none); false when it could not be started.
    virtual bool openLink(const SchemeHandler& app, const QString& link) = 0;
    // Starts `app` without arguments.
    virtual bool launch(const SchemeHandler& app) = 0;
    // Opens a web address in the user's browser.
    virtual bool openUrl(const QUrl& url) = 0;
    virtual void copy(const QString& text) = 0;

    static AgentApplications* createShared();

    // The argument list of an Exec line with `link` in place of its file or link field code
    // (appended when there is none), split by the desktop-entry quoting rules and never
    // through a shell; nullopt when the line is malformed or empty.
    static std::optional<QStringList> commandFor(const QString& exec, const QString& link);
};

class DesktopEntryIndex;

// The desktop entries of the XDG application folders (through the desktop-entry index),
// QProcess, QDesktopServices and QClipboard.
class XdgAgentApplications : public AgentApplications {
public:
    // `index` nullptr: the shared index.
    explicit XdgAgentApplications(DesktopEntryIndex* index = nullptr);
    std::optional<SchemeHandler> handler(const QString& scheme) const override;
    bool openLink(const SchemeHandler& app, const QString& link) override;
    bool launch(const SchemeHandler& app) override;
    bool openUrl(const QUrl& url) override;
    void copy(const QString& text) override;

private:
    DesktopEntryIndex* m_index = nullptr;
};

} // namespace tindral
