#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The three springs of the program, and whether anything may move at all.
//
// Qt Quick has no spring timing, so each spring becomes a custom easing
// curve that follows the spring's own step response (the overshoot of an
// underdamped one included), played over the time the spring takes to
// settle. QML reads `Motion.snappy.duration` and `Motion.snappy.easing`
// (see MotionAnimation.qml).
struct SpringCurve
{
    Q_GADGET
    QML_VALUE_TYPE(springCurve)
    Q_PROPERTY(int duration MEMBER duration)
    Q_PROPERTY(QEasingCurve easing MEMBER easing)
public:
    int duration = 0;    // ms until the spring stays within 0.2 % of its target
    QEasingCurve easing; // progress 0 → 1 over that time, ending at 1

    // Where a spring of the given response (s, the period of the undamped
    // spring) and damping fraction (1 is critical, below 1 overshoots)
    // stands after `seconds`, from 0 towards 1.
    static double position(double response, double dampingFraction, double seconds);
    // The seconds until it stays within 0.2 % of 1.
    static double settleTime(double response, double dampingFraction);
};

// The program's motion: the presets and the reduce-motion switch. With
// reduce motion on, views attach no animation to tab switches, month
// changes, progress and button presses; hover and focus feedback still move.
class Motion : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(SpringCurve snappy READ snappy CONSTANT)
    Q_PROPERTY(SpringCurve gentle READ gentle CONSTANT)
    Q_PROPERTY(SpringCurve tab READ tab CONSTANT)
    // The month grid's change: ease-in-out over 0.22 s.
    Q_PROPERTY(int monthChangeDuration READ monthChangeDuration CONSTANT)

public:
    // Response (s) and damping fraction of each preset.
    static constexpr double snappyResponse = 0.32, snappyDamping = 0.95;
    static constexpr double gentleResponse = 0.46, gentleDamping = 1.0;
    static constexpr double tabResponse = 0.42, tabDamping = 0.84;

    // The program's one instance (main thread).
    static Motion &shared();

    explicit Motion(QObject *parent = nullptr);

    bool reduceMotion() const
    {
        return m_reduceMotion;
    }
    void setReduceMotion(bool reduce);

    static SpringCurve snappy();
    static SpringCurve gentle();
    static SpringCurve tab();
    static int monthChangeDuration()
    {
        return 220;
    }

signals:
    void reduceMotionChanged();

private:
    bool m_reduceMotion = false;
};
