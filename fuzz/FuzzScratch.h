#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// What the fuzz targets share: an application object for the readers that need one, and a
// scratch folder for those that read files.
namespace FuzzScratch {

enum class Application { Core, Widgets };

// Made on the first call and kept for the process; Widgets runs on the offscreen platform.
void ensureApplication(Application kind = Application::Core);
// The scratch folder, made on the first call.
QString folder();
// Writes the input to `name` in the scratch folder and gives its path; empty when it fails.
QString writeFile(const QString &name, const uint8_t *data, size_t size);

} // namespace FuzzScratch
