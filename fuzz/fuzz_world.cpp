// World description files.
#include "FuzzScratch.h"
#include "World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzScratch::ensureApplication();
    const QString file = FuzzScratch::writeFile(QStringLiteral("world.json"), data, size);
    World world;
    QString error;
    // Only a file that loads is walked, and each display it lists is then looked up by its own
    // key.
    if (World::load(file, world, &error)) {
        for (const World::Display &display : world.displays())
            world.display(display.key);
    }
    return 0;
}
