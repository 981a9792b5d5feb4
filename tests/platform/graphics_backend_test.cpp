#include "platform/GraphicsBackend.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <optional>

using namespace tindral;

namespace {

// Sets an environment variable (or removes it) for one scope, restoring it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<QByteArray> value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

} // namespace

TEST(GraphicsBackend, SoftwareRendererWantedFollowsTheAskedBackendElseTheDevice)
{
    struct Case { std::optional<QByteArray> backend; std::optional<QByteArray> glSoftware; std::optional<bool> wanted; };
    const Case cases[] = {
        {QByteArray("software"), std::nullopt, true},
        {QByteArray("softwarecontext"), QByteArray("0"), true},
        {QByteArray("opengl"), QByteArray("1"), false},   // an explicit choice wins
        {QByteArray("rhi"), std::nullopt, false},
        {std::nullopt, QByteArray("1"), true},           // emulated OpenGL
        {std::nullopt, std::nullopt, std::nullopt},      // whatever the machine has
    };
    for (const Case& c : cases) {
        ScopedEnv backend("QT_QUICK_BACKEND", c.backend);
        ScopedEnv gl("LIBGL_ALWAYS_SOFTWARE", c.glSoftware);
        const bool expected = c.wanted.value_or(!hasGraphicsDevice());
        EXPECT_EQ(softwareRendererWanted(), expected)
            << c.backend.value_or("(unset)").constData() << " " << c.glSoftware.value_or("(unset)").constData();
    }
}
