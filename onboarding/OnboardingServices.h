#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>

namespace tindral {

// What the onboarding pages read of features it does not build on: the shelf's item count
// and its changes. The application fills these in before it opens the onboarding window;
// until then the shelf reads as empty and never changes. Main thread only.
struct OnboardingServices {
    std::function<int()> shelfCount = [] { return 0; };
    // Calls `changed` (with `context` alive) whenever the shelf's items change.
    std::function<QMetaObject::Connection(QObject* context, std::function<void()> changed)> observeShelf =
        [](QObject*, std::function<void()>) { return QMetaObject::Connection(); };

    static OnboardingServices& shared();
};

} // namespace tindral
