#include "elevation_shadow.h"

#include <QColor>
#include <QVariantMap>
#include <algorithm>
#include <array>
#include <vector>

namespace orbelin {

namespace {

struct Layer {
    int offset;
    int blur;
    int spread;
};

// The style's table of shadows: for each elevation three layers, black at
// alphas 0.2, 0.14 and 0.12.
constexpr std::array<std::array<Layer, 3>, 13> kShadows{{
    {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    {{{1, 3, 0}, {1, 1, 0}, {2, 1, -1}}},
    {{{1, 5, 0}, {2, 2, 0}, {3, 1, -2}}},
    {{{1, 8, 0}, {3, 4, 0}, {3, 3, -2}}},
    {{{2, 4, -1}, {4, 5, 0}, {1, 10, 0}}},
    {{{3, 5, -1}, {5, 8, 0}, {1, 14, 0}}},
    {{{3, 5, -1}, {6, 10, 0}, {1, 18, 0}}},
    {{{4, 5, -2}, {7, 10, 1}, {2, 16, 1}}},
    {{{5, 5, -3}, {8, 10, 1}, {3, 14, 2}}},
    {{{5, 6, -3}, {9, 12, 1}, {3, 16, 2}}},
    {{{6, 6, -3}, {10, 14, 1}, {4, 18, 3}}},
    {{{6, 7, -4}, {11, 15, 1}, {4, 20, 3}}},
    {{{7, 8, -4}, {12, 17, 2}, {5, 22, 4}}},
}};
constexpr std::array<double, 3> kAlphas{0.2, 0.14, 0.12};

const std::array<Layer, 3> &layersOf(int elevation)
{
    return kShadows[std::size_t(std::clamp(elevation, 0, int(kShadows.size()) - 1))];
}

// Rings a shadow's blur is drawn with at most.
constexpr int kMaxRings = 6;

} // namespace

std::vector<ShadowRing> elevationShadowRings(int elevation)
{
    std::vector<ShadowRing> rings;
    const std::array<Layer, 3> &layers = layersOf(elevation);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const Layer &l = layers[i];
        if (l.blur == 0 && l.offset == 0 && l.spread == 0)
            continue;
        // The blur spreads the edge over blur pixels, half of it inside:
        // n rings from spread - blur/2 to spread + blur/2, each 1/n of the
        // alpha, fade from the full alpha inside to none outside.
        const int n = std::clamp(l.blur, 1, kMaxRings);
        for (int k = 0; k < n; ++k) {
            const double grow = l.spread - l.blur / 2.0 + l.blur * (k + 0.5) / n;
            rings.push_back({grow, double(l.offset), kAlphas[i] / n});
        }
    }
    return rings;
}

QVariantList ElevationShadows::rings(int elevation) const
{
    QVariantList list;
    for (const ShadowRing &r : elevationShadowRings(elevation))
        list.append(QVariantMap{{QStringLiteral("grow"), r.grow},
                                {QStringLiteral("offset"), r.offset},
                                {QStringLiteral("alpha"), r.alpha},
                                {QStringLiteral("color"), QColor::fromRgbF(0, 0, 0, r.alpha)}});
    return list;
}

} // namespace orbelin
