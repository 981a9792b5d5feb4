/*
 * Lets a test drive a real ClipboardStore without a desktop. A test calls makeStore(), passes
 * contents to copy(), which fills the fake pasteboard and runs the virtual clock, and then
 * inspects the items and image files. The store must exist before copy() for the change to be
 * seen, and before imageFiles(), which asks it for its folder.
 */
#pragma once

#include "TestSupport.h"
#include "support/FakePasteboard.h"

#include "tools/clipboard/ClipboardSettings.h"
#include "tools/clipboard/ClipboardStore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

namespace tindral::test {

// A settings store, a virtual clock, a fake pasteboard and front application, and a store
// over a folder of its own.
class ClipboardFixture : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        front.app = FrontmostApp{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), false};
    }
    void TearDown() override
    {
        // The store is destroyed first, so it does not outlive what the base fixture set up.
        clipStore.reset();
        ShellFixture::TearDown();
    }
    // A second call replaces the store, which leaves earlier references dangling, but keeps the
    // folder and whatever was saved there.
    ClipboardStore& makeStore()
    {
        clipStore = std::make_unique<ClipboardStore>(dir.filePath(QStringLiteral("Clipboard")));
        clipStore->start();
        return *clipStore;
    }
    // Copies in "another program" and lets the store look.
    void copy(const QMap<QString, QByteArray>& contents)
    {
        pasteboard.copy(contents);
        clock.runPending();   // the look at the pasteboard
        clock.runPending();   // a picture's file written on the worker
    }
    void copyText(const QString& text) { copy({{QStringLiteral("text/plain"), text.toUtf8()}}); }

    static QByteArray png(int w, int h, QColor color = Qt::red)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        image.save(&b, "PNG");
        return bytes;
    }
    static QByteArray encoded(int w, int h, const char* format, QColor color = Qt::blue)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        image.save(&b, format);
        return bytes;
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString p = dir.filePath(name);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return p;
    }
    static QByteArray uriList(const QStringList& paths)
    {
        QByteArray out;
        for (const QString& p : paths)
            out += QUrl::fromLocalFile(p).toEncoded() + "\r\n";
        return out;
    }
    QStringList imageFiles() const
    {
        return QDir(clipStore->imagesFolder()).entryList(QDir::Files);
    }

    // Declared before the store, so the folder is removed after the store is gone.
    QTemporaryDir dir;
    FakePasteboard::Installed pasteboard;
    FakeFrontmostApplication::Installed front;
    std::unique_ptr<ClipboardStore> clipStore;
};

} // namespace tindral::test
