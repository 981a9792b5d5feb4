/*
 * Plays samples pulled from an AudioRenderSource through libpulse, whose threaded main loop runs
 * the callbacks while the main thread makes the requests. The two share the connection state under
 * the loop's lock; waitFor() gives the lock up while it waits, and callbacks signal it awake.
 * connectStream() builds on connectContext(), and each keeps what is ready and rebuilds what is
 * not, which is how start() recovers from a lost server. prepare() must come before start(), and
 * shutdown() is final. A loss during play goes back to the owner's thread as
 * configurationChanged().
 */
#include "AmbientAudioStream.h"

#include <QMetaObject>
#include <QPointer>
#include <atomic>
#include <pulse/pulseaudio.h>

namespace tindral {

AmbientAudioStream* AmbientAudioStream::createShared()
{
    return new PulseAmbientAudioStream();
}

namespace {
// How long a connection or a question to the server may take before it counts as failed.
constexpr pa_usec_t kServerTimeout = 3 * PA_USEC_PER_SEC;
// Buffered audio: long enough that a busy machine does not run dry, short enough that a
// switch is heard at once (the voices glide over 80 ms anyway).
constexpr pa_usec_t kTargetLatency = 200 * PA_USEC_PER_MSEC;
// The least the server should ask for at a time: at 48000 Hz, 50 ms is 2400 mono float samples or
// 9600 bytes, against a target buffer of 38400 bytes.
constexpr pa_usec_t kRequestSize = 50 * PA_USEC_PER_MSEC;
} // namespace

// The libpulse callbacks reach this through their raw `user` pointer, so it must outlive the
// loop's thread.
struct PulseAmbientAudioStream::Impl {
    PulseAmbientAudioStream* owner = nullptr;
    QByteArray server;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    // Not owned. Written under the loop's lock, since onWrite() reads it on the loop's thread.
    AudioRenderSource* source = nullptr;
    double rate = 0;
    bool stopped = false;
    // Atomic because isRunning() reads it without taking the loop's lock.
    std::atomic<bool> running{false};
    std::atomic<unsigned> underflows{0};
    QString error;

    // Answers of the server while the main thread waits (under the loop's lock).
    bool timedOut = false;
    // This and sinkRate are reset before each question, so an empty name or a zero rate means that
    // no usable answer came.
    QByteArray defaultSink;
    uint32_t sinkRate = 0;

    // ---- on the loop's thread --------------------------------------------------------

    void post(void (Impl::*what)())
    {
        // Callbacks run on the loop's thread with its lock held. Queuing the call to the owner's
        // event loop lets a listener call prepare() or start(), which take that lock themselves.
        QPointer<PulseAmbientAudioStream> o(owner);
        QMetaObject::invokeMethod(owner, [o, what] {
            if (o)
                (o->d.get()->*what)();
        }, Qt::QueuedConnection);
    }

    void announce() { emit owner->configurationChanged(); }

    static void onContextState(pa_context* c, void* user)
    {
        auto* self = static_cast<Impl*>(user);
        const pa_context_state_t state = pa_context_get_state(c);
        // exchange() makes one loss one announcement: when the server goes, context and stream may
        // both fail, and the callback that comes first takes the true.
        if (!PA_CONTEXT_IS_GOOD(state) && self->running.exchange(false))
            self->post(&Impl::announce);   // the server went away while playing
        // Good states signal too, as waitFor() tests the state again only when woken.
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    static void onStreamState(pa_stream* s, void* user)
    {
        auto* self = static_cast<Impl*>(user);
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s)) && self->running.exchange(false))
            self->post(&Impl::announce);   // the output went away while playing
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    static void onEvent(pa_context*, pa_subscription_event_type_t type, uint32_t, void* user)
    {
        auto* self = static_cast<Impl*>(user);
        // The type packs the facility and the kind of event into one value. A changed volume, for
        // example, comes as SINK with CHANGE and is passed over below.
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        // The default output changed, or an output came or went: the stream follows by
        // itself; the owner only looks again at whether it should play.
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER
            || (facility == PA_SUBSCRIPTION_EVENT_SINK && kind != PA_SUBSCRIPTION_EVENT_CHANGE))
            self->post(&Impl::announce);
    }

    static void onWrite(pa_stream* s, size_t nbytes, void* user)
    {
        auto* self = static_cast<Impl*>(user);
        // The server may lend less room than asked for, so this goes on until the request is
        // filled. Of 9600 bytes, a first region of 4096 takes 1024 samples and leaves 5504 for the
        // next round. A rest smaller than one sample ends the loop.
        while (nbytes >= sizeof(float)) {
            void* data = nullptr;
            size_t size = nbytes;
            if (pa_stream_begin_write(s, &data, &size) < 0 || !data)
                return;
            const size_t frames = std::min(size, nbytes) / sizeof(float);
            if (frames == 0) {
                // A region that was begun has to be written or cancelled before the next one.
                pa_stream_cancel_write(s);
                return;
            }
            float* out = static_cast<float*>(data);
            if (self->source)
                self->source->render(out, frames);
            else
                std::fill(out, out + frames, 0.0f);
            if (pa_stream_write(s, data, frames * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE) < 0)
                return;
            nbytes -= frames * sizeof(float);
        }
    }

    static void onUnderflow(pa_stream*, void* user)
    {
        static_cast<Impl*>(user)->underflows.fetch_add(1, std::memory_order_relaxed);
    }

    static void onTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* user)
    {
        auto* self = static_cast<Impl*>(user);
        self->timedOut = true;
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    static void onServerInfo(pa_context*, const pa_server_info* info, void* user)
    {
        auto* self = static_cast<Impl*>(user);
        self->defaultSink = info && info->default_sink_name ? QByteArray(info->default_sink_name) : QByteArray();
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    static void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* user)
    {
        // Called once with the sink and once more with eol set and no info, so only the first call
        // carries a rate.
        auto* self = static_cast<Impl*>(user);
        if (eol == 0 && info)
            self->sinkRate = info->sample_spec.rate;
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    // ---- on the main thread, the loop locked -----------------------------------------

    // Waits (releasing the lock) until `done` holds or the server takes too long.
    template<typename Done>
    bool waitFor(Done done)
    {
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
        timeval when;
        pa_timeval_add(pa_gettimeofday(&when), kServerTimeout);
        timedOut = false;
        pa_time_event* timer = api->time_new(api, &when, onTimeout, this);
        bool ok = true;
        // Any callback's signal ends a wait, not just the awaited one, so the condition is tested
        // after each. The caller must hold the loop's lock, which the wait releases so that the
        // loop's thread can work.
        while (!done()) {
            if (timedOut) {
                ok = false;
                break;
            }
            pa_threaded_mainloop_wait(loop);
        }
        // Freed on success too; a timer left behind would set timedOut in the middle of a later
        // wait.
        api->time_free(timer);
        return ok;
    }

    // True means that the operation ended, not that it succeeded: a lost connection cancels it,
    // which ends it too. Callers therefore judge by the fields the answer fills.
    bool waitOperation(pa_operation* op)
    {
        if (!op)
            return false;
        const bool ok = waitFor([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
        if (!ok)
            pa_operation_cancel(op);
        pa_operation_unref(op);
        return ok;
    }

    // Call this before dropContext(), because the error code is read from the context; `fallback`
    // serves when there is no code.
    void fail(const char* fallback)
    {
        const int code = context ? pa_context_errno(context) : 0;
        error = QString::fromUtf8(code != 0 ? pa_strerror(code) : fallback);
    }

    void dropStream()
    {
        running = false;
        if (!stream)
            return;
        // Callbacks come off first, so that the deliberate disconnect below does not reach them.
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_set_underflow_callback(stream, nullptr, nullptr);
        if (pa_stream_get_state(stream) == PA_STREAM_READY)
            pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }

    void dropContext()
    {
        // The stream lives on the context, so it is taken down before it.
        dropStream();
        if (!context)
            return;
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }

    bool contextReady() const { return context && pa_context_get_state(context) == PA_CONTEXT_READY; }

    bool connectContext()
    {
        if (contextReady())
            return true;
        // A failed context cannot be connected again; it is cleared away and a new one made.
        dropContext();
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Tindral");
        if (!context) {
            error = QStringLiteral("cannot make a connection to the sound server");
            return false;
        }
        pa_context_set_state_callback(context, onContextState, this);
        // A null server name leaves the choice to libpulse, and PA_CONTEXT_NOAUTOSPAWN keeps it
        // from starting a server when none runs.
        if (pa_context_connect(context, server.isEmpty() ? nullptr : server.constData(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            fail("connection refused");
            dropContext();
            return false;
        }
        // Failure ends this wait as well as success, which is why readiness is checked again
        // afterwards.
        const bool answered = waitFor([this] { return pa_context_get_state(context) != PA_CONTEXT_CONNECTING
                                                      && pa_context_get_state(context) != PA_CONTEXT_AUTHORIZING
                                                      && pa_context_get_state(context) != PA_CONTEXT_SETTING_NAME; });
        if (!answered || !contextReady()) {
            if (answered)
                fail("connection failed");
            else
                error = QStringLiteral("the sound server does not answer");
            dropContext();
            return false;
        }
        // Subscribing needs a ready context. Giving up the operation's reference does not cancel
        // the request; its outcome is not waited for.
        pa_context_set_subscribe_callback(context, onEvent, this);
        if (pa_operation* op = pa_context_subscribe(
                context, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK), nullptr, nullptr))
            pa_operation_unref(op);
        return true;
    }

    bool connectStream()
    {
        if (stream && pa_stream_get_state(stream) == PA_STREAM_READY)
            return true;
        // Clears a stream that failed along with its context before connectContext() replaces that
        // context.
        dropStream();
        if (!connectContext())
            return false;
        // One channel of 4-byte floats makes a frame one sample, which onWrite() relies on. A
        // fractional rate is cut: 44100.5 becomes 44100.
        const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, uint32_t(rate), 1};
        stream = pa_stream_new(context, "Ambient sounds", &format, nullptr);
        if (!stream) {
            fail("cannot make a playback stream");
            return false;
        }
        pa_stream_set_state_callback(stream, onStreamState, this);
        pa_stream_set_write_callback(stream, onWrite, this);
        pa_stream_set_underflow_callback(stream, onUnderflow, this);
        pa_buffer_attr attr;
        // uint32_t(-1) leaves a value to the server; fragsize concerns recording only.
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(pa_usec_to_bytes(kTargetLatency, &format));
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(pa_usec_to_bytes(kRequestSize, &format));
        attr.fragsize = uint32_t(-1);
        // No device name means the default output. The stream starts corked, so nothing is heard
        // until start() uncorks it.
        if (pa_stream_connect_playback(stream, nullptr, &attr,
                                       pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY), nullptr,
                                       nullptr) < 0) {
            fail("cannot connect the playback stream");
            dropStream();
            return false;
        }
        const bool answered = waitFor([this] { return pa_stream_get_state(stream) != PA_STREAM_CREATING; });
        if (!answered || pa_stream_get_state(stream) != PA_STREAM_READY) {
            if (answered)
                fail("the playback stream failed");
            else
                error = QStringLiteral("the sound server does not answer");
            dropStream();
            return false;
        }
        return true;
    }
};

PulseAmbientAudioStream::PulseAmbientAudioStream(const QString& server, QObject* parent) : d(std::make_unique<Impl>())
{
    setParent(parent);
    d->owner = this;
    d->server = server.toUtf8();
}

PulseAmbientAudioStream::~PulseAmbientAudioStream()
{
    // Ends the loop's thread before `d` is freed.
    shutdown();
}

// Asks the server for the name of its default sink, then that sink for its rate. The connection
// and the two questions may each block for up to 3 seconds. The connection stays open for
// prepare() to use.
double PulseAmbientAudioStream::sampleRate()
{
    if (d->stopped)
        return kFallbackRate;
    if (!d->loop) {
        d->loop = pa_threaded_mainloop_new();
        pa_threaded_mainloop_start(d->loop);
    }
    pa_threaded_mainloop_lock(d->loop);
    uint32_t rate = 0;
    if (d->connectContext()) {
        d->defaultSink.clear();
        if (d->waitOperation(pa_context_get_server_info(d->context, Impl::onServerInfo, d.get()))
            && !d->defaultSink.isEmpty()) {
            d->sinkRate = 0;
            if (d->waitOperation(pa_context_get_sink_info_by_name(d->context, d->defaultSink.constData(),
                                                                  Impl::onSinkInfo, d.get())))
                rate = d->sinkRate;
        }
    }
    pa_threaded_mainloop_unlock(d->loop);
    return rate > 0 ? double(rate) : kFallbackRate;
}

bool PulseAmbientAudioStream::prepare(AudioRenderSource* source, double rate)
{
    if (d->stopped)
        return false;
    if (!d->loop) {
        d->loop = pa_threaded_mainloop_new();
        pa_threaded_mainloop_start(d->loop);
    }
    pa_threaded_mainloop_lock(d->loop);
    // Set before connecting, because the server can ask for samples as soon as the stream exists,
    // even corked. Both values stay after a failure, so start() can try again with them.
    d->source = source;
    d->rate = rate > 0 ? rate : kFallbackRate;
    const bool ok = d->connectStream();
    pa_threaded_mainloop_unlock(d->loop);
    return ok;
}

bool PulseAmbientAudioStream::start()
{
    if (d->stopped || !d->loop || !d->source) {
        d->error = QStringLiteral("the stream is not prepared");
        return false;
    }
    pa_threaded_mainloop_lock(d->loop);
    bool ok = d->connectStream();
    if (ok) {
        pa_operation* op = pa_stream_cork(d->stream, 0, nullptr, nullptr);
        if (op)
            pa_operation_unref(op);
        else
            d->fail("the stream cannot play");
        ok = op != nullptr;
    }
    // Set while the lock is still held, so no state callback can slip in between the uncorking and
    // this line and have its loss overwritten.
    d->running = ok;
    pa_threaded_mainloop_unlock(d->loop);
    return ok;
}

void PulseAmbientAudioStream::pause()
{
    if (!d->loop)
        return;
    pa_threaded_mainloop_lock(d->loop);
    if (d->stream && pa_stream_get_state(d->stream) == PA_STREAM_READY) {
        if (pa_operation* op = pa_stream_cork(d->stream, 1, nullptr, nullptr))
            pa_operation_unref(op);
    }
    // With this false, a server lost during a pause is not announced; the next start() reconnects.
    d->running = false;
    pa_threaded_mainloop_unlock(d->loop);
}

bool PulseAmbientAudioStream::isRunning() const
{
    return d->running;
}

QString PulseAmbientAudioStream::errorString() const
{
    return d->error;
}

void PulseAmbientAudioStream::shutdown()
{
    if (d->stopped)
        return;
    // Set first and never reset: sampleRate(), prepare() and start() then refuse to make a new
    // loop, and a second shutdown() returns at once.
    d->stopped = true;
    if (!d->loop)
        return;
    pa_threaded_mainloop_lock(d->loop);
    if (d->stream && pa_stream_get_state(d->stream) == PA_STREAM_READY) {
        if (pa_operation* op = pa_stream_cork(d->stream, 1, nullptr, nullptr))
            pa_operation_unref(op);
    }
    d->dropContext();
    d->source = nullptr;
    // The lock must be released before the stop, which waits for the loop's thread to end, and
    // that thread may need the lock to finish.
    pa_threaded_mainloop_unlock(d->loop);
    pa_threaded_mainloop_stop(d->loop);
    pa_threaded_mainloop_free(d->loop);
    d->loop = nullptr;
}

unsigned PulseAmbientAudioStream::underflows() const
{
    // A plain count that orders no other data, so relaxed access is enough.
    return d->underflows.load(std::memory_order_relaxed);
}

} // namespace tindral
