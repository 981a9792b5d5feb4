#include "TindralSkyLightWindow.h"

#include "shell/ShellSettings.h"
#include "platform/Diagnostics.h"
#include "platform/Scheduler.h"
#include "platform/X11Panel.h"

#include <QExposeEvent>
#include <QMouseEvent>
#include <QSurfaceFormat>
#include <algorithm>
#include <utility>
#include <QQuickItem>

namespace tindral {

LockScreenSpaceOperator& LockScreenSpaceOperator::shared()
{
    static LockScreenSpaceOperator op;
    return op;
}

void LockScreenSpaceOperator::delegateWindow(QWindow*)
{
    diag::warning(QStringLiteral("Showing windows above the lock screen is not possible on X11; the notch stays hidden while locked"));
}

void LockScreenSpaceOperator::removeWindow(QWindow*) {}

TindralSkyLightWindow::TindralSkyLightWindow(QWindow* parent) : QQuickWindow(parent)
{
    configure();
    observeScreenRecordingSetting();
    // Whichever way a text input gets the focus (a click, a key, a view asking for it), the
    // panel takes the keyboard, so that no field has to remember to ask.
    connect(this, &QQuickWindow::activeFocusItemChanged, this, &TindralSkyLightWindow::takeKeyboardForTyping);
}

TindralSkyLightWindow::~TindralSkyLightWindow()
{
    m_heldExposeAnswer.cancel();
}

void TindralSkyLightWindow::configure()
{
    // Not managed by the window manager: window managers stack a focused full-screen
    // window above every layer a managed window can ask for, and the notch stays above
    // full-screen windows (X11StackingKeeper keeps it there).
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
             Qt::NoDropShadowWindowHint | Qt::BypassWindowManagerHint);
    if (x11::available() && !x11::compositorRunning()) {
        // Nothing blends a transparent window here: draw an opaque one and let the window
        // shape (the notch) clip it.
        QSurfaceFormat f = format();
        f.setAlphaBufferSize(0);
        setFormat(f);
        setColor(Qt::black);
        m_clipsToNotch = true;
    } else {
        setColor(Qt::transparent);
    }
    resize(kWidth, kHeight);
    setMinimumSize(QSize(kWidth, kHeight));
    setMaximumSize(QSize(kWidth, kHeight));
    setTitle(QStringLiteral("Tindral"));
    m_excludedFromCapture = read(keys::hideFromScreenRecording);
}

void TindralSkyLightWindow::observeScreenRecordingSetting()
{
    observe<bool>(keys::hideFromScreenRecording, this, [this](bool, bool) {
        m_excludedFromCapture = read(keys::hideFromScreenRecording);
        if (m_excludedFromCapture)
            diag::warning(QStringLiteral("Leaving windows out of screen captures is not possible on X11"));
    });
}

void TindralSkyLightWindow::setSkyLightEnabled(bool enabled)
{
    if (enabled == m_skyLightEnabled)
        return;
    m_skyLightEnabled = enabled;
    emit skyLightEnabledChanged();
}

void TindralSkyLightWindow::setNotchRegion(const QRegion& region)
{
    if (region == m_notchRegion)
        return;
    m_notchRegion = region;
    applyShape();
}

void TindralSkyLightWindow::setDropAreaOpen(bool open)
{
    if (open == m_dropAreaOpen)
        return;
    m_dropAreaOpen = open;
    m_dragPointer = QRect();
    applyShape();
}

void TindralSkyLightWindow::followDragPointer(QPointF global)
{
    if (!m_dropAreaOpen || x11::compositorRunning())
        return;
    // Drag sources also test the window's drawn shape at the pointer. Without a compositor
    // the shape is the notch, so a few pixels under the pointer (hidden by the drag's
    // cursor) join it while the pointer is over the area.
    const QPoint local = (global - QPointF(position())).toPoint();
    const QRect patch = QRect(0, 0, kWidth, kHeight).contains(local) ? QRect(local - QPoint(1, 1), QSize(3, 3)) : QRect();
    if (patch == m_dragPointer)
        return;
    m_dragPointer = patch;
    applyShape();
}

void TindralSkyLightWindow::applyShape()
{
    if (!handle())
        return;
    x11::setInputRegion(this, m_dropAreaOpen ? QRegion(0, 0, kWidth, kHeight) : m_notchRegion);
    // Without a compositor the transparent rest of the window would be drawn black. An
    // opaque window is always cut to the notch, and asks the server nothing at every frame
    // of the notch's opening.
    if (m_clipsToNotch || !x11::compositorRunning()) {
        QRegion drawn = m_notchRegion;
        if (m_dropAreaOpen && !m_dragPointer.isEmpty())
            drawn += m_dragPointer;
        const QRegion shape = drawn.isEmpty() ? QRegion(0, 0, 1, 1) : drawn;
        if (isExposed() && shape != mask())
            m_reshapedAt = Scheduler::shared().continuousNow();
        setMask(shape);
    }
}

void TindralSkyLightWindow::exposeEvent(QExposeEvent* event)
{
    // A window cut to the notch is given a new shape at every frame of an opening, and the
    // server answers each with the notch's extent reported exposed. What was shown before
    // keeps its pixels, what lies outside the shape is not seen, and the frame that grew the
    // notch (its outline's nodes changed) draws and sends the part uncovered, after the new
    // shape: such a report asks for no frame of its own, which would draw and send the whole
    // window again at every step. The reports held so are answered once, by one whole frame,
    // when the shape has been still for a moment. Any other report (the first, one long after
    // a change of shape) draws the whole window at once, as usual.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
    const QRegion exposed = event->region();
QT_WARNING_POP
    const double now = Scheduler::shared().continuousNow();
    if (isExposed() && m_reshapedAt > 0 && now - m_reshapedAt <= kReshapeReportSeconds && !exposed.isEmpty()) {
        m_heldExposure += exposed;
        // Answered a moment after the shape's last change (answerHeldExposure waits on while it
        // changes), not put off anew at each report.
        if (!m_heldExposeAnswer.isActive())
            m_heldExposeAnswer = Scheduler::shared().after(kReshapeReportSeconds, this, [this] { answerHeldExposure(); });
        event->accept();
        return;
    }
    m_heldExposure = QRegion();
    m_heldExposeAnswer.cancel();
    QQuickWindow::exposeEvent(event);
}

void TindralSkyLightWindow::answerHeldExposure()
{
    const QRegion held = std::exchange(m_heldExposure, QRegion());
    if (held.isEmpty() || !isExposed())
        return;
    const double still = Scheduler::shared().continuousNow() - m_reshapedAt;
    if (still < kReshapeReportSeconds) {
        // Still changing shape: a moment after its last change.
        m_heldExposure = held;
        m_heldExposeAnswer = Scheduler::shared().after(std::max(0.01, kReshapeReportSeconds - still), this,
                                                       [this] { answerHeldExposure(); });
        return;
    }
    QExposeEvent whole(held);
    QQuickWindow::exposeEvent(&whole);
}

void TindralSkyLightWindow::present()
{
    create();
    // Again at every map: a window shown anew goes through the window manager again.
    if (!m_traitsApplied || !isVisible()) {
        x11::applyPanelTraits(this);
        m_traitsApplied = true;
    }
    applyShape();
    show();
}

bool TindralSkyLightWindow::needsKeyboard(const QQuickItem* item)
{
    for (const QQuickItem* i = item; i; i = i->parentItem()) {
        if (i->flags() & QQuickItem::ItemAcceptsInputMethod)
            return true;
        if (i->inherits("QQuickTextInput") || i->inherits("QQuickTextEdit"))
            return true;
    }
    return false;
}

namespace {
QQuickItem* deepestItemAt(QQuickItem* root, const QPointF& scenePos)
{
    QQuickItem* found = nullptr;
    QQuickItem* current = root;
    while (current) {
        const QPointF local = current->mapFromScene(scenePos);
        QQuickItem* child = current->childAt(local.x(), local.y());
        if (!child)
            break;
        found = child;
        current = child;
    }
    return found;
}
} // namespace

void TindralSkyLightWindow::makeKey()
{
    if (handle() && x11::available()) {
        // The panel is not managed, so no window manager activates it: it takes the focus
        // itself, at once (a request stamped with an older event's time may be refused), and
        // becomes the key window when the server's focus change comes back. Nothing here
        // waits for the server: Qt's activation would (it syncs), and so would clearing the
        // flag that keeps the panel from taking the focus (the window's hints are read back).
        // The server never reads those hints for a window no window manager handles.
        x11::focusWindow(winId());
    } else {
        setFlag(Qt::WindowDoesNotAcceptFocus, false);
        requestActivate();
    }
    emit becameKey();
}

bool TindralSkyLightWindow::isTextInput(const QQuickItem* item)
{
    if (!item)
        return false;
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return !item->property("readOnly").toBool();
    return item->flags() & QQuickItem::ItemAcceptsInputMethod;
}

void TindralSkyLightWindow::takeKeyboardForTyping()
{
    QQuickItem* item = activeFocusItem();
    // Copies of pages built off screen for measuring are never visible: their fields
    // take nothing.
    if (!item || !item->isVisible() || !isTextInput(item))
        return;
    if (!isVisible() || isActive() || !canBecomeKeyWindow())
        return;
    makeKey();
}

void TindralSkyLightWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !isActive() && canBecomeKeyWindow()) {
        if (QQuickItem* item = deepestItemAt(contentItem(), event->scenePosition()); item && needsKeyboard(item))
            makeKey();
    }
    QQuickWindow::mousePressEvent(event);
    // A press on a field that already had the focus changes no focus: it still means typing.
    takeKeyboardForTyping();
}

void TindralSkyLightWindow::focusOutEvent(QFocusEvent* event)
{
    setFlag(Qt::WindowDoesNotAcceptFocus, true);
    QQuickWindow::focusOutEvent(event);
}

} // namespace tindral
