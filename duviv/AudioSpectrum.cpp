#include "AudioSpectrum.h"

#include "media/MediaSettings.h"

#include <QRandomGenerator>
#include <algorithm>

namespace tindral {

AudioSpectrum::AudioSpectrum(QObject* parent) : QObject(parent), m_random(&AudioSpectrum::systemRandomUnit)
{
    observe<bool>(keys::coloredSpectrogram, this, [this](const bool&, const bool& on) {
        if (on == m_colored)
            return;
        m_colored = on;
        emit colorChanged();
    });
    setupBars();
}

AudioSpectrum::~AudioSpectrum()
{
    m_animationTimer.cancel();
    m_frameTimer.cancel();
}

double AudioSpectrum::systemRandomUnit()
{
    // 2^53 + 1 equally likely steps, so both 0 and 1 can come out.
    constexpr quint64 steps = quint64(1) << 53;
    return double(QRandomGenerator::global()->bounded(steps + 1)) / double(steps);
}

void AudioSpectrum::setRandomSource(RandomSource source)
{
    m_random = source ? std::move(source) : RandomSource(&AudioSpectrum::systemRandomUnit);
}

void AudioSpectrum::setupBars()
{
    m_motions = QList<Motion>(kBarCount);
    m_barScales = QList<qreal>(kBarCount, kRestScale);
    refreshShown();
}

void AudioSpectrum::updateBars()
{
    moveBars(Scheduler::shared().continuousNow());
}

void AudioSpectrum::moveBars(double start)
{
    for (int i = 0; i < m_motions.size(); ++i) {
        const double u = std::clamp(m_random(), 0.0, 1.0);
        const double s = kRestScale + (kMaxScale - kRestScale) * u;
        const double old = std::exchange(m_barScales[i], s);
        m_motions[i].from = old;
        m_motions[i].to = s;
        m_motions[i].start = start;
        m_motions[i].active = true;
    }
    // While the frames run the bars stand where the last moves were headed, so the new
    // moves start without a jump: the next frame shows them and the move itself draws
    // nothing. The first move (from rest or full height) shows at once.
    const bool framesRunning = m_frameTimer.isActive();
    startFrames();
    if (!framesRunning)
        refreshShown();
}

void AudioSpectrum::resetBars()
{
    for (int i = 0; i < m_motions.size(); ++i) {
        m_motions[i].active = false;
        m_motions[i].rest = kRestScale;
        m_barScales[i] = kRestScale;
    }
    stopFrames();
    refreshShown();
}

void AudioSpectrum::setPlaying(bool playing)
{
    const bool changed = playing != m_isPlaying;
    m_isPlaying = playing;
    if (changed)
        emit playingChanged();

    if (!playing) {
        const bool wasRunning = m_running;
        m_running = false;
        m_animationTimer.cancel();
        m_animationTimer = {};
        resetBars();
        if (wasRunning)
            emit runningChanged();
        return;
    }
    if (m_isShown)
        startMoves();
}

void AudioSpectrum::setShown(bool shown)
{
    if (shown == m_isShown)
        return;
    m_isShown = shown;
    emit shownChanged();
    if (!shown) {
        // Hold the bars where they are now.
        stopMoves();
        for (int i = 0; i < m_motions.size(); ++i) {
            Motion& m = m_motions[i];
            if (m.active) {
                // Held as last drawn; the next move starts from there.
                m.rest = m_shown.value(i, m.rest);
                m_barScales[i] = m.rest;
            }
            m.active = false;
        }
        stopFrames();
        refreshShown();
    } else if (m_isPlaying) {
        startMoves();
    }
}

void AudioSpectrum::startMoves()
{
    if (m_running)
        return;
    m_running = true;
    // The first move waits on a timer of its own; from then on the frames bring the
    // moves, each at its own due time, so the meter wakes the loop only for its frames.
    m_nextMove = Scheduler::shared().continuousNow() + kInterval;
    m_animationTimer = Scheduler::shared().after(kInterval, this, [this] { frame(); });
    emit runningChanged();
}

void AudioSpectrum::stopMoves()
{
    m_animationTimer.cancel();
    m_animationTimer = {};
    if (!m_running)
        return;
    m_running = false;
    emit runningChanged();
}

void AudioSpectrum::frame()
{
    const double now = Scheduler::shared().continuousNow();
    if (m_running && now + kDueSlack >= m_nextMove) {
        // A move that fell due between two frames starts at its due time, so each takes
        // exactly its interval whatever the frame rate; a frame later than a whole
        // interval (a stalled loop) starts afresh from now.
        const double start = now - m_nextMove >= kInterval ? now : m_nextMove;
        m_nextMove = start + kInterval;
        moveBars(start);
    }
    refreshShown();
}

void AudioSpectrum::setTint(const QColor& tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    emit colorChanged();
}

QColor AudioSpectrum::color() const
{
    return m_colored ? m_tint : neutralColor();
}

double AudioSpectrum::shownScale(const Motion& m, double now) const
{
    if (!m.active)
        return m.rest;
    const double p = std::max(0.0, now - m.start) / kInterval;
    if (p <= 1)
        return m.from + (m.to - m.from) * p;
    if (p <= 2)   // the reverse half
        return m.to + (m.from - m.to) * (p - 1);
    return m.from;   // held at the end of the reversed run
}

void AudioSpectrum::refreshShown()
{
    // In place: a frame allocates nothing, and one whose heights are all as before says
    // nothing.
    const double now = Scheduler::shared().continuousNow();
    const qsizetype n = m_motions.size();
    bool changed = m_shown.size() != n;
    if (changed)
        m_shown.resize(n);
    for (qsizetype i = 0; i < n; ++i) {
        const qreal s = shownScale(m_motions.at(i), now);
        if (m_shown.at(i) != s) {
            m_shown[i] = s;
            changed = true;
        }
    }
    if (changed)
        emit scalesChanged();
}

void AudioSpectrum::startFrames()
{
    if (m_frameTimer.isActive())
        return;
    m_frameTimer = AnimationBeat::shared().join(kFrameRate, this, [this] { frame(); });
}

void AudioSpectrum::stopFrames()
{
    m_frameTimer.cancel();
    m_frameTimer = {};
}

} // namespace tindral
