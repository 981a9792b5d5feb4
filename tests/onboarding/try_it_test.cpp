/*
 * Checks how TryItModel moves from pointer to drop to done on two signals: a posted notch opening,
 * and a shelf count above the baseline taken when the model is built. FakeShelf puts its own count
 * and change signal into the shared OnboardingServices, so it has to be in place before a model is
 * created. The fixture owns the shelf, and each test creates its models afterwards. The wording
 * test changes the hover setting under a living model.
 */
#include "TestSupport.h"
#include "onboarding/OnboardingServices.h"
#include "onboarding/TryItModel.h"
#include "platform/NotificationCenter.h"
#include "shell/ShellSettings.h"

#include <gtest/gtest.h>

using namespace tindral;
using Phase = TryItModel::Phase;

namespace {

// A shelf whose count the test sets; every change is announced as the real shelf does.
class FakeShelf : public QObject {
    Q_OBJECT
public:
    // The hooks capture this and sit in a process-wide object, so the whole previous set is saved
    // here and must be put back before the shelf is gone.
    FakeShelf()
    {
        OnboardingServices& s = OnboardingServices::shared();
        saved = s;
        s.shelfCount = [this] { return count; };
        s.observeShelf = [this](QObject* context, std::function<void()> changed) {
            // Bound to context, so the callback is disconnected when that object is destroyed.
            return connect(this, &FakeShelf::itemsChanged, context, std::move(changed));
        };
    }
    ~FakeShelf() override { OnboardingServices::shared() = saved; }
    void set(int n)
    {
        // Stored before the signal, because an observer reads the count while handling it. The
        // signal is sent even if the number is unchanged.
        count = n;
        emit itemsChanged();
    }
    int count = 0;
    OnboardingServices saved;
signals:
    void itemsChanged();
};

// Members are public because the table's lambdas reach them through a TryItTest&, which protected
// access from the derived test class would not allow.
class TryItTest : public test::ShellFixture {
public:
    FakeShelf shelf;
    QObject displayOne, displayTwo;   // the view models of two notch windows
    void opened(QObject* window) { NotificationCenter::shared().post(QStringLiteral("DuvivDidOpen"), window); }
};

} // namespace

// Only a count above the baseline completes the drop. Starting from 3, going through 1, 2 and 3
// never exceeds it and stays at drop, while 4 gives done even without an opening.
TEST_F(TryItTest, StepsFollowTheRealSignals)
{
    struct Case {
        const char* name;
        int startCount;
        std::function<void(TryItTest&)> act;
        Phase phase;
    };
    const Case cases[] = {
        {"nothing yet", 0, [](TryItTest&) {}, Phase::pointer},
        {"an opening", 0, [](TryItTest& t) { t.opened(&t.displayOne); }, Phase::drop},
        {"an opening on a second display", 0, [](TryItTest& t) { t.opened(&t.displayTwo); }, Phase::drop},
        {"a drop before any opening goes straight to done", 0, [](TryItTest& t) { t.shelf.set(1); }, Phase::done},
        {"open, then drop", 0,
         [](TryItTest& t) {
             t.opened(&t.displayOne);
             t.shelf.set(1);
         },
         Phase::done},
        {"a shelf that held items needs one more", 3,
         [](TryItTest& t) {
             t.opened(&t.displayOne);
             t.shelf.set(3);
         },
         Phase::drop},
        {"one more than it held", 3, [](TryItTest& t) { t.shelf.set(4); }, Phase::done},
        {"removing and adding the same back does not count", 3,
         [](TryItTest& t) {
             t.opened(&t.displayOne);
             t.shelf.set(1);
             t.shelf.set(2);
             t.shelf.set(3);
         },
         Phase::drop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set directly, without a signal, before the model exists, so it becomes the baseline.
        shelf.count = c.startCount;
        TryItModel model;
        EXPECT_EQ(model.baseline(), c.startCount);
        c.act(*this);
        EXPECT_EQ(model.phase(), c.phase);
    }
}

// Once reached, done survives an emptied shelf and further openings; starting over takes a new
// model.
TEST_F(TryItTest, FlagsNeverGoBackAndARevisitStartsOver)
{
    auto model = std::make_unique<TryItModel>();
    opened(&displayOne);
    shelf.set(1);
    EXPECT_EQ(model->phase(), Phase::done);
    EXPECT_EQ(model->title(), "That's the notch");
    EXPECT_EQ(model->buttonTitle(), "Continue");
    shelf.set(0);
    opened(&displayTwo);
    EXPECT_EQ(model->phase(), Phase::done);

    // Leaving and coming back: a new page, a new baseline, both flags off.
    shelf.set(1);
    // The new model is built before the old one is freed. It finds one item already on the shelf,
    // which becomes its baseline and does not count as a drop.
    model = std::make_unique<TryItModel>();
    EXPECT_EQ(model->baseline(), 1);
    EXPECT_EQ(model->phase(), Phase::pointer);
    EXPECT_EQ(model->title(), "Try it now");
    EXPECT_EQ(model->buttonTitle(), "Skip");
}

TEST_F(TryItTest, WordingFollowsOpenOnHover)
{
    TryItModel model;
    EXPECT_EQ(model.step1Detail(), "Move your pointer up to the notch.");
    EXPECT_EQ(model.hereLabel(), "Hover here");
    EXPECT_EQ(model.diagramLabel(), "Move the pointer up to the notch to open it.");
    // The same model must change its texts after this write. The lines above rely on open-on-hover
    // being on by default.
    write(keys::openDuvivOnHover, false);
    EXPECT_EQ(model.step1Detail(), "Click the notch at the top of your screen.");
    EXPECT_EQ(model.hereLabel(), "Click here");
    EXPECT_EQ(model.diagramLabel(), "Click the notch to open it.");
    EXPECT_TRUE(model.step2Detail().contains("file manager"));
}

#include "try_it_test.moc"
