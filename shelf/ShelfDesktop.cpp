/*
 * Connects the shelf's tile actions to the Linux desktop: D-Bus for the file manager, Qt's
 * clipboard, and widget dialogs for renaming, warnings and picking an application. Nothing here
 * waits for an answer: the D-Bus reply arrives through a watcher, and the two choosers pass their
 * result to `done` when the dialog finishes. The lambdas therefore capture by value and use the
 * dialog's own children, not locals of a method that has returned. The application chooser keeps
 * its filter in an AppChooserModel and rebuilds its list from that.
 */
#include "ShelfDesktop.h"

#include "platform/Diagnostics.h"
#include "shell/NotchDialogs.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

namespace tindral {

ShelfDesktop* ShelfDesktop::createShared()
{
    return new LinuxShelfDesktop();
}

void LinuxShelfDesktop::showItems(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return;
    QStringList uris;
    for (const QUrl& u : urls)
        uris << QString::fromUtf8(u.toEncoded());
    const QUrl parent = QUrl::fromLocalFile(QFileInfo(urls.first().toLocalFile()).absolutePath());
    // Captures the folder by value because it may run after showItems has returned, from the reply
    // handler.
    auto openParent = [parent] {
        QString error;
        if (!ApplicationLauncher::shared().openDefault(parent, &error))
            diag::failure(QStringLiteral("Failed to open ") + parent.toLocalFile() + QStringLiteral(": ") + error);
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return openParent();
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                      QStringLiteral("/org/freedesktop/FileManager1"),
                                                      QStringLiteral("org.freedesktop.FileManager1"),
                                                      QStringLiteral("ShowItems"));
    // `+` binds tighter than `<<`, so the call gets two arguments: the list of URIs and one
    // startup id, unique for each call.
    call << uris << QStringLiteral("tindral-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Asynchronous, so a slow file manager does not freeze the main thread; after 5000 ms without
    // a reply the watcher finishes with an error.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, openParent] {
        // Deferred, because the watcher is still emitting the signal that runs this lambda.
        watcher->deleteLater();
        if (watcher->isError())
            openParent();
    });
}

void LinuxShelfDesktop::setClipboard(QMimeData* data)
{
    // The clipboard takes over the data; without one it is deleted here, so the caller gives up
    // ownership either way.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(data);
    else
        delete data;
}

void LinuxShelfDesktop::chooseRenameTarget(const QString& path, const QPointer<QWindow>& parent,
                                           std::function<void(std::optional<QString>)> done)
{
    auto* dialog = new QFileDialog();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    // An existing name is accepted without a question, so `done` can receive the path of a file
    // that is already there.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Lets the user type a name that does not exist yet.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowTitle(QStringLiteral("Rename File"));
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Rename"));
    const QFileInfo info(path);
    dialog->setDirectory(info.absolutePath());
    dialog->selectFile(info.fileName());
    // `finished` comes after accepting and after cancelling, so both paths answer `done`; an
    // accepted dialog with no file counts as cancelled.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        const QStringList chosen = dialog->selectedFiles();
        if (result == QDialog::Accepted && !chosen.isEmpty())
            done(chosen.first());
        else
            done(std::nullopt);
    });
    openAboveNotch(dialog, parent);
}

void LinuxShelfDesktop::showWarning(const QString& title, const QString& text, const QPointer<QWindow>& parent)
{
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Names put into the text may contain markup characters; plain text shows them literally.
    box->setTextFormat(Qt::PlainText);
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Forces the native window to exist; before that windowHandle() is null and no transient
    // parent could be set.
    box->winId();
    if (parent && box->windowHandle())
        box->windowHandle()->setTransientParent(parent);
    box->open();
}

void LinuxShelfDesktop::chooseApplication(const AppChooserRequest& request,
                                          std::function<void(std::optional<QString>, bool)> done)
{
    makeAppChooserDialog(request, std::move(done))->open();
}

QDialog* LinuxShelfDesktop::makeAppChooserDialog(const AppChooserRequest& request,
                                                 std::function<void(std::optional<QString>, bool)> done)
{
    auto* dialog = new QDialog();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Choose Application"));
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Shared by the lambdas below, which outlive this method; the model goes when the last of them
    // is destroyed.
    auto model = std::make_shared<AppChooserModel>(request);

    auto* message = new QLabel(dialog);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setText(request.message);
    auto* list = new QListWidget(dialog);
    list->setIconSize(QSize(24, 24));
    auto* enableLabel = new QLabel(QStringLiteral("Enable:"), dialog);
    auto* filter = new QComboBox(dialog);
    filter->addItems(AppChooserModel::modeTitles());
    filter->setMinimumWidth(200);
    auto* always = new QCheckBox(QStringLiteral("Always Open With"), dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, dialog);

    // Rebuilds the rows for the current filter. clear() destroys the items, so the chosen id is
    // read first and its row made current again if still enabled. Example: an application picked
    // under index 1 that is not recommended comes back dimmed and unselected at index 0.
    auto fill = [list, model] {
        const QString current = list->currentItem() ? list->currentItem()->data(Qt::UserRole).toString() : QString();
        list->clear();
        for (const LaunchableApp& app : model->applications()) {
            auto* row = new QListWidgetItem(app.name, list);
            row->setData(Qt::UserRole, app.id);
            // A leading slash means an icon file's path; other names are looked up in the icon
            // theme.
            const QIcon icon = app.iconName.startsWith(QLatin1Char('/')) ? QIcon(app.iconName) : QIcon::fromTheme(app.iconName);
            row->setIcon(icon);
            const bool enabled = model->isEnabled(app);
            // Without flags the row stays visible but dimmed, and cannot be selected.
            row->setFlags(enabled ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags);
            if (enabled && app.id == current)
                list->setCurrentItem(row);
        }
    };
    // The combo box starts at index 0 and the model in recommended mode, so the first fill agrees
    // with both before any signal is connected.
    fill();
    QObject::connect(filter, &QComboBox::currentIndexChanged, dialog, [model, fill](int index) {
        model->setModeIndex(index);
        fill();
    });
    auto* openButton = buttons->button(QDialogButtonBox::Open);
    openButton->setEnabled(false);
    // Follows the current row, so Open is also disabled when a refill leaves no row current.
    QObject::connect(list, &QListWidget::currentItemChanged, dialog, [openButton](QListWidgetItem* item) {
        openButton->setEnabled(item && (item->flags() & Qt::ItemIsEnabled));
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, dialog, [dialog](QListWidgetItem* item) {
        if (item->flags() & Qt::ItemIsEnabled)
            dialog->accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    row->addWidget(enableLabel);
    row->addWidget(filter, 1);
    auto* accessory = new QVBoxLayout();
    accessory->setSpacing(12);
    accessory->setContentsMargins(20, 16, 20, 16);
    accessory->addLayout(row);
    accessory->addWidget(always, 0, Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(message);
    layout->addWidget(list, 1);
    layout->addLayout(accessory);
    layout->addWidget(buttons);
    dialog->resize(420, 480);
    dialog->winId();
    if (request.parent && dialog->windowHandle())
        dialog->windowHandle()->setTransientParent(request.parent);

    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, list, always, done](int result) {
        Q_UNUSED(dialog);
        QListWidgetItem* item = list->currentItem();
        // Checks the row again, since being accepted does not by itself prove that a usable row is
        // current. Otherwise the answer is no id, and false whatever the box says.
        if (result == QDialog::Accepted && item && (item->flags() & Qt::ItemIsEnabled))
            done(item->data(Qt::UserRole).toString(), always->isChecked());
        else
            done(std::nullopt, false);
    });
    return dialog;
}

} // namespace tindral
