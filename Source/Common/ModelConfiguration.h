#pragma once

// A configuration record handed to a measuring page model; the display workflow only makes,
// keeps and deletes it.
class ModelConfiguration
{
public:
    ModelConfiguration() = default;

    bool firstFlag = false;
    bool secondFlag = false;
    int value = 0;
};
