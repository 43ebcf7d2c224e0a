/*
 * Starts each monitor record zeroed, with technology and preferred preset at -1.
 */
#include "DisplaySystemDescriptorBlock.h"

#include <cstring>

CDSDB::CDSDB()
{
    std::memset(&block, 0, sizeof block);
    block.technology = -1;
    block.preferredPreset = -1;
}

CDSDB::~CDSDB() = default;
