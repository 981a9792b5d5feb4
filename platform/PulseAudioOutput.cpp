/*
 * Keeps a copy of the default sink's state under a mutex, so that reads return without asking the
 * server. libpulse's thread fills it: a connection or change event asks for the server info, that
 * answer names the default sink, and the sink's own info is stored and announced on the owner's
 * thread. Setters change the copy first and then send the request. A lost connection leads to a
 * scheduled connect(), which starts the same path again.
 */
#include "PulseAudioOutput.h"

#include "BenchTrace.h"
#include "Diagnostics.h"
#include "Scheduler.h"

#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <pulse/pulseaudio.h>

namespace tindral {

// Used from two threads. Calls on `context` need the mainloop lock, which libpulse's thread holds
// while it runs the callbacks; `reconnect` is touched on the main thread alone.
struct PulseAudioOutput::Impl {
    PulseAudioOutput* owner = nullptr;
    QByteArray server;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    ScheduledWork reconnect;

    // The default sink as last reported; guarded by `mutex` (the loop's thread writes it).
    mutable std::mutex mutex;
    // False until the first sink report, after a lost connection, and while the server names no
    // default sink. A lost connection leaves the old `sinkName` in place, so sinkName() and the
    // setters test this flag first.
    bool available = false;
    QByteArray sinkName;
    pa_cvolume volume{};
    bool muted = false;

    // ---- on the loop's thread --------------------------------------------------------

    void changed()
    {
        // Queued rather than called, because listeners may use the setters, and those take the
        // mainloop lock, which must not be taken from the loop's own thread.
        QPointer<PulseAudioOutput> o(owner);
        QMetaObject::invokeMethod(owner, [o] {
            trace::mark("pulse-main");
            if (o)
                o->notifyChanged();
        }, Qt::QueuedConnection);
    }

    static void onSink(pa_context*, const pa_sink_info* info, int eol, void* user)
    {
        auto* self = static_cast<Impl*>(user);
        // A lookup by name answers with the sink, then once more with a positive `eol` and no
        // info; a negative `eol` means it failed. Both end here, and a failure leaves the last
        // state standing.
        if (eol != 0 || !info)
            return;
        trace::mark("pulse-sink");
        {
            std::lock_guard lock(self->mutex);
            self->available = true;
            // `info` belongs to libpulse and is valid during the callback only; the assignment
            // copies the name.
            self->sinkName = info->name;
            self->volume = info->volume;
            self->muted = info->mute != 0;
        }
        self->changed();
    }

    static void onServer(pa_context* c, const pa_server_info* info, void* user)
    {
        auto* self = static_cast<Impl*>(user);
        if (!info || !info->default_sink_name) {
            {
                std::lock_guard lock(self->mutex);
                self->available = false;
                self->sinkName.clear();
            }
            self->changed();
            return;
        }
        // Second step of refresh(); onSink completes it. Dropping our reference to the operation
        // does not cancel it.
        if (pa_operation* op = pa_context_get_sink_info_by_name(c, info->default_sink_name, onSink, self))
            pa_operation_unref(op);
    }

    void refresh()
    {
        if (pa_operation* op = pa_context_get_server_info(context, onServer, this))
            pa_operation_unref(op);
    }

    static void onEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* user)
    {
        // A sink changed, or the server's default: read the default sink again, so that a
        // new default is followed and its own changes are seen.
        trace::mark("pulse-event");
        static_cast<Impl*>(user)->refresh();
    }

    static void onState(pa_context* c, void* user)
    {
        auto* self = static_cast<Impl*>(user);
        switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY:
            // The callback is set and the subscription requested before the first read, so that a
            // change made while that read is under way still brings an event.
            pa_context_set_subscribe_callback(c, onEvent, self);
            if (pa_operation* op = pa_context_subscribe(
                    c, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER), nullptr, nullptr))
                pa_operation_unref(op);
            self->refresh();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED: {
            {
                std::lock_guard lock(self->mutex);
                self->available = false;
            }
            self->changed();
            QPointer<PulseAudioOutput> o(self->owner);
            // Handed to the main thread because `reconnect` lives there, and because connect()
            // releases the very context whose callback is running now.
            QMetaObject::invokeMethod(self->owner, [o] {
                if (o)
                    o->d->scheduleReconnect();
            }, Qt::QueuedConnection);
            break;
        }
        default:
            break;
        }
    }

    // ---- on the main thread ----------------------------------------------------------

    void connect()
    {
        pa_threaded_mainloop_lock(loop);
        // On a retry the failed context is still here. A context cannot be connected a second
        // time, so it is replaced by a new one.
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Tindral");
        pa_context_set_state_callback(context, onState, this);
        // PA_CONTEXT_NOAUTOSPAWN keeps libpulse from starting a server of its own when none runs.
        // Success here means only that connecting has begun; onState reports how it ends.
        if (pa_context_connect(context, server.isEmpty() ? nullptr : server.constData(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            diag::component(QStringLiteral("VolumeManager"), QStringLiteral("no PulseAudio server: ")
                                                                 + QString::fromUtf8(pa_strerror(pa_context_errno(context))));
        pa_threaded_mainloop_unlock(loop);
    }

    void scheduleReconnect()
    {
        // One retry at a time: further failures while one is pending add nothing.
        if (reconnect)
            return;
        reconnect = Scheduler::shared().after(5, owner, [this] {
            // Cleared before connect(), or the next failure would find a retry still pending and
            // schedule none.
            reconnect = ScheduledWork();
            connect();
        });
    }
};

PulseAudioOutput::PulseAudioOutput(const QString& server, QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->owner = this;
    d->server = server.toUtf8();
    d->loop = pa_threaded_mainloop_new();
    // The loop's thread runs before there is a context; connect() creates the context under the
    // mainloop lock.
    pa_threaded_mainloop_start(d->loop);
    d->connect();
}

PulseAudioOutput::~PulseAudioOutput()
{
    d->reconnect.cancel();
    pa_threaded_mainloop_lock(d->loop);
    if (d->context) {
        // The callbacks are removed first: disconnecting reports the terminated state, and onState
        // would then queue a notice and a reconnect for an object that is being destroyed.
        pa_context_set_state_callback(d->context, nullptr, nullptr);
        pa_context_set_subscribe_callback(d->context, nullptr, nullptr);
        pa_context_disconnect(d->context);
        pa_context_unref(d->context);
        d->context = nullptr;
    }
    // The lock must be released before the stop, which waits for the loop's thread to finish; that
    // thread needs the lock to do so.
    pa_threaded_mainloop_unlock(d->loop);
    pa_threaded_mainloop_stop(d->loop);
    pa_threaded_mainloop_free(d->loop);
}

bool PulseAudioOutput::isAvailable() const
{
    std::lock_guard lock(d->mutex);
    return d->available;
}

bool PulseAudioOutput::isMuted() const
{
    std::lock_guard lock(d->mutex);
    return d->muted;
}

float PulseAudioOutput::volume() const
{
    std::lock_guard lock(d->mutex);
    if (!d->available || !pa_cvolume_valid(&d->volume))
        return 0;
    // Exact: a volume below 2^24 divided by a power of two is a float without rounding, so
    // that rounding it to a percentage gives the mixers' figure.
    // Over 100 % as the server holds it (its mixers amplify past PA_VOLUME_NORM).
    return float(pa_cvolume_avg(&d->volume)) / float(PA_VOLUME_NORM);
}

QString PulseAudioOutput::sinkName() const
{
    std::lock_guard lock(d->mutex);
    return d->available ? QString::fromUtf8(d->sinkName) : QString();
}

void PulseAudioOutput::setMuted(bool muted)
{
    QByteArray name;
    {
        std::lock_guard lock(d->mutex);
        if (!d->available)
            return;
        // Stored before the server confirms it, so that isMuted() agrees at once. The change event
        // that follows reads the real state again.
        d->muted = muted;
        name = d->sinkName;
    }
    // Taken after the mutex is released. The callbacks hold the mainloop lock and then take the
    // mutex, so holding both here in the opposite order could deadlock.
    pa_threaded_mainloop_lock(d->loop);
    if (pa_operation* op = pa_context_set_sink_mute_by_name(d->context, name.constData(), muted ? 1 : 0, nullptr, nullptr))
        pa_operation_unref(op);
    pa_threaded_mainloop_unlock(d->loop);
}

void PulseAudioOutput::setVolume(float volume)
{
    // Up to the mixers' own ceiling (PA_VOLUME_UI_MAX, about 153 %).
    const float ceiling = float(PA_VOLUME_UI_MAX) / float(PA_VOLUME_NORM);
    // NaN and both infinities become 0, so a broken value silences the sink rather than making it
    // loud.
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, ceiling) : 0.0f;
    QByteArray name;
    pa_cvolume target;
    {
        std::lock_guard lock(d->mutex);
        // Before the first report `volume` has no channels and is not valid, so there is nothing
        // to scale.
        if (!d->available || !pa_cvolume_valid(&d->volume))
            return;
        target = d->volume;
        const pa_volume_t level = pa_volume_t(std::lround(double(v) * PA_VOLUME_NORM));
        // Example: channels 65536 and 32768 average 49152. A set to 0.5 gives level 32768, and the
        // channels become 43691 and 21845, whose average is 32768 with the balance still 2 to 1.
        // Adding average / 2 rounds to the nearest value, and the 64-bit product is needed because
        // 65536 * 65536 already overflows 32 bits.
        const pa_volume_t average = pa_cvolume_avg(&target);
        if (average == PA_VOLUME_MUTED) {
            pa_cvolume_set(&target, target.channels, level);   // no balance to keep
        } else {
            // Every channel scaled by the same factor, so that their average (what is read
            // back and shown) becomes the level and the balance stays.
            for (unsigned i = 0; i < target.channels; ++i)
                target.values[i] = pa_volume_t(std::min<uint64_t>(
                    (uint64_t(target.values[i]) * level + average / 2) / average, PA_VOLUME_MAX));
        }
        // The scaled volume also becomes the base of the next set, so quick successive sets build
        // on each other without waiting for the server.
        d->volume = target;
        name = d->sinkName;
    }
    pa_threaded_mainloop_lock(d->loop);
    if (pa_operation* op = pa_context_set_sink_volume_by_name(d->context, name.constData(), &target, nullptr, nullptr))
        pa_operation_unref(op);
    pa_threaded_mainloop_unlock(d->loop);
}

} // namespace tindral
