#pragma once

#include "TestSupport.h"
#include "support/FakeHaptics.h"

#include "tools/filepress/FilePressSettings.h"
#include "tools/filepress/FilesStore.h"
#include "shell/ShellServices.h"
#include "shell/SymbolImageProvider.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace tindral::test {

// A press over a working folder of its own whose conversions are held by the test: each one
// waits until finish() answers it.
class PressFixture : public ShellFixture {
protected:
    struct Pending {
        press::ConvertRequest request;
        press::Progress progress;
        std::shared_ptr<QPromise<press::ConvertResult>> promise;
    };

    void SetUp() override
    {
        ShellFixture::SetUp();
        savedServices = ShellServices::shared().beginSharing;
        savedEnd = ShellServices::shared().endSharing;
        ShellServices::shared().beginSharing = [this] { ++holds; };
        ShellServices::shared().endSharing = [this] {
            if (holds > 0)
                --holds;
        };
    }
    void TearDown() override
    {
        FilesStore::setShared(nullptr);
        press.reset();
        for (Pending& p : pending)
            if (!p.promise->future().isFinished()) {
                p.promise->addResult(press::ConvertResult{});
                p.promise->finish();
            }
        QCoreApplication::processEvents();
        ShellServices::shared().beginSharing = savedServices;
        ShellServices::shared().endSharing = savedEnd;
        ShellFixture::TearDown();
    }

    QString root() const { return dir.filePath(QStringLiteral("cache/FilePress")); }

    // `conversions`: how many run at once (the queue's tests hold one slot unless they say).
    FilesStore& makeStore(bool fakeConverter = true, int conversions = 1)
    {
        FilesStore::setShared(nullptr);
        press = std::make_unique<FilesStore>(nullptr, root());
        press->setMaxConversions(conversions);
        press->setMemoryBudget(FilesStore::maxMemoryBudget);   // whatever the computer's memory
        if (fakeConverter)
            press->setConverter([this](const press::ConvertRequest& r, press::Progress progress) {
                auto promise = std::make_shared<QPromise<press::ConvertResult>>();
                promise->start();
                pending.push_back({r, std::move(progress), promise});
                return promise->future();
            });
        FilesStore::setShared(press.get());
        return *press;
    }

    // A file of `bytes` bytes in the test's own folder (outside the press).
    QString makeFile(const QString& name, int bytes = 1000)
    {
        QDir().mkpath(dir.filePath(QStringLiteral("src")));
        const QString path = dir.filePath(QStringLiteral("src/") + name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(bytes, 'x'));
        return path;
    }
    QList<QUrl> urls(const QStringList& names, int bytes = 1000)
    {
        QList<QUrl> list;
        for (const QString& n : names)
            list << QUrl::fromLocalFile(makeFile(n, bytes));
        return list;
    }

    // Answers conversion `i` with one output of `bytes` bytes (or `error`), then lets the
    // run's pause pass.
    void finish(int i, int bytes = 500, const QString& error = QString())
    {
        const int before = press->conversionsEnded();
        answer(i, bytes, error);
        // The watcher hears the answer on the next turn of the loop; the pause is virtual.
        QTest::qWaitFor([&] {
            QCoreApplication::processEvents();
            clock.advance(0.12);
            return press->conversionsEnded() > before;
        }, 10000);
    }
    // Answers conversion `i` and returns at once: its outcome may wait for those above it.
    void answer(int i, int bytes = 500, const QString& error = QString())
    {
        Pending& p = pending.at(i);
        press::ConvertResult result;
        if (error.isEmpty()) {
            QDir().mkpath(p.request.outputFolder);
            const QString out = p.request.outputFolder + QStringLiteral("/out-") + QString::number(i) + QStringLiteral(".jpg");
            QFile f(out);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(bytes, 'y'));
            result.outputs = {out};
        } else {
            result.error = error;
        }
        p.promise->addResult(result);
        p.promise->finish();
    }
    // Lets the loop and the virtual pauses run until `condition` holds.
    bool settle(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor([&] {
            QCoreApplication::processEvents();
            clock.advance(0.12);
            return condition();
        }, 10000);
    }

    // The press page, 568×290 in a black frame of 580×300, made on `engine` with the symbols;
    // null with `error` set when it does not build.
    QObject* makePage(QQmlEngine& engine, QString* error)
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tindral.FilePress\nRectangle { width: 580; height: 300; color: \"black\"\n"
                          " FilesView { id: view; objectName: \"view\"; x: 6; y: 6; width: 568; height: 290 } }\n",
                          QUrl(QStringLiteral("file:///page.qml")));
        QObject* root = component.create();
        if (!root && error)
            *error = component.errorString();
        return root;
    }

    QStringList states() const
    {
        QStringList s;
        for (const FileJob& j : press->jobs())
            s << j.name + QLatin1Char(':') + j.state.name();
        return s;
    }

    QTemporaryDir dir;
    std::unique_ptr<FilesStore> press;
    std::vector<Pending> pending;
    int holds = 0;
    std::function<void()> savedServices, savedEnd;
    FakeHaptics::Installed haptics;
};

} // namespace tindral::test
