#pragma once

#include <memory>

class DisplayProfileObject;

// The display profile object of the running edition, made once and reused by every rebuild.
class DisplayProfileObjectFactory
{
public:
    static DisplayProfileObjectFactory *getInstance();

    DisplayProfileObject *create();

private:
    DisplayProfileObjectFactory() = default;

    std::unique_ptr<DisplayProfileObject> _pavko;
    std::unique_ptr<DisplayProfileObject> _generic;
};
