#include "AgentApplications.h"

#include "platform/ApplicationRegistry.h"
#include "platform/DesktopEntryIndex.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>

namespace tindral {

namespace {

// A word no Exec line holds, standing for the link while the line is split.
const QString kLinkWord = QStringLiteral("TINDRAL-LINK-ARGUMENT-5b1e9c");

std::optional<SchemeHandler> handlerFrom(const std::optional<DesktopEntry>& entry)
{
    if (!entry || entry->hidden || entry->exec.isEmpty())
        return std::nullopt;
    return SchemeHandler{entry->id, entry->name.isEmpty() ? entry->id : entry->name, entry->exec};
}

} // namespace

std::optional<QStringList> AgentApplications::commandFor(const QString& exec, const QString& link)
{
    static const QRegularExpression fieldCode(QStringLiteral("(^|\\s)%[uUfF](?=\\s|$)"));
    QString marked = exec;
    const bool hasCode = marked.contains(fieldCode);
    marked.replace(fieldCode, QStringLiteral("\\1") + kLinkWord);
    auto args = desktopentry::parseExec(marked);
    if (!args || args->isEmpty())
        return std::nullopt;
    if (!hasCode)
        args->append(link);
    for (QString& a : *args)
        if (a == kLinkWord)
            a = link;
    if (args->first() == link)
        return std::nullopt;
    return args;
}

AgentApplications* AgentApplications::createShared()
{
    return new XdgAgentApplications();
}

XdgAgentApplications::XdgAgentApplications(DesktopEntryIndex* index) : m_index(index) {}

std::optional<SchemeHandler> XdgAgentApplications::handler(const QString& scheme) const
{
    // Every answer comes from the desktop-entry index: no file is opened here.
    DesktopEntryIndex& index = m_index ? *m_index : DesktopEntryIndex::shared();
    const QString type = QStringLiteral("x-scheme-handler/") + scheme;
    // The user's choice in the mimeapps.list files: the first chosen entry that is usable.
    for (const QString& id : index.defaults(type)) {
        if (auto chosen = handlerFrom(index.entry(id)))
            return chosen;
    }
    // No choice made: the first entry that says it handles the type, folders in XDG order.
    return handlerFrom(index.firstHandler(type));
}

bool XdgAgentApplications::openLink(const SchemeHandler& app, const QString& link)
{
    const auto args = commandFor(app.exec, link);
    if (!args)
        return false;
    return QProcess::startDetached(args->first(), args->mid(1));
}

bool XdgAgentApplications::launch(const SchemeHandler& app)
{
    const auto args = desktopentry::parseExec(app.exec);
    if (!args || args->isEmpty())
        return false;
    return QProcess::startDetached(args->first(), args->mid(1));
}

bool XdgAgentApplications::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

void XdgAgentApplications::copy(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
}

} // namespace tindral
