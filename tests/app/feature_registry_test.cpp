#include "TestSupport.h"

#include "duviv/ClosedNotchModel.h"
#include "duviv/PageRouter.h"
#include "shell/FeatureRegistry.h"

#include <QFile>

using namespace tindral;

// Every page of the panel resolves to exactly one registered page whose view is in its
// feature's module or, until it is built, drawn by the placeholder.
TEST(FeatureRegistry, EveryPageIsRegisteredOnce)
{
    const FeatureRegistry& registry = FeatureRegistry::shared();
    for (DuvivViews view : DuvivViews::allCases()) {
        SCOPED_TRACE(view.rawValue().toStdString());
        int count = 0;
        for (const PageRegistration& page : registry.pages())
            count += page.view == view ? 1 : 0;
        EXPECT_EQ(count, 1);
        const PageRoute route = pageRoute(view);
        EXPECT_TRUE(route.module.startsWith(QStringLiteral("Tindral/")));
        EXPECT_FALSE(route.component.isEmpty());
        EXPECT_TRUE(QFile::exists(routedUrl(view).toString().mid(3)));
    }
    EXPECT_EQ(registry.pages().size(), DuvivViews::allCases().size());
}

// The features' closed-notch activities come in the order of the closed notch's rules, and
// each has its view in its feature's module.
TEST(FeatureRegistry, ClosedActivitiesFollowTheRuleOrder)
{
    QStringList registered;
    for (const ClosedActivityRegistration& a : FeatureRegistry::shared().closedActivities()) {
        registered << a.name;
        EXPECT_TRUE(QFile::exists(a.url().toString().mid(3))) << a.name.toStdString();
        EXPECT_TRUE(a.isLive && a.observe) << a.name.toStdString();
    }
    EXPECT_EQ(registered, QStringList({"message", "taskFocus", "timers"}));

    QStringList ruleOrder;
    for (const closedcontent::TopRowRule& rule : closedcontent::topRowRules())
        if (registered.contains(closedcontent::caseName(rule.row)))
            ruleOrder << closedcontent::caseName(rule.row);
    EXPECT_EQ(ruleOrder, registered);
}

// A later registration of a page replaces the earlier one; activities keep their order
// whatever order they register in.
TEST(FeatureRegistry, ReplacesAndOrders)
{
    FeatureRegistry registry;
    registry.addPage({DuvivViews::notes, QStringLiteral("Tindral/A"), QStringLiteral("A"), false, {}});
    registry.addPage({DuvivViews::notes, QStringLiteral("Tindral/B"), QStringLiteral("B"), true, {}});
    ASSERT_EQ(registry.pages().size(), 1);
    EXPECT_EQ(registry.page(DuvivViews::notes)->component, QStringLiteral("B"));
    EXPECT_FALSE(registry.page(DuvivViews::units).has_value());

    ClosedActivityRegistration late;
    late.name = QStringLiteral("late");
    late.order = 50;
    late.isLive = [] { return true; };
    ClosedActivityRegistration early;
    early.name = QStringLiteral("early");
    early.order = 10;
    registry.addClosedActivity(late);
    registry.addClosedActivity(early);
    ASSERT_EQ(registry.closedActivities().size(), 2);
    EXPECT_EQ(registry.closedActivities()[0].name, QStringLiteral("early"));
    EXPECT_TRUE(registry.isLive(QStringLiteral("late")));
    EXPECT_FALSE(registry.isLive(QStringLiteral("early")));
    EXPECT_FALSE(registry.isLive(QStringLiteral("nobody")));
}

// What the notch shows of other features' views it finds by the names those features register,
// each in its feature's module; a second registration of a name replaces the first, and a name
// nobody registered has no address.
TEST(FeatureRegistry, TheNotchFindsOtherFeaturesViewsByTheirRegisteredNames)
{
    const QList<QPair<QString, QString>> views = {
        {QStringLiteral("searchField"), QStringLiteral("qrc:/qt/qml/Tindral/Home/HomeSearchField.qml")},
        {QStringLiteral("wellnessPeek"), QStringLiteral("qrc:/qt/qml/Tindral/Home/WellnessSneakPeek.qml")},
        {QStringLiteral("quibPeek"), QStringLiteral("qrc:/qt/qml/Tindral/Onboarding/QuibPeekView.qml")},
    };
    for (const auto& [name, url] : views) {
        EXPECT_EQ(FeatureRegistry::shared().viewUrl(name), QUrl(url)) << name.toStdString();
        EXPECT_TRUE(QFile::exists(url.mid(3))) << name.toStdString();
    }

    FeatureRegistry registry;
    EXPECT_TRUE(registry.viewUrl(QStringLiteral("face")).isEmpty());
    registry.addView({QStringLiteral("face"), QStringLiteral("Tindral/A"), QStringLiteral("A")});
    registry.addView({QStringLiteral("face"), QStringLiteral("Tindral/B"), QStringLiteral("B")});
    EXPECT_EQ(registry.viewUrl(QStringLiteral("face")), QUrl(QStringLiteral("qrc:/qt/qml/Tindral/B/B.qml")));
}
