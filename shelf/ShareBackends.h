#pragma once

#include "shelf/ShareProvider.h"

#include <QStringList>
#include <functional>

namespace tindral {

// Share targets that run a program: every send is a child process started with an argument
// list (never a shell), standard input from /dev/null, one command after the other. The
// session hears willShareItems() when the first starts, didShareItems() when all exited with
// status 0, didFailToShareItems() otherwise; each child is counted on the session while it
// runs, so files made for the share outlive the reading program.
class ProcessShareProvider : public ShareProvider {
public:
    void perform(const ShareItems& items, const SharingSession& session, const std::optional<ShareAnchor>& anchor) override;
    // The commands for `items` (program first); empty when they cannot be sent.
    virtual QList<QStringList> commands(const ShareItems& items) const = 0;
};

// A phone or computer paired through KDE Connect and reachable now.
class KdeConnectProvider : public ProcessShareProvider {
public:
    KdeConnectProvider(QString program, QString deviceId, QString deviceName, bool shareText);
    QString title() const override;
    bool canPerform(const ShareItems& items) const override;
    QList<QStringList> commands(const ShareItems& items) const override;
    const QString& deviceId() const { return m_id; }

private:
    QString m_program, m_id, m_name;
    bool m_shareText = false;
};

// Mail through "xdg-email": files only, as attachments. The tool builds a command line for
// the mail program, so no body is passed and a path holding a quote, a comma or a control
// character is refused.
class XdgEmailProvider : public ProcessShareProvider {
public:
    explicit XdgEmailProvider(QString program) : m_program(std::move(program)) {}
    QString title() const override { return QStringLiteral("Email"); }
    bool canPerform(const ShareItems& items) const override;
    QList<QStringList> commands(const ShareItems& items) const override;
    static bool safeAttachmentPath(const QString& path);

private:
    QString m_program;
};

// Mail through the desktop portal ("org.freedesktop.portal.Email", ComposeEmail): files as
// attachment descriptors, a text (or links) as the body.
class PortalEmailProvider : public ShareProvider {
public:
    QString title() const override { return QStringLiteral("Email"); }
    bool canPerform(const ShareItems& items) const override;
    void perform(const ShareItems& items, const SharingSession& session, const std::optional<ShareAnchor>& anchor) override;
};

// Files over Bluetooth with the desktop's send tool.
class BluetoothProvider : public ProcessShareProvider {
public:
    explicit BluetoothProvider(QString program) : m_program(std::move(program)) {}
    QString title() const override { return QStringLiteral("Bluetooth"); }
    bool canPerform(const ShareItems& items) const override;
    QList<QStringList> commands(const ShareItems& items) const override;

private:
    QString m_program;
};

// "Copy to Folder…": asks for a folder (our own, non-native dialog) and copies the files
// there, never replacing anything. Files only.
class CopyToFolderProvider : public ShareProvider {
public:
    using ChooseFolder = std::function<std::optional<QString>(const std::optional<ShareAnchor>&)>;
    explicit CopyToFolderProvider(ChooseFolder choose = {});
    QString title() const override { return QStringLiteral("Copy to Folder\u2026"); }
    bool canPerform(const ShareItems& items) const override;
    void perform(const ShareItems& items, const SharingSession& session, const std::optional<ShareAnchor>& anchor) override;

private:
    ChooseFolder m_choose;
};

// The back ends of this desktop, in the order their targets are listed: KDE Connect
// (one target per reachable paired device), mail, Bluetooth, "Copy to Folder…". Each looks
// for its program (or bus service) when asked and answers within kDiscoveryCap seconds.
QList<ShareBackendPtr> desktopShareBackends();
constexpr double kDiscoveryCap = 1.5;

namespace sharecommands {
// Lines of "kdeconnect-cli -a --id-name-only": "<id> <name>", ids made of letters, digits,
// '_' and '-'; anything else is skipped.
QList<QPair<QString, QString>> parseKdeConnectDevices(const QByteArray& output);
// Whether `kdeconnect-cli --help` lists "--share-text".
bool helpListsShareText(const QByteArray& help);
} // namespace sharecommands

// Copies the regular file `from` to `to`, which must not exist (created with O_EXCL and
// O_NOFOLLOW); a half-written copy is removed. False with `error` set on failure.
bool copyFileExclusive(const QString& from, const QString& to, QString* error = nullptr);

} // namespace tindral
