// The witness of input in a view's window: presses, wheels and keys count, moves do not;
// the keyboard focus counts only inside the view; reset() forgets.
#include "TestSupport.h"
#include "home/InputWitness.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWheelEvent>

namespace tindral::test {
namespace {

using InputWitnessTest = ShellFixture;

TEST_F(InputWitnessTest, PressesWheelsAndKeysCountMovesDoNot)
{
    QQuickWindow window;
    QQuickItem view(window.contentItem());
    InputWitness witness;
    witness.setTarget(&view);
    ASSERT_FALSE(witness.seen());

    const QPointF at(10, 10);
    QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
    EXPECT_FALSE(witness.seen()) << "the pointer passing over changes nothing";

    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QWheelEvent wheel(at, at, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    for (QEvent* event : std::initializer_list<QEvent*>{&press, &wheel, &key}) {
        witness.reset();
        ASSERT_FALSE(witness.seen());
        QCoreApplication::sendEvent(&window, event);
        EXPECT_TRUE(witness.seen()) << "event type " << int(event->type());
    }
}

TEST_F(InputWitnessTest, FocusCountsOnlyInsideTheTarget)
{
    QQuickWindow window;
    QQuickItem view(window.contentItem());
    QQuickItem field(&view);   // (taken by Tab, as a button)
    QQuickItem scope(&view);   // a plain item holding the focus takes nothing
    QQuickItem elsewhere(window.contentItem());
    field.setActiveFocusOnTab(true);
    elsewhere.setActiveFocusOnTab(true);
    InputWitness witness;
    witness.setTarget(&view);

    elsewhere.forceActiveFocus();
    ASSERT_EQ(window.activeFocusItem(), &elsewhere);
    EXPECT_FALSE(witness.seen());
    scope.forceActiveFocus();
    ASSERT_EQ(window.activeFocusItem(), &scope);
    EXPECT_FALSE(witness.seen());

    field.forceActiveFocus();
    ASSERT_EQ(window.activeFocusItem(), &field);
    EXPECT_TRUE(witness.seen());

    // Forgotten on reset; the focus coming back inside is seen again.
    witness.reset();
    EXPECT_FALSE(witness.seen());
    elsewhere.forceActiveFocus();
    EXPECT_FALSE(witness.seen());
    field.forceActiveFocus();
    EXPECT_TRUE(witness.seen());

    // A witness set on a view that holds the focus already has seen it.
    InputWitness late;
    late.setTarget(&view);
    EXPECT_TRUE(late.seen());
}

} // namespace
} // namespace tindral::test
