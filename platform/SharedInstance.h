#pragma once

#include <QtGlobal>

namespace tindral {

namespace detail {
// How many shared instances this thread is making at the moment.
inline thread_local int sharedInstancesBeingMade = 0;
} // namespace detail

// Whether this thread is inside the making of some shared instance. Change signals that such
// a construction causes (a settings migration, say) wait for the next turn of the event loop
// while this is true, so that no observer reaches an instance that is not finished yet.
inline bool sharedInstanceBeingMade()
{
    return detail::sharedInstancesBeingMade > 0;
}

// The one shared instance of a class, for classes that derive from SharedInstance<T>:
//
//   class TimersStore : public QObject, public SharedInstance<TimersStore> { ... };
//   TimersStore::shared()          // the instance in use
//   TimersStore::setShared(&fake)  // a test's instance; nullptr restores the application's
//
// The application's instance is made on the first use of shared() that finds no override,
// by `static T* createShared()` when T declares one (a different concrete type, such as an
// X11 back end, or an instance that lives in static storage), else by `new T()`. It is kept
// for the rest of the run. It is made once: another thread asking while it is being made
// (a worker reading a store) waits for it. A constructor that reaches its own shared()
// directly stops the program with a message rather than waiting for itself for ever;
// observers it notifies through the settings store hear of the change on the next turn
// of the event loop (see sharedInstanceBeingMade()), when the instance is in place.
template<typename T>
class SharedInstance {
public:
    static T& shared()
    {
        if (s_override)
            return *s_override;
        if (s_creating)
            qFatal("a shared instance was asked for while it was being made");
        static T* const application = create();
        return *application;
    }

    // Installs `instance` in place of the application's; nullptr restores the application's.
    static void setShared(T* instance) { s_override = instance; }

protected:
    // The installed override, or nullptr.
    static T* sharedOverride() { return s_override; }

private:
    static T* create()
    {
        struct Making {
            Making() { s_creating = true; ++detail::sharedInstancesBeingMade; }
            ~Making() { s_creating = false; --detail::sharedInstancesBeingMade; }
        } making;
        if constexpr (requires { T::createShared(); })
            return T::createShared();
        else
            return new T();
    }

    static inline T* s_override = nullptr;
    // Whether this thread is making the instance (another thread making it is waited for).
    static inline thread_local bool s_creating = false;
};

} // namespace tindral
