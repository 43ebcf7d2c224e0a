/*
 * Interface giving the current displays as a list of DisplayDescription values.
 */
#pragma once

#include "DisplayDescription.h"

#include <QList>

class IDisplayList
{
public:
    virtual ~IDisplayList() = default;
    virtual QList<DisplayDescription> displays() const = 0;
};
