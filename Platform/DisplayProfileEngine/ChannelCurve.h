#pragma once

#include <QVector>

// One channel's tone response: normalised light output (0 at black, 1 at full drive) as a
// function of the normalised drive value. Fitted by monotone cubic interpolation
// (Fritsch-Carlson) in a space where the curve is nearly straight: the output is raised to
// the inverse of the channel's estimated gamma first, which keeps the dark end accurate
// with few samples.
class ChannelCurve
{
public:
    struct Point
    {
        double drive = 0.0; // 0..1
        double output = 0.0; // 0..1 (relative to the channel's maximum, black removed)
    };

    // Drops readings no display can produce: negative output, output beyond full drive, and
    // dark readings out of order (at or above a brighter one). Dark readings carry the least
    // light and are the ones blamed. The result is sorted by drive; repeated drives are
    // averaged first.
    static QVector<Point> screen(const QVector<Point> &points);

    // Fits the curve through the screened points and the anchors (0, 0) and (1, 1). With
    // readings whose output spreads by `relativeNoise` (relative standard deviation), the
    // points are smoothed first, as much as that spread calls for; the curve stays monotone.
    void fit(const QVector<Point> &points, double relativeNoise = 0.0);

    double value(double drive) const;
    // The smallest drive giving at least the output (0..1).
    double inverse(double output) const;
    double gamma() const { return m_gamma; }
    int pointCount() const { return m_x.size(); }

private:
    double interpolate(double drive) const;

    double m_gamma = 1.0;
    QVector<double> m_x;
    QVector<double> m_u;
    QVector<double> m_slope;
};
