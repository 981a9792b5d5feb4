// Every QML file of the modules loads and builds without a
// single warning or error. The files are found in the resources, so a new file is covered
// the moment it is added to the tree.

#include "app/ShellStateFixture.h"
#include "calendar/CalendarNavigatorState.h"
#include "duviv/ClosedNotchModel.h"

#include "shell/OnboardingAppearance.h"
#include "onboarding/OnboardingFlow.h"
#include "shell/AppIcons.h"
#include "shell/VessaViewModel.h"
#include "shell/SymbolImageProvider.h"
#include "tasks/TaskFocusManager.h"
#include "tools/timers/TimersStore.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QThread>
#include <QWindow>
#include <memory>

using namespace tindral;
using tindral::test::ShellStateFixture;

namespace {

// Records every warning, critical and fatal message while alive.
class WarningRecorder {
public:
    // The instance pointer is set before the handler goes in, so the first message that reaches
    // the handler already finds its recorder.
    WarningRecorder()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&WarningRecorder::handle);
    }
    // The earlier handler is put back first; a message that still reached this one after the
    // pointer is cleared would be dropped by its null check.
    ~WarningRecorder()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    // Hands over the lines so far and leaves the list empty, so each call returns only what came
    // since the one before. The page test relies on this to tie a warning to its page.
    QStringList take()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_lines, {});
    }

private:
    // Qt takes a plain function pointer as handler, so this is static and finds the recorder
    // through s_current. Messages are not passed on to the earlier handler: while a recorder lives
    // they show up only in the text of a failed expectation.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtDebugMsg || type == QtInfoMsg || !s_current)
            return;
        // Notes on a machine without a sound server (the test machine's), from the multimedia
        // module and the volume service.
        if (message == QLatin1String("No audio device detected") ||
            message == QLatin1String("PulseAudioService: pa_context_connect() failed"))
            return;
        // Qt may call the handler from whichever thread logs, so the list is changed under the
        // same lock that take() uses.
        QMutexLocker lock(&s_current->m_mutex);
        QString line = message;
        // Names the source of a categorised message: "x" logged under "qml" is kept as "qml: x",
        // while a plain qWarning() has the category "default" and stays "x".
        if (context.category && qstrcmp(context.category, "default") != 0)
            line = QString::fromLatin1(context.category) + QStringLiteral(": ") + line;
        s_current->m_lines.append(line);
    }

    static inline WarningRecorder* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QMutex m_mutex;
    QStringList m_lines;
};

// Every QML file in the resources of the two modules.
QStringList qmlFilesOfTheModules()
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/qt/qml/Tindral"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // A fixed order makes failures appear in the same sequence on every run.
    files.sort();
    return files;
}

// Runs the event loop for at least ms milliseconds of real time; the fixture's clock is not
// advanced here.
void spinEventLoop(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents() leaves deferred deletes alone, so objects given to deleteLater() would
        // stay alive here unless these events are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
}

class QmlLoadTest : public ShellStateFixture {
protected:
    void SetUp() override
    {
        ShellStateFixture::SetUp();
        // The test's own managers are registered before the view models are built and withdrawn
        // only after those are gone.
        TaskFocusManager::setShared(&focus);
        TimersStore::setShared(&timers);
        clock.runPending();
        vm = std::make_unique<VessaViewModel>(test::uuidOf(test::housingPanel()));
        closedModel = std::make_unique<ClosedNotchModel>();
        closedModel->setVm(vm.get());
        clock.runPending();

        engine = std::make_unique<QQmlEngine>();
        // Lets an import such as Tindral.Duviv resolve to the directory Tindral/Duviv under this
        // resource path.
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The engine takes ownership of image providers, so they are not deleted in TearDown().
        engine->addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        engine->addImageProvider(QStringLiteral("appicon"), new AppIconProvider);

        // What the windows of the application put into the context of their root file.
        onboarding.insert(QStringLiteral("step"), QStringLiteral("welcome"));
        onboarding.insert(QStringLiteral("flow"), QVariant::fromValue(static_cast<QObject*>(&onboardingFlow)));
        onboarding.insert(QStringLiteral("appearance"), QVariant::fromValue(static_cast<QObject*>(&onboardingAppearance)));
        onboarding.insert(QStringLiteral("openOnHover"), true);
        QQmlContext* root = engine->rootContext();
        // Files read these names without declaring them, so they must be in the root context
        // before a component is created. The context does not own the objects, which therefore
        // have to outlive the engine.
        root->setContextProperty(QStringLiteral("vm"), vm.get());
        root->setContextProperty(QStringLiteral("notchWindow"), nullptr);
        root->setContextProperty(QStringLiteral("isDuvivMeasuring"), false);
        root->setContextProperty(QStringLiteral("onboarding"), &onboarding);
    }
    void TearDown() override
    {
        // Reverse order of SetUp(): the engine's context points at the view models, and the closed
        // model was given a pointer to vm, so each user goes before what it uses. The shared
        // pointers are cleared while the managers, members of the fixture, still exist.
        engine.reset();
        closedModel.reset();
        vm.reset();
        TimersStore::setShared(nullptr);
        TaskFocusManager::setShared(nullptr);
        ShellStateFixture::TearDown();
    }

    // Initial properties a file needs to be built as its users build it.
    QVariantMap initialPropertiesFor(const QString& fileName, QObject* object) const
    {
        QVariantMap wanted{{QStringLiteral("vm"), QVariant::fromValue(static_cast<QObject*>(vm.get()))}};
        // The closed notch's rows and activities are made with its model.
        wanted.insert(QStringLiteral("notch"), QVariant::fromValue(static_cast<QObject*>(closedModel.get())));
        if (fileName == QLatin1String("PagePlaceholder.qml")) {
            wanted.insert(QStringLiteral("title"), QStringLiteral("Weather"));
            wanted.insert(QStringLiteral("symbol"), QStringLiteral("cloud.sun.fill"));
        }
        if (fileName == QLatin1String("CalendarNavigator.qml"))
            wanted.insert(QStringLiteral("nav"), QVariant::fromValue(static_cast<QObject*>(navigator.get())));
        // Setting a property that an object does not have makes Qt warn, which would fail the
        // test. Only matching names are passed: a file with "vm" but no "notch" gets just "vm".
        // The object must already exist for this lookup.
        QVariantMap given;
        for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it)
            if (object->metaObject()->indexOfProperty(it.key().toUtf8().constData()) >= 0)
                given.insert(it.key(), it.value());
        return given;
    }

    TaskFocusManager focus;
    TimersStore timers;
    std::unique_ptr<CalendarNavigatorState> navigator = std::make_unique<CalendarNavigatorState>();
    std::unique_ptr<VessaViewModel> vm;
    std::unique_ptr<ClosedNotchModel> closedModel;
    OnboardingFlow onboardingFlow{OnboardingStep::welcome, {}};
    OnboardingAppearance onboardingAppearance{false};
    QQmlPropertyMap onboarding;
    std::unique_ptr<QQmlEngine> engine;
};

} // namespace

TEST_F(QmlLoadTest, EveryQmlFileBuildsWithoutAWarning)
{
    // An empty list would let the loop pass without checking anything, hence the two known files
    // asserted first.
    const QStringList files = qmlFilesOfTheModules();
    // The module is there and holds the files this test knows to exist.
    ASSERT_TRUE(files.contains(QStringLiteral(":/qt/qml/Tindral/Duviv/OpenPanel.qml"))) << files.join(' ').toStdString();
    ASSERT_TRUE(files.contains(QStringLiteral(":/qt/qml/Tindral/Duviv/NotchRoot.qml")));

    for (const QString& path : files) {
        const QString fileName = path.section(QLatin1Char('/'), -1);
        SCOPED_TRACE(fileName.toStdString());
        // Cards that only their page builds, handing them the page's model: the pages' own view
        // tests build them with it.
        static const QStringList builtByTheirPage{
            QStringLiteral("ClaudeActivityCard.qml"), QStringLiteral("ClaudeProjectsCard.qml"),
            QStringLiteral("ClaudeTimelineCard.qml"), QStringLiteral("FilesSettingsCard.qml"),
            QStringLiteral("StatsChartCard.qml"),     QStringLiteral("StatsEnergySection.qml")};
        // Compared by bare file name, so a file of the same name in another directory would be
        // skipped too.
        if (builtByTheirPage.contains(fileName))
            continue;
        // Lives outside the inner block, so messages logged while the object and component are
        // destroyed are recorded as well.
        WarningRecorder recorder;
        {
            // Resource paths start with ":/", so the prefix turns ":/qt/qml/a.qml" into the URL
            // "qrc:/qt/qml/a.qml".
            QQmlComponent component(engine.get(), QUrl(QStringLiteral("qrc") + path));
            if (!component.isReady()) {
                // A non-fatal failure, so one broken file does not keep the remaining ones from
                // being checked.
                ADD_FAILURE() << component.errorString().toStdString();
                continue;
            }
            // Creation is split in two so that the object can be asked for its properties and
            // given their values before completeCreate() finishes its bindings and runs its
            // completion handlers.
            QObject* object = component.beginCreate(engine->rootContext());
            if (!object) {
                ADD_FAILURE() << component.errorString().toStdString();
                continue;
            }
            component.setInitialProperties(object, initialPropertiesFor(fileName, object));
            component.completeCreate();
            std::unique_ptr<QObject> owner(object);
            // Items get a size, as their users give them; windows are built but not shown.
            if (auto* item = qobject_cast<QQuickItem*>(object); item && item->width() == 0)
                item->setSize(QSizeF(item->implicitWidth() > 0 ? item->implicitWidth() : 400,
                                     item->implicitHeight() > 0 ? item->implicitHeight() : 300));
            // Warnings from bindings and handlers that run a little later.
            spinEventLoop(30);
        }
        // Gives work left over from the destruction a chance to run and log before the lines are
        // taken.
        spinEventLoop(5);
        const QStringList warnings = recorder.take();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    }
}

// One panel lives through the whole loop, so moving from page to page is exercised as well as
// showing each page.
TEST_F(QmlLoadTest, TheOpenPanelOpensOnEveryPageWithoutAWarning)
{
    QQmlComponent component(engine.get());
    component.setData("import QtQuick\nimport Tindral.Platform\nimport Tindral.Shell\nimport Tindral.Duviv\nOpenPanel { width: 578; height: 400 }",
                      QUrl(QStringLiteral("qrc:/test/PanelOnEveryPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // Starts after the component is ready, so messages from creating and opening the panel are
    // reported with the first page.
    WarningRecorder recorder;
    std::unique_ptr<QObject> panel(component.createWithInitialProperties(
        {{QStringLiteral("vm"), QVariant::fromValue(static_cast<QObject*>(vm.get()))}}));
    ASSERT_TRUE(panel);
    vm->open();
    for (DuvivViews page : DuvivViews::allCases()) {
        coordinator->setCurrentView(page);
        coordinator->setHeaderSearchOpen(true);
        spinEventLoop(20);
        // A message that comes later than the 20 ms spin is counted against the next page, or in
        // the final check after the last one.
        const QStringList warnings = recorder.take();
        EXPECT_TRUE(warnings.isEmpty()) << page.rawValue().toStdString() << ": "
                                        << warnings.join(QLatin1Char('\n')).toStdString();
    }
    // These switches change while the last page is still showing, so live bindings have to follow
    // them.
    coordinator->setProtoDockVertical(true);
    coordinator->setProtoDarkMode(false);
    spinEventLoop(20);
    vm->close();
    spinEventLoop(20);
    // Destroyed by hand while the recorder is still listening; the last take() covers the
    // switches, the closing and this destruction together.
    panel.reset();
    spinEventLoop(5);
    const QStringList warnings = recorder.take();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}
