#pragma once

#include <QtGlobal>

namespace tindral {

// The one shared instance of a class, for classes that derive from SharedInstance<T>:
//
//   class TimersStore : public QObject, public SharedInstance<TimersStore> { ... };
//   TimersStore::shared()          // the instance in use
//   TimersStore::setShared(&fake)  // a test's instance; nullptr restores the application's
//
// The application's instance is made on the first use of shared() that finds no override,
// by `static T* createShared()` when T declares one (a different concrete type, such as an
// X11 back end, or an instance that lives in static storage), else by `new T()`. It is kept
// for the rest of the run. Use from the main thread. A constructor that reaches its own
// shared() (through an observer it notifies, say) stops the program with a message rather
// than waiting for itself for ever.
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
        s_creating = true;
        T* made = nullptr;
        if constexpr (requires { T::createShared(); })
            made = T::createShared();
        else
            made = new T();
        s_creating = false;
        return made;
    }

    static inline T* s_override = nullptr;
    static inline bool s_creating = false;
};

} // namespace tindral
