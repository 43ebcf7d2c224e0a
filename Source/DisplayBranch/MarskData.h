#pragma once

#include <QString>

#include <cstdint>

// A partner edition's display record. This edition never fills it; it only travels with the
// branch data and is cleared on every reset.
class MarskData
{
public:
    static const int REAL_COUNT = 10;
    static const int EXTRA_REAL_COUNT = 4;

    MarskData();
    virtual ~MarskData();

    void reset();
    // Names equal, shorts equal, and every real equal after rounding: the second real to one
    // decimal, the others to three. The int and the flag are not compared.
    bool operator==(const MarskData &other) const;
    bool operator!=(const MarskData &other) const { return !(*this == other); }

    // Keeps the integer part and rounds the fraction half up to `decimals` places.
    static double round(double value, int decimals);

    QString name;
    double reals[REAL_COUNT];
    int count;
    std::int16_t code;
    double extraReals[EXTRA_REAL_COUNT];
    unsigned char flag;
};
