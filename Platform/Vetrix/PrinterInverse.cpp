/*
 * Inverts a printer's device-to-Lab grid: for a Lab target it finds unit device values within the
 * ink limits whose grid value comes closest. Every candidate passes through project, which clamps
 * and shrinks the colour channels to the limit. RGB is solved directly. For CMYK, black comes from
 * the black-generation curve, and CMY is then solved by a coarse search plus damped Gauss-Newton.
 * When the target is missed, bisection or golden-section search over black follows. Coarse starts
 * are cached per black value by the const methods.
 */
#include "PrinterInverse.h"

#include "PrinterModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kIterations = 20;
// Blacks whose coarse starts are kept at once; a table of the usual size meets about a thousand.
constexpr size_t kMostCoarseBlacks = 4096;
constexpr double kGoodEnough = 0.5; // Lab distance at which no other black is sought
constexpr int kBlackSearch = 6; // golden-section steps over black

double squared(const ColorMath::Triple &a, const ColorMath::Triple &b)
{
    double s = 0.0;
    for (int k = 0; k < 3; ++k)
        s += (a[size_t(k)] - b[size_t(k)]) * (a[size_t(k)] - b[size_t(k)]);
    return s;
}

// Solves the 3x3 system m x = v in place; false when singular.
bool solve3(double m[3][3], double v[3])
{
    double inverse[3][3];
    if (!ColorMath::invert3x3(m, inverse))
        return false;
    const double x[3] = {inverse[0][0] * v[0] + inverse[0][1] * v[1] + inverse[0][2] * v[2],
        inverse[1][0] * v[0] + inverse[1][1] * v[1] + inverse[1][2] * v[2],
        inverse[2][0] * v[0] + inverse[2][1] * v[1] + inverse[2][2] * v[2]};
    std::copy(x, x + 3, v);
    return true;
}

} // namespace

// Besides storing its inputs, finds the L* of paper and of the darkest grid node brought within
// the limits; solve uses these to place a target's lightness for black generation. The percent
// limit becomes unit scale, so 300 becomes 3.0.
PrinterInverse::PrinterInverse(
    const DeviceGrid &grid, double inkLimit, const _VnxBlackGeneration &blackGeneration)
    : m_grid(grid)
    , m_channels(grid.channels())
    , m_limit(inkLimit / 100.0)
    , m_black(blackGeneration)
{
    // Paper is no ink: all zeros for CMYK, and all ones for RGB, where 1 is the full device value.
    double paper[4] = {0.0, 0.0, 0.0, 0.0};
    if (m_channels == 3)
        std::fill(paper, paper + 3, 1.0);
    m_paperL = m_grid.at(paper)[0];
    // The darkest colour within the limit, from the grid's nodes brought within it.
    m_darkL = m_paperL;
    const int nodes = m_grid.nodes();
    int total = 1;
    for (int i = 0; i < m_channels; ++i)
        total *= nodes;
    // Each flat index is decoded in base `nodes` with the last channel fastest: with 5 nodes, flat
    // 7 on three channels gives 0, 1, 2, which is 0, 0.25, 0.5.
    for (int flat = 0; flat < total; ++flat) {
        double unit[4];
        int rest = flat;
        for (int i = m_channels - 1; i >= 0; --i) {
            unit[i] = double(rest % nodes) / (nodes - 1);
            rest /= nodes;
        }
        // Nodes with more black than the black-ink limit are skipped, because project keeps black
        // as given.
        if (m_channels == 4 && unit[3] > m_black.blackInkLimit / 100.0)
            continue;
        project(unit, m_channels == 4 ? unit[3] : 0.0);
        m_darkL = std::min(m_darkL, m_grid.at(unit)[0]);
    }
}

// Clamps the colour channels to 0..1 and scales them so total ink stays within m_limit; black is
// set as given. CMYK example: limit 3.0, black 0.8 and colours 1, 1, 0.6 (sum 2.6) are scaled by
// 2.2/2.6. For RGB, ink is 1 minus each value, and scaling moves values toward 1.
void PrinterInverse::project(double *unit, double black) const
{
    for (int i = 0; i < 3; ++i)
        unit[i] = std::clamp(unit[i], 0.0, 1.0);
    if (m_channels == 4) {
        unit[3] = black;
        const double room = std::max(0.0, m_limit - black);
        const double colour = unit[0] + unit[1] + unit[2];
        if (colour > room)
            for (int i = 0; i < 3; ++i)
                unit[i] *= room / colour;
    } else {
        const double ink = 3.0 - unit[0] - unit[1] - unit[2];
        if (ink > m_limit)
            for (int i = 0; i < 3; ++i)
                unit[i] = 1.0 - (1.0 - unit[i]) * m_limit / ink;
    }
}

double PrinterInverse::distance(const ColorMath::Triple &lab, const double *unit) const
{
    return std::sqrt(squared(lab, m_grid.at(unit)));
}

const PrinterInverse::CoarsePoints &PrinterInverse::coarsePoints(double black) const
{
    // The key is the exact bit pattern of black, so only identical doubles share an entry. At
    // kMostCoarseBlacks entries the whole cache is emptied rather than trimmed.
    std::uint64_t key = 0;
    std::memcpy(&key, &black, sizeof key);
    const auto found = m_coarse.find(key);
    if (found != m_coarse.end())
        return found->second;
    if (m_coarse.size() >= kMostCoarseBlacks)
        m_coarse.clear();
    CoarsePoints &points = m_coarse[key];
    // Fills kCoarseSteps cubed starts, each a regular CMY step projected under this black and
    // stored with the grid's value there.
    double trial[4] = {0.0, 0.0, 0.0, black};
    size_t next = 0;
    for (int a = 0; a < kCoarseSteps; ++a) {
        for (int b = 0; b < kCoarseSteps; ++b) {
            for (int c = 0; c < kCoarseSteps; ++c) {
                trial[0] = double(a) / (kCoarseSteps - 1);
                trial[1] = double(b) / (kCoarseSteps - 1);
                trial[2] = double(c) / (kCoarseSteps - 1);
                project(trial, black);
                CoarsePoint &point = points[next++];
                std::copy(trial, trial + 4, point.unit);
                point.value = m_grid.at(trial);
            }
        }
    }
    return points;
}

// Returns the Lab distance reached and leaves the device values in `unit`; on a warm call, the
// incoming values are projected and compete with the coarse points.
double PrinterInverse::solveColour(
    const ColorMath::Triple &lab, double black, double *unit, bool warm) const
{
    // Start from the nearby answer, or the best point of a coarse search when it is worse.
    double best = HUGE_VAL;
    ColorMath::Triple here {0.0, 0.0, 0.0}; // the grid's value at `unit`, kept with it
    if (warm) {
        project(unit, black);
        here = m_grid.at(unit);
        best = squared(lab, here);
    }
    // A coarse point replaces the current start only when it is strictly closer.
    for (const CoarsePoint &point : coarsePoints(black)) {
        const double d = squared(lab, point.value);
        if (d < best) {
            best = d;
            here = point.value;
            std::copy(point.unit, point.unit + 4, unit);
        }
    }
    // Damped Gauss-Newton on the three colour channels.
    double lambda = 1e-3;
    const double step = 1e-4;
    // Stops after kIterations, when the squared error falls below 1e-8 (distance 1e-4), or when no
    // damped step improves the result.
    for (int iteration = 0; iteration < kIterations && best > 1e-8; ++iteration) {
        double jacobian[3][3];
        for (int i = 0; i < 3; ++i) {
            double moved[4];
            std::copy(unit, unit + 4, moved);
            // Forward difference, stepping backward at the upper edge so the probe stays inside
            // the cube.
            const double h = moved[i] + step <= 1.0 ? step : -step;
            moved[i] += h;
            const ColorMath::Triple there = m_grid.at(moved);
            for (int k = 0; k < 3; ++k)
                jacobian[k][i] = (there[size_t(k)] - here[size_t(k)]) / h;
        }
        double normal[3][3];
        double gradient[3];
        // Normal equations: J transposed J and J transposed r, where the residual r is the target
        // minus the current value.
        for (int i = 0; i < 3; ++i) {
            gradient[i] = 0.0;
            for (int k = 0; k < 3; ++k)
                gradient[i] += jacobian[k][i] * (lab[size_t(k)] - here[size_t(k)]);
            for (int j = 0; j < 3; ++j) {
                normal[i][j] = 0.0;
                for (int k = 0; k < 3; ++k)
                    normal[i][j] += jacobian[k][i] * jacobian[k][j];
            }
        }
        bool improved = false;
        // Up to six attempts per iteration, each failure raising lambda tenfold; a success
        // multiplies it by 0.3, never below 1e-7.
        for (int attempt = 0; attempt < 6 && !improved; ++attempt) {
            double damped[3][3];
            double delta[3];
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j)
                    damped[i][j] = normal[i][j];
                // Adding lambda times (1 + diagonal) makes the positive semidefinite matrix
                // positive definite, so it stays solvable even when a channel has no effect.
                damped[i][i] += lambda * (1.0 + normal[i][i]);
                delta[i] = gradient[i];
            }
            if (solve3(damped, delta)) {
                double next[4];
                std::copy(unit, unit + 4, next);
                for (int i = 0; i < 3; ++i)
                    next[i] += delta[i];
                // Each step is projected before it is evaluated, so accepted values keep to the
                // limits.
                project(next, black);
                const ColorMath::Triple value = m_grid.at(next);
                const double d = squared(lab, value);
                if (d < best) {
                    best = d;
                    here = value;
                    std::copy(next, next + 4, unit);
                    lambda = std::max(lambda * 0.3, 1e-7);
                    improved = true;
                    continue;
                }
            }
            lambda *= 10.0;
        }
        if (!improved)
            break;
    }
    // Squared errors are compared throughout, and the root is taken once.
    return std::sqrt(best);
}

double PrinterInverse::solve(const ColorMath::Triple &lab, double *unit, bool warm) const
{
    if (m_channels == 3)
        return solveColour(lab, 0.0, unit, warm);
    // Maps target lightness to 0 at paper and 1 at the darkest reachable L*: paper 95, dark 15 and
    // target 55 give 0.5. The 1e-6 floor keeps a flat grid from dividing by zero.
    const double range = std::max(1e-6, m_paperL - m_darkL);
    const double lightness = std::clamp((m_paperL - lab[0]) / range, 0.0, 1.0);
    const double chroma = std::hypot(lab[1], lab[2]);
    // Black is capped by both the black-ink limit and the total limit, in unit scale.
    const double most = std::min(m_black.blackInkLimit / 100.0, m_limit);
    const double black = std::min(m_black.black(lightness, chroma), most);
    // Only this first solve follows the caller's warm flag; each later attempt starts warm from
    // the current `unit`.
    double error = solveColour(lab, black, unit, warm);
    if (error <= kGoodEnough)
        return error;
    double candidate[4];
    auto attempt = [&](double k) {
        std::copy(unit, unit + 4, candidate);
        return solveColour(lab, k, candidate, true);
    };
    // Too colourful for that black (black dulls a colour): as much black as still reaches it.
    if (black > 0.0 && attempt(0.0) <= kGoodEnough) {
        double reached = 0.0, missed = black;
        double best[4];
        std::copy(candidate, candidate + 4, best);
        for (int step = 0; step < kBlackSearch; ++step) {
            const double middle = (reached + missed) / 2.0;
            if (attempt(middle) <= kGoodEnough) {
                reached = middle;
                std::copy(candidate, candidate + 4, best);
            } else {
                missed = middle;
            }
        }
        std::copy(best, best + 4, unit);
        // Recomputed because `error` still holds the first solve's result, and `best` is the last
        // black that reached the target.
        return distance(lab, unit);
    }
    // Out of reach either way (too dark for that black, or outside the gamut): the black,
    // over its whole range, that comes closest.
    auto tryBlack = [&](double k) {
        const double e = attempt(k);
        if (e < error - 0.05) {
            error = e;
            std::copy(candidate, candidate + 4, unit);
        }
        return e;
    };
    // Golden-section search over 0..most. tryBlack adopts a candidate only when it beats the
    // current error by more than 0.05, so the black-generation answer wins near-ties.
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double low = 0.0, high = most;
    double x1 = high - ratio * (high - low), x2 = low + ratio * (high - low);
    double e1 = tryBlack(x1), e2 = tryBlack(x2);
    // Each step keeps the side of the interval nearer the lower error and evaluates one new point;
    // it ends early once an accepted black reaches kGoodEnough.
    for (int step = 0; step < kBlackSearch && error > kGoodEnough; ++step) {
        if (e1 <= e2) {
            high = x2;
            x2 = x1;
            e2 = e1;
            x1 = high - ratio * (high - low);
            e1 = tryBlack(x1);
        } else {
            low = x1;
            x1 = x2;
            e1 = e2;
            x2 = low + ratio * (high - low);
            e2 = tryBlack(x2);
        }
    }
    // The best error found, which can stay above kGoodEnough when the target is outside the gamut.
    return error;
}
