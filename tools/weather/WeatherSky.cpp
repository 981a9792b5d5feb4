#include "WeatherSky.h"

#include "platform/ImageBlur.h"
#include "platform/ReduceMotion.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstring>

namespace tindral {

namespace weathersky {

namespace {

constexpr double kTwoPi = 6.283185307179586;

QColor rgb(double r, double g, double b, double a = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

QColor white(double opacity)
{
    return rgb(1, 1, 1, std::clamp(opacity, 0.0, 1.0));
}

double fract(double v)
{
    return v - std::floor(v);
}

// A layer of the picture drawn at a lower resolution, blurred as a whole, then tinted
// and laid over the picture. Blur radii are in points; the layer's blur is a Gaussian of half
// that standard deviation, as the notch's own shadow uses.
class BlurredLayer {
public:
    BlurredLayer(QPainter& target, const QSizeF& size) : m_target(target), m_size(size)
    {
        const double dpr = target.device() ? target.device()->devicePixelRatioF() : 1.0;
        // A quarter of the device's resolution: the blur leaves nothing finer to see.
        m_scale = 0.25 * std::max(dpr, 1.0);
        m_image = QImage(std::max(1, int(std::ceil(size.width() * m_scale))),
                         std::max(1, int(std::ceil(size.height() * m_scale))), QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::transparent);
        m_painter.begin(&m_image);
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.scale(m_scale, m_scale);
        m_painter.setPen(Qt::NoPen);
    }
    QPainter& painter() { return m_painter; }
    void finish(double blurRadius, const QColor& tint)
    {
        m_painter.end();
        blurAlpha(m_image, blurRadius / 2.0 * m_scale);
        QPainter tinter(&m_image);
        tinter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tinter.fillRect(m_image.rect(), tint);
        tinter.end();
        m_target.save();
        m_target.setRenderHint(QPainter::SmoothPixmapTransform);
        m_target.drawImage(QRectF(QPointF(0, 0), m_size), m_image);
        m_target.restore();
    }

private:
    QPainter& m_target;
    QSizeF m_size;
    double m_scale = 0.25;
    QImage m_image;
    QPainter m_painter;
};

void drawSun(QPainter& p, double W, double H, double t)
{
    const QPointF c(0.86 * W, 0.06 * H);
    p.save();
    p.setPen(Qt::NoPen);
    p.translate(c);
    p.rotate(0.05 * t * 180.0 / M_PI);
    // The rays do not overlap but at the centre, under the disc: one path, filled once.
    QPainterPath rays;
    rays.setFillRule(Qt::WindingFill);
    for (int i = 0; i < 12; ++i) {
        const double a = i / 12.0 * kTwoPi;
        rays.moveTo(0, 0);
        rays.lineTo(260 * std::cos(a - 0.06), 260 * std::sin(a - 0.06));
        rays.lineTo(260 * std::cos(a + 0.06), 260 * std::sin(a + 0.06));
        rays.closeSubpath();
    }
    p.fillPath(rays, white(0.045));
    p.restore();

    const double g = 170 * (1 + 0.04 * std::sin(0.7 * t));
    QRadialGradient glow(c, g);
    glow.setColorAt(0, rgb(1.0, 0.95, 0.75, 0.5));
    glow.setColorAt(1, rgb(1.0, 0.95, 0.75, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, g, g);

    QRadialGradient disc(c, 26);
    disc.setColorAt(0, white(0.95));
    disc.setColorAt(4.0 / 26.0, white(0.95));
    disc.setColorAt(1, rgb(1.0, 0.93, 0.70, 0));
    p.setBrush(disc);
    p.drawEllipse(c, 26, 26);
}

void drawMoon(QPainter& p, const QPointF& m)
{
    // Its own layer, so the erasing disc touches nothing else.
    const double dpr = p.device() ? std::max(1.0, p.device()->devicePixelRatioF()) : 1.0;
    QImage layer(int(std::ceil(40 * dpr)), int(std::ceil(40 * dpr)), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter lp(&layer);
    lp.setRenderHint(QPainter::Antialiasing);
    lp.scale(dpr, dpr);
    lp.setPen(Qt::NoPen);
    const QPointF centre(20, 20);
    lp.setBrush(rgb(0.97, 0.95, 0.88));
    lp.drawEllipse(centre, 13, 13);
    lp.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    lp.setBrush(Qt::black);
    lp.drawEllipse(centre + QPointF(7, -4), 13, 13);
    lp.end();
    p.drawImage(QRectF(m.x() - 20, m.y() - 20, 40, 40), layer);
}

void drawStarField(QPainter& p, int n, double W, double H, double t)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        const QPointF at(skyNoise(i, 1) * W, skyNoise(i, 2) * 0.75 * H);
        const double r = 0.4 + 0.9 * skyNoise(i, 3);
        const double twinkle =
            0.35 + 0.65 * (0.5 + 0.5 * std::sin(6.28 * skyNoise(i, 5) + (0.8 + 2 * skyNoise(i, 4)) * t));
        p.setBrush(white(0.9 * twinkle));
        p.drawEllipse(at, r, r);
    }
}

// The moon's glow and the moon, centred on `m`.
void drawMoonAndGlow(QPainter& p, const QPointF& m)
{
    p.setPen(Qt::NoPen);
    QRadialGradient glow(m, 60);
    glow.setColorAt(0, white(0.16));
    glow.setColorAt(1, white(0));
    p.setBrush(glow);
    p.drawEllipse(m, 60, 60);
    drawMoon(p, m);
}

void drawStars(QPainter& p, int n, double W, double H, double t)
{
    drawStarField(p, n, W, H, t);
    drawMoonAndGlow(p, QPointF(0.86 * W, 0.16 * H));
}

// One cloud's four ellipses with its top-left corner at `at`.
QPainterPath cloudShape(const QPointF& at, double w, double h)
{
    const double x = at.x();
    const double y = at.y();
    QPainterPath cloud;
    cloud.addEllipse(QRectF(x, y + 0.35 * h, w, 0.65 * h));
    cloud.addEllipse(QRectF(x + 0.15 * w, y, 0.45 * w, 0.8 * h));
    cloud.addEllipse(QRectF(x + 0.42 * w, y + 0.08 * h, 0.38 * w, 0.75 * h));
    cloud.addEllipse(QRectF(x + 0.62 * w, y + 0.3 * h, 0.38 * w, 0.6 * h));
    cloud.setFillRule(Qt::WindingFill);
    return cloud;
}

double cloudWidth(int i) { return 150 + 120 * skyNoise(i, 11); }
double cloudLeft(int i, double w, double W, double t)
{
    const double v = 4 + 7 * skyNoise(i, 12);
    const double s = W + 2 * w;
    return std::fmod(skyNoise(i, 13) * s + v * t, s) - w;
}
double cloudTop(int i, double h, double H) { return skyNoise(i, 14) * 0.55 * H - 0.3 * h; }
double cloudAlpha(int i, double opacity) { return (0.7 + 0.3 * skyNoise(i, 15)) * opacity; }
double fogLeft(int k, double W, double t)
{
    const double b = 0.9 * W;
    const double s = W + b;
    return std::fmod((6 + 2 * k) * t + skyNoise(k, 21) * s, s) - b;
}

struct CloudRecipe {
    int count = 0;
    double grey = 0;
    double opacity = 0;
};

// The clouds of a scene (none for a clear sky).
CloudRecipe cloudRecipe(WeatherScene scene, bool isDay)
{
    switch (scene) {
    case WeatherScene::clear: return {};
    case WeatherScene::partlyCloudy: return isDay ? CloudRecipe{3, 1.0, 0.75} : CloudRecipe{3, 0.7, 0.3};
    case WeatherScene::cloudy: return {6, isDay ? 0.92 : 0.6, isDay ? 0.5 : 0.22};
    case WeatherScene::fog: return {3, 0.9, isDay ? 0.35 : 0.18};
    case WeatherScene::drizzle: return {4, 0.8, isDay ? 0.4 : 0.2};
    case WeatherScene::rain: return {5, 0.7, isDay ? 0.35 : 0.18};
    case WeatherScene::snow: return {3, 0.95, isDay ? 0.4 : 0.2};
    case WeatherScene::storm: return {6, 0.55, 0.28};
    }
    return {};
}

void drawClouds(QPainter& target, int n, double grey, double opacity, double W, double H, double t)
{
    BlurredLayer layer(target, QSizeF(W, H));
    QPainter& p = layer.painter();
    for (int i = 0; i < n; ++i) {
        const double w = cloudWidth(i);
        const double h = 0.36 * w;
        // The layer keeps only coverage; each cloud's own opacity goes into its alpha.
        p.setBrush(white(cloudAlpha(i, opacity)));
        p.drawPath(cloudShape(QPointF(cloudLeft(i, w, W, t), cloudTop(i, h, H)), w, h));
    }
    layer.finish(9, rgb(grey, grey, grey));
}

void drawFogBands(QPainter& target, double W, double H, double t)
{
    BlurredLayer layer(target, QSizeF(W, H));
    QPainter& p = layer.painter();
    const double b = 0.9 * W;
    const double s = W + b;
    Q_UNUSED(s);
    p.setBrush(white(0.22));
    for (int k = 0; k < 5; ++k) {
        const double x = fogLeft(k, W, t);
        const double y = (0.25 + 0.16 * k) * H;
        p.drawEllipse(QRectF(x, y, b, 36));
    }
    layer.finish(18, Qt::white);
}

struct StreakKind {
    int count;
    double speed;
    double wrapExtra;
    double shift;
    double dx, dy;
    double opacity;
};

void drawStreaks(QPainter& p, const StreakKind& k, double W, double H, double t)
{
    QPainterPath path;
    const double wrap = H + k.wrapExtra;
    for (int i = 0; i < k.count; ++i) {
        const double u = (0.75 + 0.5 * skyNoise(i, 31)) * k.speed;
        const double y = std::fmod(skyNoise(i, 32) * wrap + u * t, wrap) + k.shift;
        const double x = skyNoise(i, 33) * (W + 40) - 0.18 * y;
        path.moveTo(x, y);
        path.lineTo(x + k.dx, y + k.dy);
    }
    QPen pen(white(k.opacity), 1);
    pen.setCapStyle(Qt::RoundCap);
    p.strokePath(path, pen);
}

void drawSnow(QPainter& p, double W, double H, double t)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 90; ++i) {
        const double r = 0.8 + 1.8 * skyNoise(i, 41);
        const double f = 14 + 22 * skyNoise(i, 42);
        const double y = std::fmod(skyNoise(i, 43) * (H + 10) + (f + 4 * r) * t, H + 10) - 5;
        const double x = skyNoise(i, 44) * W + 8 * std::sin(6.28 * skyNoise(i, 45) + 0.8 * t);
        p.setBrush(white(0.5 + 0.4 * skyNoise(i, 46)));
        p.drawEllipse(QPointF(x, y), r, r);
    }
}

// The storm's flash at `t`: 0 none, 1 the first, 2 the second of its cycle of 7 s.
int lightningFlash(double t)
{
    const double phase = std::fmod(t, 7);
    if (phase >= 0 && phase < 0.07)
        return 1;
    if (phase >= 0.14 && phase < 0.22)
        return 2;
    return 0;
}

void drawLightning(QPainter& p, double W, double H, double t)
{
    const int n = int(std::floor(t / 7));
    const int flash = lightningFlash(t);
    if (flash == 0)
        return;
    const double intensity = flash == 1 ? 0.32 : 0.22;
    p.fillRect(QRectF(0, 0, W, H), white(0.6 * intensity));
    QPainterPath bolt;
    QPointF at(W * (0.45 + 0.45 * skyNoise(n, 51)), 0);
    bolt.moveTo(at);
    for (int k = 0; k < 7; ++k) {
        at += QPointF((skyNoise(10 * n + k, 52) - 0.5) * 34, 0.07 * H);
        bolt.lineTo(at);
    }
    QPen pen(white(2.4 * intensity), 1.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.strokePath(bolt, pen);
}

} // namespace

double skyNoise(int i, int salt)
{
    return fract(std::sin(i * 12.9898 + salt * 78.233) * 43758.5453);
}

std::pair<QColor, QColor> skyGradient(WeatherScene scene, bool isDay)
{
    struct Row {
        double dt[3], db[3], nt[3], nb[3];
    };
    static const Row rows[] = {
        {{0.20, 0.50, 0.88}, {0.47, 0.72, 0.95}, {0.04, 0.06, 0.16}, {0.15, 0.20, 0.38}},
        {{0.28, 0.53, 0.80}, {0.55, 0.72, 0.88}, {0.07, 0.09, 0.19}, {0.20, 0.24, 0.36}},
        {{0.38, 0.46, 0.56}, {0.60, 0.67, 0.74}, {0.12, 0.14, 0.19}, {0.24, 0.27, 0.33}},
        {{0.50, 0.54, 0.59}, {0.70, 0.72, 0.75}, {0.17, 0.19, 0.23}, {0.30, 0.32, 0.36}},
        {{0.33, 0.42, 0.52}, {0.53, 0.61, 0.69}, {0.10, 0.13, 0.18}, {0.21, 0.25, 0.31}},
        {{0.25, 0.32, 0.41}, {0.43, 0.50, 0.58}, {0.07, 0.09, 0.13}, {0.17, 0.20, 0.26}},
        {{0.48, 0.57, 0.69}, {0.72, 0.78, 0.86}, {0.15, 0.18, 0.26}, {0.30, 0.34, 0.44}},
        {{0.16, 0.18, 0.26}, {0.32, 0.33, 0.43}, {0.06, 0.06, 0.11}, {0.17, 0.17, 0.25}},
    };
    const Row& r = rows[static_cast<int>(scene)];
    const double* top = isDay ? r.dt : r.nt;
    const double* bottom = isDay ? r.db : r.nb;
    return {rgb(top[0], top[1], top[2]), rgb(bottom[0], bottom[1], bottom[2])};
}

double animationTime(const QDateTime& now)
{
    const double seconds = double(now.toMSecsSinceEpoch() - 978307200000LL) / 1000.0;
    const double t = std::fmod(seconds, 3600.0);
    return t < 0 ? t + 3600.0 : t;
}

namespace {
const StreakKind drizzleStreaks{55, 260, 14, -7, -1.26, 7, 0.32};
const StreakKind rainStreaks{130, 420, 24, -12, -2.16, 12, 0.38};
const StreakKind stormStreaks{160, 480, 26, -13, -2.34, 13, 0.40};

// What a scene draws besides its clouds and fog, in drawing order after them; what falls
// only with `falling`.
void drawForeground(QPainter& p, WeatherScene scene, double W, double H, double t, bool falling = true)
{
    switch (scene) {
    case WeatherScene::drizzle:
        if (falling)
            drawStreaks(p, drizzleStreaks, W, H, t);
        break;
    case WeatherScene::rain:
        if (falling)
            drawStreaks(p, rainStreaks, W, H, t);
        break;
    case WeatherScene::snow:
        if (falling)
            drawSnow(p, W, H, t);
        break;
    case WeatherScene::storm:
        if (falling)
            drawStreaks(p, stormStreaks, W, H, t);
        drawLightning(p, W, H, t);
        break;
    default: break;
    }
}

const StreakKind* streakKind(WeatherScene scene)
{
    switch (scene) {
    case WeatherScene::drizzle: return &drizzleStreaks;
    case WeatherScene::rain: return &rainStreaks;
    case WeatherScene::storm: return &stormStreaks;
    default: return nullptr;
    }
}

} // namespace

void drawSky(QPainter& p, WeatherScene scene, bool isDay, const QSizeF& size, double t)
{
    const double W = size.width();
    const double H = size.height();
    if (W <= 0 || H <= 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const StreakKind& drizzle = drizzleStreaks;
    const StreakKind& rain = rainStreaks;
    const StreakKind& storm = stormStreaks;
    switch (scene) {
    case WeatherScene::clear:
        if (isDay)
            drawSun(p, W, H, t);
        else
            drawStars(p, 70, W, H, t);
        break;
    case WeatherScene::partlyCloudy:
        if (isDay) {
            drawSun(p, W, H, t);
            drawClouds(p, 3, 1.0, 0.75, W, H, t);
        } else {
            drawStars(p, 40, W, H, t);
            drawClouds(p, 3, 0.7, 0.3, W, H, t);
        }
        break;
    case WeatherScene::cloudy:
        drawClouds(p, 6, isDay ? 0.92 : 0.6, isDay ? 0.5 : 0.22, W, H, t);
        break;
    case WeatherScene::fog:
        drawClouds(p, 3, 0.9, isDay ? 0.35 : 0.18, W, H, t);
        drawFogBands(p, W, H, t);
        break;
    case WeatherScene::drizzle:
        drawClouds(p, 4, 0.8, isDay ? 0.4 : 0.2, W, H, t);
        drawStreaks(p, drizzle, W, H, t);
        break;
    case WeatherScene::rain:
        drawClouds(p, 5, 0.7, isDay ? 0.35 : 0.18, W, H, t);
        drawStreaks(p, rain, W, H, t);
        break;
    case WeatherScene::snow:
        drawClouds(p, 3, 0.95, isDay ? 0.4 : 0.2, W, H, t);
        drawSnow(p, W, H, t);
        break;
    case WeatherScene::storm:
        drawClouds(p, 6, 0.55, 0.28, W, H, t);
        drawStreaks(p, storm, W, H, t);
        drawLightning(p, W, H, t);
        break;
    }
    p.restore();
}

void drawPicture(QPainter& p, WeatherScene scene, bool isDay, const QSizeF& size, double t)
{
    const QRectF area(QPointF(0, 0), size);
    const auto [top, bottom] = skyGradient(scene, isDay);
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(area, gradient);
    drawSky(p, scene, isDay, size, t);
    QLinearGradient shade(area.topLeft(), area.topRight());
    shade.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.14f));
    shade.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0));
    p.fillRect(area, shade);
}

double frameRate(WeatherScene scene, bool isDay)
{
    // Each rate divides the page's beat (30 a second) and is a multiple of the sky's own
    // rate (5), so the sky's steps fall on the frames the page's other steps draw. The slow
    // scenes step at the least rate their motion allows: a step of one to three points of a
    // blurred edge.
    switch (scene) {
    case WeatherScene::clear:
        // The sun's rays turn 5 points a second where they cross the card (13 at their
        // tips) and its glow breathes; the stars twinkle at most at half a turn a second.
        Q_UNUSED(isDay);
        return 5;
    case WeatherScene::partlyCloudy:
    case WeatherScene::cloudy:
        return 5;   // clouds drift at most 11 points a second, blurred
    case WeatherScene::fog:
        return 6;   // the fastest band moves 14 points a second, blurred
    case WeatherScene::snow:
    case WeatherScene::drizzle:
    case WeatherScene::rain:
    case WeatherScene::storm:
        // What falls is scattered all over the picture: each of its steps repaints the whole
        // card and sends it to the display, whatever its rate. Five a second keep it falling,
        // on the steps of the page's other motions: a streak, which falls hundreds of points
        // a second, shows some lengths further down at each step, like rain seen at a glance;
        // the largest flakes, about 46 points a second, move nine points a step, most of
        // them about six.
        return kFallingRate;
    }
    return kFallingRate;
}

namespace {

// A shape drawn in white at `alpha` into a picture of `box` (points) with `margin` around it,
// its alpha blurred as drawClouds blurs its layer, tinted `tint`, at device resolution.
QImage blurredSprite(const QPainterPath& shape, double alpha, const QSizeF& box, double margin,
                     double blurRadius, const QColor& tint, double dpr)
{
    const double scale = 0.25 * dpr;   // as the whole-layer blur: a quarter of the resolution
    const QSizeF full(box.width() + 2 * margin, box.height() + 2 * margin);
    QImage small(std::max(1, int(std::ceil(full.width() * scale))), std::max(1, int(std::ceil(full.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
        QPainter p(&small);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(margin, margin);
        p.setPen(Qt::NoPen);
        p.setBrush(white(alpha));
        p.drawPath(shape);
    }
    blurAlpha(small, blurRadius / 2.0 * scale);
    {
        QPainter tinter(&small);
        tinter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tinter.fillRect(small.rect(), tint);
    }
    const QSize pixels(int(std::ceil(full.width() * dpr)), int(std::ceil(full.height() * dpr)));
    QImage sprite(pixels, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    {
        QPainter p(&sprite);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, small.width() / scale * dpr, small.height() / scale * dpr), small);
    }
    sprite.setDevicePixelRatio(dpr);
    return sprite;
}

// Draws `image` (device pixel ratio set) with its top-left corner at `at`, on whole device
// pixels: a plain blend, never a filtered one.
void blit(QPainter& p, const QPointF& at, const QImage& image, double dpr)
{
    p.drawImage(QPointF(std::round(at.x() * dpr) / dpr, std::round(at.y() * dpr) / dpr), image);
}

constexpr double kCloudMargin = 16;   // three box passes of sigma 4.5 reach about 14 points
constexpr double kFogMargin = 30;     // and of sigma 9 about 27

} // namespace

void CachedSky::clear()
{
    m_valid = false;
    m_background = QImage();
    m_shade = QImage();
    m_corners = {};
    m_clouds.clear();
    m_clouds.shrink_to_fit();
    m_fog = {};
    m_sun = {};
    m_moon = {};
}

qsizetype CachedSky::bytes() const
{
    qsizetype total = m_background.sizeInBytes() + m_shade.sizeInBytes() + m_fog.image.sizeInBytes();
    for (const QImage& corner : m_corners)
        total += corner.sizeInBytes();
    for (const Sprite& cloud : m_clouds)
        total += cloud.image.sizeInBytes();
    total += m_moon.image.sizeInBytes() + m_sun.image.sizeInBytes() + m_sun.disc.sizeInBytes() +
             qsizetype((m_sun.radius.capacity() + m_sun.angle.capacity()) * sizeof(float));
    return total;
}

void CachedSky::rebuild(WeatherScene scene, bool isDay, const QSizeF& size, double dpr, double cornerRadius)
{
    clear();
    m_scene = scene;
    m_isDay = isDay;
    m_size = size;
    m_dpr = dpr;
    m_cornerRadius = cornerRadius;
    const QSize pixels(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr)));
    const QRectF area(QPointF(0, 0), size);

    m_background = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_background.setDevicePixelRatio(dpr);
    {
        const auto [top, bottom] = skyGradient(scene, isDay);
        QLinearGradient gradient(area.topLeft(), area.bottomLeft());
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, bottom);
        QPainter p(&m_background);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(area, gradient);
    }
    m_shade = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_shade.setDevicePixelRatio(dpr);
    {
        QLinearGradient shade(area.topLeft(), area.topRight());
        shade.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.14f));
        shade.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0));
        QPainter p(&m_shade);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(area, shade);
    }
    if (cornerRadius > 0) {
        const double r = std::min(cornerRadius, std::min(size.width(), size.height()) / 2);
        const int side = int(std::ceil(r * dpr));
        QImage corner(side, side, QImage::Format_ARGB32_Premultiplied);
        corner.fill(Qt::transparent);
        QPainter p(&corner);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(0, 0, 4 * r, 4 * r), r, r);
        p.drawPath(rounded);
        p.end();
        m_corners = {corner, corner.mirrored(true, false), corner.mirrored(false, true), corner.mirrored(true, true)};
        for (QImage& image : m_corners)
            image.setDevicePixelRatio(dpr);
    }

    if (isDay && (scene == WeatherScene::clear || scene == WeatherScene::partlyCloudy)) {
        const QPointF c(0.86 * size.width(), 0.06 * size.height());
        constexpr double reach = 260;   // the rays' length; the glow reaches less far
        const QRect all(QPoint(0, 0), pixels);
        m_sun.pixels = QRect(QPoint(int(std::floor((c.x() - reach) * dpr)), int(std::floor((c.y() - reach) * dpr))),
                             QPoint(int(std::ceil((c.x() + reach) * dpr)), int(std::ceil((c.y() + reach) * dpr))))
                           .intersected(all);
        const int w = m_sun.pixels.width();
        const int h = m_sun.pixels.height();
        m_sun.radius.resize(size_t(w) * size_t(h));
        m_sun.angle.resize(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const double dx = (m_sun.pixels.x() + x + 0.5) / dpr - c.x();
                const double dy = (m_sun.pixels.y() + y + 0.5) / dpr - c.y();
                m_sun.radius[size_t(y) * size_t(w) + size_t(x)] = float(std::hypot(dx, dy));
                m_sun.angle[size_t(y) * size_t(w) + size_t(x)] = float(std::atan2(dy, dx));
            }
        }
        m_sun.image = QImage(std::max(1, w), std::max(1, h), QImage::Format_ARGB32_Premultiplied);
        m_sun.image.setDevicePixelRatio(dpr);
        m_sun.disc = QImage(int(std::ceil(56 * dpr)), int(std::ceil(56 * dpr)), QImage::Format_ARGB32_Premultiplied);
        m_sun.disc.fill(Qt::transparent);
        {
            QPainter p(&m_sun.disc);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(dpr, dpr);
            m_sun.discAt = QPointF(std::floor(c.x() * dpr) / dpr, std::floor(c.y() * dpr) / dpr) - QPointF(28, 28);
            const QPointF centre = c - m_sun.discAt;
            QRadialGradient disc(centre, 26);
            disc.setColorAt(0, white(0.95));
            disc.setColorAt(4.0 / 26.0, white(0.95));
            disc.setColorAt(1, rgb(1.0, 0.93, 0.70, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(disc);
            p.drawEllipse(centre, 26, 26);
        }
        m_sun.disc.setDevicePixelRatio(dpr);
    }
    if (!isDay && (scene == WeatherScene::clear || scene == WeatherScene::partlyCloudy)) {
        m_moon.image = QImage(int(std::ceil(124 * dpr)), int(std::ceil(124 * dpr)), QImage::Format_ARGB32_Premultiplied);
        m_moon.image.fill(Qt::transparent);
        {
            QPainter p(&m_moon.image);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(dpr, dpr);
            // The sprite goes on whole pixels: the moon's place within a pixel is drawn into it.
            const QPointF m(0.86 * size.width(), 0.16 * size.height());
            m_moon.offset = QPointF(std::floor(m.x() * dpr) / dpr, std::floor(m.y() * dpr) / dpr) - QPointF(62, 62);
            drawMoonAndGlow(p, m - m_moon.offset);
        }
        m_moon.image.setDevicePixelRatio(dpr);
    }

    const CloudRecipe clouds = cloudRecipe(scene, isDay);
    const QColor grey = rgb(clouds.grey, clouds.grey, clouds.grey);
    for (int i = 0; i < clouds.count; ++i) {
        const double w = cloudWidth(i);
        const double h = 0.36 * w;
        m_clouds.push_back({blurredSprite(cloudShape(QPointF(0, 0), w, h), cloudAlpha(i, clouds.opacity),
                                          QSizeF(w, h), kCloudMargin, 9, grey, dpr),
                            QPointF(-kCloudMargin, -kCloudMargin)});
    }
    if (scene == WeatherScene::fog) {
        const double b = 0.9 * size.width();
        QPainterPath band;
        band.addEllipse(QRectF(0, 0, b, 36));
        m_fog = {blurredSprite(band, 0.22, QSizeF(b, 36), kFogMargin, 18, Qt::white, dpr),
                 QPointF(-kFogMargin, -kFogMargin)};
    }
    m_valid = true;
}

void CachedSky::drawSun(QPainter& p, double t)
{
    // As drawSun draws it: twelve rays of half-width 0.06 radians and length 260 turned by
    // 0.05 t, filled with white at 0.045; over them the glow, from (1, 0.95, 0.75) at 0.5 at
    // the centre to clear at g; then the disc. The edges are smoothed over one pixel.
    const int w = m_sun.pixels.width();
    const int h = m_sun.pixels.height();
    if (w <= 0 || h <= 0)
        return;
    constexpr float spacing = float(kTwoPi / 12.0);
    constexpr float perRay = 1.0f / spacing;
    constexpr float halfWidth = 0.06f;
    constexpr float reach = 260.0f;
    // The rays turn about five points a second where they cross the card, white at 4.5 %,
    // and the glow breathes by two or three levels of its alpha in a second: worked out anew
    // every kSunStep seconds (four points of the rays' faint edge), the picture's other steps
    // reuse the last.
    constexpr double kSunStep = 0.8;
    t = std::floor(t / kSunStep) * kSunStep;
    if (t == m_sun.drawnAt) {
        p.drawImage(QPointF(m_sun.pixels.x() / m_dpr, m_sun.pixels.y() / m_dpr), m_sun.image);
        blit(p, m_sun.discAt, m_sun.disc, m_dpr);
        return;
    }
    m_sun.drawnAt = t;
    const float turn = float(std::fmod(0.05 * t, kTwoPi / 12.0));
    const float g = float(170 * (1 + 0.04 * std::sin(0.7 * t)));
    const float perG = 1.0f / g;
    const float dpr = float(m_dpr);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_sun.image.scanLine(y));
        const float* radius = m_sun.radius.data() + size_t(y) * size_t(w);
        const float* angle = m_sun.angle.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const float r = radius[x];
            float ray = 0;
            if (r < reach + 1) {
                // The angle from the nearest ray (angles lie within ±π, turn within a ray's
                // spacing: the shift keeps the rounding's argument positive).
                const float k = (angle[x] - turn) * perRay + 13.5f;
                const float rel = (k - float(int(k)) - 0.5f) * spacing;
                // Distance to the ray's edge in pixels, across the ray; and along, at its end.
                const float across = (halfWidth - std::fabs(rel)) * r * dpr + 0.5f;
                if (across > 0) {
                    const float along = (reach - r) * dpr + 0.5f;
                    ray = 0.045f * std::clamp(std::min(across, along), 0.0f, 1.0f);
                }
            }
            const float glow = r < g ? 0.5f - 0.5f * r * perG : 0.0f;
            if (ray == 0 && glow == 0) {
                line[x] = 0;
                continue;
            }
            // Glow over the rays, premultiplied.
            const float under = ray * (1 - glow) * 255;
            const int a = int(glow * 255 + under + 0.5f);
            line[x] = qRgba(a, int(0.95f * 255 * glow + under + 0.5f), int(0.75f * 255 * glow + under + 0.5f), a);
        }
    }
    p.drawImage(QPointF(m_sun.pixels.x() / m_dpr, m_sun.pixels.y() / m_dpr), m_sun.image);
    blit(p, m_sun.discAt, m_sun.disc, m_dpr);
}

void CachedSky::drawClouds(QPainter& p, double W, double H, double t) const
{
    for (int i = 0; i < int(m_clouds.size()); ++i) {
        const double w = cloudWidth(i);
        const double h = 0.36 * w;
        blit(p, QPointF(cloudLeft(i, w, W, t), cloudTop(i, h, H)) + m_clouds[i].offset, m_clouds[i].image, m_dpr);
    }
}

void CachedSky::drawFog(QPainter& p, double W, double H, double t) const
{
    if (m_fog.image.isNull())
        return;
    for (int k = 0; k < 5; ++k)
        blit(p, QPointF(fogLeft(k, W, t), (0.25 + 0.16 * k) * H) + m_fog.offset, m_fog.image, m_dpr);
}

void CachedSky::draw(QPainter& p, WeatherScene scene, bool isDay, const QSizeF& size, double t, double cornerRadius,
                     bool falling)
{
    const double W = size.width();
    const double H = size.height();
    if (W <= 0 || H <= 0)
        return;
    const double dpr = p.device() ? std::max(1.0, p.device()->devicePixelRatioF()) : 1.0;
    if (!m_valid || scene != m_scene || isDay != m_isDay || size != m_size || dpr != m_dpr ||
        cornerRadius != m_cornerRadius)
        rebuild(scene, isDay, size, dpr, cornerRadius);

    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QPointF(0, 0), m_background);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_sun.image.isNull()) {
        drawSun(p, t);
    } else if (!m_moon.image.isNull()) {
        drawStarField(p, scene == WeatherScene::clear ? 70 : 40, W, H, t);
        blit(p, m_moon.offset, m_moon.image, m_dpr);
    }
    drawClouds(p, W, H, t);
    drawFog(p, W, H, t);
    drawForeground(p, scene, W, H, t, falling);
    p.drawImage(QPointF(0, 0), m_shade);
    if (!m_corners[0].isNull()) {
        // Cut the corners out of what is drawn: the picture keeps its own alpha there.
        const double side = m_corners[0].width() / m_dpr;
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(QPointF(0, 0), m_corners[0]);
        p.drawImage(QPointF(W - side, 0), m_corners[1]);
        p.drawImage(QPointF(0, H - side), m_corners[2]);
        p.drawImage(QPointF(W - side, H - side), m_corners[3]);
    }
    p.restore();
}

bool hasFalling(WeatherScene scene)
{
    return scene == WeatherScene::drizzle || scene == WeatherScene::rain || scene == WeatherScene::snow ||
           scene == WeatherScene::storm;
}

double skyRate(WeatherScene scene, bool isDay)
{
    // Behind what falls there are only faint drifting clouds (and the storm's flashes,
    // which the falling layer's steps catch): half the falling rate, a step of two to four
    // and a half points of a faint blurred edge, so that every other step of what falls
    // draws no sky.
    return hasFalling(scene) ? kFallingRate / 2 : frameRate(scene, isDay);
}

namespace {

constexpr int kShadeBands = 8;   // the leading shade's 14 % in steps of under 2 %
constexpr int kStreakPhases = 4;   // quarter pixels, across and along
constexpr int kFlakePhases = 2;    // half pixels
constexpr int kSnowFlakes = 90;
constexpr double kFlakeMaxRadius = 2.6;

// The leading shade's darkening at `x` points of a picture `W` wide, as the band it falls in.
int shadeBand(double x, double W)
{
    return std::clamp(int(std::floor(x / W * kShadeBands)), 0, kShadeBands - 1);
}
// What is left of white under the shade at the middle of `band`.
double shadeLeft(int band)
{
    return 1.0 - 0.14 * (1.0 - (band + 0.5) / kShadeBands);
}

// A position in device pixels split into a whole pixel and a phase of `phases` per pixel.
std::pair<int, int> split(double devicePixels, int phases)
{
    const qint64 q = qint64(std::llround(devicePixels * phases));
    const qint64 whole = q >= 0 ? q / phases : -((-q + phases - 1) / phases);
    return {int(whole), int(q - whole * phases)};
}

} // namespace

void FallingLayer::clear()
{
    m_valid = false;
    m_count = 0;
    m_atlas = QImage();
}

bool FallingLayer::prepare(WeatherScene scene, const QSizeF& size, double dpr, double cornerRadius)
{
    if (m_valid && scene == m_scene && size == m_size && dpr == m_dpr && cornerRadius == m_cornerRadius)
        return false;
    clear();
    m_valid = true;
    m_scene = scene;
    m_size = size;
    m_dpr = dpr;
    m_cornerRadius = cornerRadius;
    if (!hasFalling(scene) || size.isEmpty())
        return true;

    // Pieces are drawn as the whole picture draws them, but each into its own cell: a
    // streak starts (a flake is centred) at the anchor plus its phase.
    std::vector<std::function<void(QPainter&, QPointF)>> cells;
    if (const StreakKind* k = streakKind(scene)) {
        m_count = k->count;
        const double margin = 0.5 * dpr + 1;   // half the pen and the smoothed edge
        m_anchor = QPoint(int(std::ceil(std::fabs(k->dx) * dpr + margin)), int(std::ceil(margin)));
        m_cell = QSize(m_anchor.x() + 2 + int(std::ceil(std::max(0.0, k->dx) * dpr + margin)),
                       m_anchor.y() + 2 + int(std::ceil(k->dy * dpr + margin)));
        for (int band = 0; band < kShadeBands; ++band) {
            for (int py = 0; py < kStreakPhases; ++py) {
                for (int px = 0; px < kStreakPhases; ++px) {
                    const double g = shadeLeft(band);
                    cells.push_back([=](QPainter& p, QPointF at) {
                        at += QPointF(double(px) / kStreakPhases, double(py) / kStreakPhases);
                        QPen pen(rgb(g, g, g, k->opacity), dpr);
                        pen.setCapStyle(Qt::RoundCap);
                        QPainterPath path;
                        path.moveTo(at);
                        path.lineTo(at + QPointF(k->dx * dpr, k->dy * dpr));
                        p.strokePath(path, pen);
                    });
                }
            }
        }
    } else {
        m_count = kSnowFlakes;
        const int half = int(std::ceil(kFlakeMaxRadius * dpr + 1));
        m_anchor = QPoint(half, half);
        m_cell = QSize(2 * half + 2, 2 * half + 2);
        for (int i = 0; i < kSnowFlakes; ++i) {
            const double r = (0.8 + 1.8 * skyNoise(i, 41)) * dpr;
            const double g = shadeLeft(shadeBand(skyNoise(i, 44) * size.width(), size.width()));
            const QColor colour = rgb(g, g, g, 0.5 + 0.4 * skyNoise(i, 46));
            for (int py = 0; py < kFlakePhases; ++py) {
                for (int px = 0; px < kFlakePhases; ++px) {
                    cells.push_back([=](QPainter& p, QPointF at) {
                        p.setPen(Qt::NoPen);
                        p.setBrush(colour);
                        p.drawEllipse(at + QPointF(double(px) / kFlakePhases, double(py) / kFlakePhases), r, r);
                    });
                }
            }
        }
    }
    m_columns = std::min(int(cells.size()), 32);
    const int rows = (int(cells.size()) + m_columns - 1) / m_columns;
    m_atlas = QImage(m_columns * m_cell.width(), rows * m_cell.height(), QImage::Format_ARGB32_Premultiplied);
    m_atlas.fill(Qt::transparent);
    QPainter p(&m_atlas);
    p.setRenderHint(QPainter::Antialiasing);
    for (int c = 0; c < int(cells.size()); ++c) {
        const QPoint cell((c % m_columns) * m_cell.width(), (c / m_columns) * m_cell.height());
        p.save();
        p.setClipRect(QRect(cell, m_cell));
        cells[size_t(c)](p, QPointF(cell + m_anchor));
        p.restore();
    }
    return true;
}

void FallingLayer::place(double t, std::vector<Placed>& out) const
{
    out.resize(size_t(m_count));
    if (m_count == 0)
        return;
    const double W = m_size.width();
    const double H = m_size.height();
    const QRect picture(0, 0, int(std::ceil(W * m_dpr)), int(std::ceil(H * m_dpr)));
    const int corner = int(std::ceil(std::min(m_cornerRadius, std::min(W, H) / 2) * m_dpr));
    const std::array<QRect, 4> corners = {
        QRect(0, 0, corner, corner), QRect(picture.width() - corner, 0, corner, corner),
        QRect(0, picture.height() - corner, corner, corner),
        QRect(picture.width() - corner, picture.height() - corner, corner, corner)};
    auto put = [&](int i, double x, double y, int cell, int phases) {
        const auto [ix, fx] = split(x * m_dpr, phases);
        const auto [iy, fy] = split(y * m_dpr, phases);
        const int index = cell + fy * phases + fx;
        Placed& placed = out[size_t(i)];
        placed.source = QRect(QPoint((index % m_columns) * m_cell.width(), (index / m_columns) * m_cell.height()), m_cell);
        placed.target = QRect(QPoint(ix, iy) - m_anchor, m_cell);
        bool shown = placed.target.intersects(picture);
        for (const QRect& square : corners)
            shown = shown && (corner <= 0 || !placed.target.intersects(square));
        if (!shown)
            placed.target = QRect();
    };
    if (const StreakKind* k = streakKind(m_scene)) {
        const double wrap = H + k->wrapExtra;
        for (int i = 0; i < k->count; ++i) {
            const double u = (0.75 + 0.5 * skyNoise(i, 31)) * k->speed;
            const double y = std::fmod(skyNoise(i, 32) * wrap + u * t, wrap) + k->shift;
            const double x = skyNoise(i, 33) * (W + 40) - 0.18 * y;
            const int band = shadeBand(x + 0.5 * k->dx, W);
            put(i, x, y, band * kStreakPhases * kStreakPhases, kStreakPhases);
        }
    } else {
        for (int i = 0; i < kSnowFlakes; ++i) {
            const double r = 0.8 + 1.8 * skyNoise(i, 41);
            const double f = 14 + 22 * skyNoise(i, 42);
            const double y = std::fmod(skyNoise(i, 43) * (H + 10) + (f + 4 * r) * t, H + 10) - 5;
            const double x = skyNoise(i, 44) * W + 8 * std::sin(6.28 * skyNoise(i, 45) + 0.8 * t);
            put(i, x, y, i * kFlakePhases * kFlakePhases, kFlakePhases);
        }
    }
}

void FallingLayer::blend(QImage& target, double t) const
{
    std::vector<Placed> pieces;
    place(t, pieces);
    // Source over, premultiplied, pixel for pixel: the pieces are small and many.
    auto times = [](quint32 x, quint32 a) {
        quint32 t = (x & 0xff00ff) * a;
        t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
        x = ((x >> 8) & 0xff00ff) * a;
        x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
        return x | t;
    };
    const QRect bounds = target.rect();
    // The lines found once: a line looked up per row of every piece costs more than the blend.
    uchar* const targetBits = target.bits();
    const qsizetype targetLine = target.bytesPerLine();
    const uchar* const atlasBits = m_atlas.constBits();
    const qsizetype atlasLine = m_atlas.bytesPerLine();
    for (const Placed& piece : pieces) {
        const QRect to = piece.target.intersected(bounds);
        if (to.isEmpty())
            continue;
        const QPoint from = piece.source.topLeft() + (to.topLeft() - piece.target.topLeft());
        for (int y = 0; y < to.height(); ++y) {
            const auto* src = reinterpret_cast<const quint32*>(atlasBits + (from.y() + y) * atlasLine) + from.x();
            auto* dst = reinterpret_cast<quint32*>(targetBits + (to.y() + y) * targetLine) + to.x();
            for (int x = 0; x < to.width(); ++x) {
                const quint32 a = src[x] >> 24;
                if (a == 0)
                    continue;
                dst[x] = a == 255 ? src[x] : src[x] + times(dst[x], 255 - a);
            }
        }
    }
}

} // namespace weathersky

namespace weatherbeat {

AnimationBeat::Membership join(double rate, const QObject* context, std::function<void()> step)
{
    // On the shared beat, which ticks at the fastest rate its members ask for: a member runs
    // its step only when its own step's slot has come.
    const double r = std::clamp(rate, 0.001, kRate);
    const auto slot = [r] { return qint64(std::floor(Scheduler::shared().continuousNow() * r + 0.01)); };
    auto last = std::make_shared<qint64>(slot());
    return AnimationBeat::shared().join(r, context, [slot, last, step = std::move(step)] {
        const qint64 now = slot();
        if (now == *last)
            return;
        *last = now;
        step();
    });
}

} // namespace weatherbeat

WeatherSkyItem::WeatherSkyItem(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    connect(&ReduceMotion::shared(), &ReduceMotion::changed, this, [this] {
        updateTicking();
        redraw();
    });
}

WeatherSkyItem::~WeatherSkyItem()
{
    m_tick.cancel();
}

void WeatherSkyItem::setSceneName(const QString& name)
{
    const WeatherScene scene = weatherScene(name).value_or(WeatherScene::partlyCloudy);
    if (scene == m_scene)
        return;
    m_scene = scene;
    emit sceneChanged();
    updateTicking();
    redraw();
}

void WeatherSkyItem::setIsDay(bool day)
{
    if (day == m_isDay)
        return;
    m_isDay = day;
    emit sceneChanged();
    updateTicking();
    redraw();
}

void WeatherSkyItem::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    emit runningChanged();
    updateTicking();
}

QString WeatherSkyItem::skyKey() const
{
    return weatherSceneName(m_scene) + QLatin1Char('-') + (m_isDay ? QStringLiteral("true") : QStringLiteral("false"));
}

void WeatherSkyItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        disconnect(m_synchronizing);
        disconnect(m_invalidated);
        m_root = nullptr;
        m_framePending = false;
        if (value.window) {
            m_synchronizing = connect(value.window, &QQuickWindow::beforeSynchronizing, this, [this] {
                if (m_framePending && m_root) {
                    m_framePending = false;
                    updateTiles(m_root);
                }
            }, Qt::DirectConnection);
            m_invalidated = connect(value.window, &QQuickWindow::sceneGraphInvalidated, this, [this] {
                m_root = nullptr;
                m_tiles.clear();
            }, Qt::DirectConnection);
        }
        // Out of its window its pictures go with it; the nodes went with the old window.
        m_cache.clear();
        m_falling.clear();
        m_frame = QImage();
        m_next = QImage();
        m_sky = QImage();
        m_tiles.clear();
        m_layout.clear();
        m_layoutChanged = true;
        m_allPending = true;
        if (value.window)
            redraw();
    }
    if (change == ItemVisibleHasChanged && isVisible())
        redraw();   // it may have missed steps while hidden
    if (change == ItemVisibleHasChanged || change == ItemSceneChange || change == ItemOpacityHasChanged)
        updateTicking();
}

void WeatherSkyItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        redraw();
}

void WeatherSkyItem::updateTicking()
{
    // Motion only while the picture can be seen: a shown item in a window, not faded out,
    // and motion not reduced.
    const bool wanted = m_running && isVisible() && window() && opacity() > 0 && !ReduceMotion::shared().enabled();
    const double rate = wanted ? weathersky::frameRate(m_scene, m_isDay) : 0;
    if (rate == m_tickRate && wanted == m_tick.isActive())
        return;
    m_tick.cancel();
    m_tick = {};
    m_tickRate = rate;
    if (wanted)
        m_tick = weatherbeat::join(rate, this, [this] { step(); });
}

void WeatherSkyItem::setCornerRadius(double radius)
{
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    emit sceneChanged();
    redraw();
}

double WeatherSkyItem::timeNow() const
{
    return ReduceMotion::shared().enabled() ? 0.0 : weathersky::animationTime(Scheduler::shared().wallNow());
}

void WeatherSkyItem::paint(QPainter* painter)
{
    m_cache.draw(*painter, m_scene, m_isDay, QSizeF(width(), height()), timeNow(), m_cornerRadius);
}

void WeatherSkyItem::redraw()
{
    if (!window() || !isVisible())
        return;
    m_frame = QImage();   // the next step's picture is taken whole
    step();
}

void WeatherSkyItem::step()
{
    if (!window() || width() <= 0 || height() <= 0)
        return;
    const double dpr = std::max(1.0, window()->effectiveDevicePixelRatio());
    const double t = timeNow();
    const QSizeF size(width(), height());
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (m_next.size() != pixels || m_next.devicePixelRatio() != dpr) {
        m_next = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_next.setDevicePixelRatio(dpr);
    }
    if (!weathersky::hasFalling(m_scene)) {
        m_sky = QImage();
        m_falling.clear();
        // The gradient covers the whole picture and the corners are cut from it, so nothing
        // of the last picture drawn here shows through.
        ++m_skyDraws;
        QPainter p(&m_next);
        m_cache.draw(p, m_scene, m_isDay, size, t, m_cornerRadius);
    } else {
        // The sky behind what falls is drawn at its own rate (and for the storm's flashes)
        // and kept; each step copies it and lays the falling pieces over it.
        const qint64 slot = qint64(std::floor(t * weathersky::skyRate(m_scene, m_isDay) + 0.01));
        // A flash is shorter than a step: one that came and went since the last step is
        // shown at this one, drawn as it was.
        double skyTime = t;
        int flash = 0;
        if (m_scene == WeatherScene::storm) {
            flash = weathersky::lightningFlash(t);
            const double cycle = std::floor(t / 7) * 7;
            for (double start : {cycle, cycle + 0.14}) {
                if (flash == 0 && m_lastStep >= 0 && m_lastStep < start && start <= t) {
                    skyTime = start + 0.03;
                    flash = weathersky::lightningFlash(skyTime);
                }
            }
        }
        m_lastStep = t;
        if (m_sky.size() != pixels || m_sky.devicePixelRatio() != dpr || m_frame.isNull() || slot != m_skySlot ||
            flash != m_flash) {
            m_skySlot = slot;
            m_flash = flash;
            if (m_sky.size() != pixels || m_sky.devicePixelRatio() != dpr) {
                m_sky = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
                m_sky.setDevicePixelRatio(dpr);
            }
            ++m_skyDraws;
            QPainter p(&m_sky);
            m_cache.draw(p, m_scene, m_isDay, size, skyTime, m_cornerRadius, false);
        }
        m_falling.prepare(m_scene, size, dpr, m_cornerRadius);
        std::memcpy(m_next.bits(), m_sky.constBits(), size_t(m_sky.sizeInBytes()));
        m_falling.blend(m_next, t);
    }
    const bool whole = weathersky::hasFalling(m_scene);
    const int corner = int(std::ceil(std::min(m_cornerRadius, std::min(width(), height()) / 2) * dpr));
    if (m_frame.size() != m_next.size() || m_frame.devicePixelRatio() != dpr || whole != m_wholeLayout ||
        corner != m_layoutCorner) {
        std::swap(m_frame, m_next);
        m_wholeLayout = whole;
        m_layoutCorner = corner;
        m_layout = tileLayout(pixels, corner, whole);
        m_layoutChanged = true;
        m_allPending = true;
        m_pending.clear();
        m_changedTiles = int(m_layout.size());
        present();
        return;
    }
    if (whole) {
        // What falls moves all over the picture: every piece changed.
        std::swap(m_frame, m_next);
        m_allPending = true;
        m_pending.clear();
        m_changedTiles = int(m_layout.size());
        present();
        return;
    }
    // Only the tiles whose pixels changed go to the scene graph: the rest of the card is
    // neither repainted nor sent to the display.
    int changed = 0;
    for (int i = 0; i < int(m_layout.size()); ++i) {
        const QRect& r = m_layout[size_t(i)];
        bool same = true;
        for (int row = r.top(); row <= r.bottom() && same; ++row) {
            same = std::memcmp(m_frame.constScanLine(row) + r.x() * 4, m_next.constScanLine(row) + r.x() * 4,
                               size_t(r.width()) * 4) == 0;
        }
        if (!same) {
            ++changed;
            if (!m_allPending)
                m_pending.push_back(i);
        }
    }
    m_changedTiles = changed;
    if (changed == 0)
        return;   // nothing moved by a pixel: no frame
    std::swap(m_frame, m_next);
    present();
}

std::vector<QRect> WeatherSkyItem::tileLayout(const QSize& pixels, int corner, bool whole)
{
    // Squares of kTile, or, where everything changes at each step anyway, rows of kTile as
    // wide as the picture (fewer pieces for the renderer to track) with the corners' squares
    // cut off them, so that every piece but those goes as an opaque picture.
    std::vector<QRect> layout;
    for (int y = 0; y < pixels.height(); y += kTile) {
        const int rows = std::min(kTile, pixels.height() - y);
        if (!whole) {
            for (int x = 0; x < pixels.width(); x += kTile)
                layout.emplace_back(x, y, std::min(kTile, pixels.width() - x), rows);
            continue;
        }
        const bool cut = corner > 0 && (y < corner || y + rows > pixels.height() - corner) && 2 * corner < pixels.width();
        if (!cut) {
            layout.emplace_back(0, y, pixels.width(), rows);
            continue;
        }
        layout.emplace_back(0, y, corner, rows);
        layout.emplace_back(corner, y, pixels.width() - 2 * corner, rows);
        layout.emplace_back(pixels.width() - corner, y, corner, rows);
    }
    return layout;
}

void WeatherSkyItem::present()
{
    // Once its node is made, a new picture goes to it as the window synchronizes, without
    // marking the item dirty: a window with a dirty item delivers the pointer's hover again
    // through all its items at each frame, though a picture moving moves no item.
    if (m_root && window()) {
        m_framePending = true;
        window()->update();
    } else {
        update();
    }
}

void WeatherSkyItem::releaseResources()
{
    m_root = nullptr;
    m_tiles.clear();
    m_layoutChanged = true;
}

QSGNode* WeatherSkyItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    m_framePending = false;
    if (m_frame.isNull() || !window()) {
        delete old;
        m_root = nullptr;
        m_tiles.clear();
        return nullptr;
    }
    if (!old)
        m_tiles.clear();
    m_root = updateTiles(old);
    return m_root;
}

QSGNode* WeatherSkyItem::updateTiles(QSGNode* old)
{
    const double dpr = m_frame.devicePixelRatio();
    // The corners' squares, where the picture is cut and so see-through: a tile outside them
    // goes as an opaque picture, which the renderer copies without painting anything under it.
    const int corner = m_layoutCorner;
    const QRect picture = m_frame.rect();
    const std::array<QRect, 4> corners = {QRect(0, 0, corner, corner),
                                          QRect(picture.width() - corner, 0, corner, corner),
                                          QRect(0, picture.height() - corner, corner, corner),
                                          QRect(picture.width() - corner, picture.height() - corner, corner, corner)};
    auto tileImage = [&](const QRect& r) {
        bool opaque = true;
        for (const QRect& square : corners)
            opaque = opaque && (corner <= 0 || !r.intersects(square));
        // Read in place: the texture takes its own copy.
        return QImage(m_frame.constBits() + qsizetype(r.y()) * m_frame.bytesPerLine() + r.x() * 4, r.width(),
                      r.height(), m_frame.bytesPerLine(),
                      opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    };
    auto place = [&](QSGImageNode* node, const QRect& r) {
        node->setTexture(window()->createTextureFromImage(tileImage(r)));
        node->setRect(QRectF(r.x() / dpr, r.y() / dpr, r.width() / dpr, r.height() / dpr));
        node->setSourceRect(QRectF(0, 0, r.width(), r.height()));
    };
    QSGNode* root = old;
    if (!root || m_layoutChanged || m_tiles.size() != m_layout.size()) {
        if (!root)
            root = new QSGNode;
        while (QSGNode* child = root->firstChild()) {
            root->removeChildNode(child);
            delete child;
        }
        m_tiles.clear();
        for (size_t i = 0; i < m_layout.size(); ++i) {
            QSGImageNode* node = window()->createImageNode();
            node->setOwnsTexture(true);
            node->setFiltering(QSGTexture::Nearest);
            root->appendChildNode(node);
            m_tiles.push_back(node);
        }
        m_layoutChanged = false;
        m_allPending = true;
    }
    if (m_allPending) {
        for (size_t i = 0; i < m_layout.size(); ++i)
            place(m_tiles[i], m_layout[i]);
    } else {
        for (int i : m_pending)
            place(m_tiles[size_t(i)], m_layout[size_t(i)]);
    }
    m_pending.clear();
    m_allPending = false;
    return root;
}

WeatherPlaceholderPulse::WeatherPlaceholderPulse(QObject* parent) : QObject(parent)
{
    connect(&ReduceMotion::shared(), &ReduceMotion::changed, this, [this] { follow(); });
}

WeatherPlaceholderPulse::~WeatherPlaceholderPulse()
{
    m_tick.cancel();
}

double WeatherPlaceholderPulse::valueAt(double seconds, double low, double half)
{
    auto inOutQuad = [](double p) { return p < 0.5 ? 2 * p * p : 1 - 2 * (1 - p) * (1 - p); };
    const double phase = std::fmod(std::max(0.0, seconds), 2 * half);
    if (phase < half)
        return 1 - (1 - low) * inOutQuad(phase / half);
    return low + (1 - low) * inOutQuad((phase - half) / half);
}

void WeatherPlaceholderPulse::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    follow();
    emit runningChanged();
}

void WeatherPlaceholderPulse::follow()
{
    // It breathes while running and motion is not reduced; held full otherwise.
    const bool wanted = m_running && !ReduceMotion::shared().enabled();
    if (wanted == m_tick.isActive())
        return;
    m_tick.cancel();
    m_tick = {};
    if (wanted) {
        m_start = Scheduler::shared().continuousNow();
        join();
    } else if (m_value != 1) {
        m_value = 1;
        emit valueChanged();
    }
}

void WeatherPlaceholderPulse::setRate(double rate)
{
    rate = std::clamp(rate, 1.0, kRate);
    if (rate == m_rate)
        return;
    m_rate = rate;
    if (m_tick.isActive()) {
        m_tick.cancel();
        join();
    }
    emit valueChanged();
}

void WeatherPlaceholderPulse::join()
{
    m_tick = weatherbeat::join(m_rate, this, [this] { step(); });
}

void WeatherPlaceholderPulse::step()
{
    const double v = valueAt(Scheduler::shared().continuousNow() - m_start, m_low, m_half);
    if (v == m_value)
        return;
    m_value = v;
    emit valueChanged();
}

WeatherSpinner::WeatherSpinner(QObject* parent) : QObject(parent)
{
    connect(&ReduceMotion::shared(), &ReduceMotion::changed, this, [this] { follow(); });
}

WeatherSpinner::~WeatherSpinner()
{
    m_tick.cancel();
}

void WeatherSpinner::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    follow();
    emit runningChanged();
}

void WeatherSpinner::follow()
{
    // It turns while running and motion is not reduced; back at rest otherwise.
    const bool wanted = m_running && !ReduceMotion::shared().enabled();
    if (wanted == m_tick.isActive())
        return;
    m_tick.cancel();
    m_tick = {};
    if (wanted) {
        m_start = Scheduler::shared().continuousNow();
        m_tick = weatherbeat::join(kRate, this, [this] {
            const double turns = (Scheduler::shared().continuousNow() - m_start) / kPeriod;
            // Whole steps of a twelfth of a turn, as the beat lands.
            const double a = std::round(std::fmod(turns, 1.0) * 12) * 30;
            const double angle = a >= 360 ? 0 : a;
            if (angle != m_angle) {
                m_angle = angle;
                emit angleChanged();
            }
        });
    } else if (m_angle != 0) {
        m_angle = 0;
        emit angleChanged();
    }
}

} // namespace tindral
