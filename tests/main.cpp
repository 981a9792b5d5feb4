#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#if TINDRAL_TEST_LAYER >= 2
#include "shell/FeatureRegistry.h"
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keep every file a test writes out of the user's folders.
    QTemporaryDir home;
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(var, (home.path() + QLatin1Char('/') + QLatin1String(var)).toUtf8());
    QApplication app(argc, argv);
#if TINDRAL_TEST_LAYER >= 2
    tindral::registerFeatures();
#endif
    return RUN_ALL_TESTS();
}
