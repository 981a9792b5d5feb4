#pragma once

// A QML scene for the home pages' views: the pages' scene with the home module imported.
#include "ui/PageSceneFixture.h"

namespace tindral::test {

class HomeQmlFixture : public PageSceneFixture {
protected:
    HomeQmlFixture() { imports = QStringLiteral("import Tindral.Home\n"); }
};

} // namespace tindral::test
