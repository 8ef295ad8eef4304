/*
 * Models a damped spring moving from 0 to 1 and packs it as a duration plus an easing curve for Qt
 * animations. Each preset is built on first use and then reused, and a shared Motion object
 * carries the reduce-motion setting.
 */
#include "ui/motion.h"

#include <cmath>
#include <numbers>

namespace {

// `response` is the undamped period in seconds and must be above zero, as it is a divisor. With
// critical damping, the position at t = response is about 0.986.
double springPosition(double response, double damping, double t)
{
    const double omega = 2 * std::numbers::pi / response;
    if (damping < 1) {
        const double decay = damping * omega;
        const double omegaD = omega * std::sqrt(1 - damping * damping);
        return 1 - std::exp(-decay * t) * (std::cos(omegaD * t) + decay / omegaD * std::sin(omegaD * t));
    }
    // Critically damped (a fraction above 1 is taken as 1: no preset is).
    return 1 - std::exp(-omega * t) * (1 + omega * t);
}

// A custom easing is a plain function, so each preset gets its own.
template <const double &response, const double &damping>
qreal springEasing(qreal progress)
{
    static const double settle = SpringCurve::settleTime(response, damping);
    // At the settle time the spring may still be up to 0.002 off, so the end is pinned to exactly
    // 1.
    return progress >= 1 ? 1.0 : springPosition(response, damping, progress * settle);
}

template <const double &response, const double &damping>
SpringCurve makeCurve()
{
    SpringCurve curve;
    // Duration and easing use the same settle time, so the animation runs in the spring's real
    // seconds: with 0.5 s, the duration is 500 ms and half progress reads the spring at 0.25 s.
    curve.duration = int(std::lround(SpringCurve::settleTime(response, damping) * 1000));
    curve.easing.setCustomType(&springEasing<response, damping>);
    return curve;
}

} // namespace

double SpringCurve::position(double response, double dampingFraction, double seconds)
{
    return springPosition(response, dampingFraction, seconds);
}

double SpringCurve::settleTime(double response, double dampingFraction)
{
    constexpr double tolerance = 0.002;
    const double step = response / 400;
    double settle = response;
    // Scans the whole range instead of stopping at the first close sample, because an underdamped
    // spring passes through 1 and swings out again. The last sample out of tolerance decides; a
    // response of 0.4 s is sampled every 1 ms up to 2.4 s.
    for (double t = 0; t < response * 6; t += step) {
        if (std::abs(1 - springPosition(response, dampingFraction, t)) >= tolerance)
            settle = t + step;
    }
    return settle;
}

Motion &Motion::shared()
{
    // Never deleted, so references to it stay good through static destruction.
    static Motion *motion = new Motion();
    return *motion;
}

Motion::Motion(QObject *parent)
    : QObject(parent)
{
}

SpringCurve Motion::snappy()
{
    static const SpringCurve curve = makeCurve<snappyResponse, snappyDamping>();
    return curve;
}

SpringCurve Motion::gentle()
{
    static const SpringCurve curve = makeCurve<gentleResponse, gentleDamping>();
    return curve;
}

SpringCurve Motion::tab()
{
    static const SpringCurve curve = makeCurve<tabResponse, tabDamping>();
    return curve;
}

void Motion::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    emit reduceMotionChanged();
}
