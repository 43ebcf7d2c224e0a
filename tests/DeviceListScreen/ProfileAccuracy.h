/*
 * Measures how closely an ICC profile predicts the first display of the simulated world. The
 * world's panel, optional monitor controls and room light are loaded, and the profile is opened
 * with Little CMS. Its vcgt curves are read into the video-card table the simulation applies. For
 * 200 seeded random RGB values, the profile's relative-colorimetric Lab is compared with the
 * simulated panel's radiance, adapted to D50 and scaled to the display's white. measure() fills
 * mean, max and error; videoCardTable is its helper.
 */
#pragma once

#include "ColourMath.h"
#include "DisplaySimulation.h"
#include "MonitorControls.h"
#include "PanelModel.h"
#include "RoomLight.h"
#include "World.h"

#include <QFile>
#include <QVector>

#include <lcms2.h>

#include <algorithm>
#include <random>

// How well a display profile describes the first display of the simulated world, with the given
// video-card table loaded: CIEDE2000 between the profile's prediction and the panel's true
// colour, both relative to the display's white, over random colours.
struct ProfileAccuracy
{
    // CIEDE2000 statistics over the samples. measure() adds into them, so they must start at zero.
    double mean = 0;
    double max = 0;
    // Set on each failing path of measure(), either by the world loaders or by the profile checks
    // below.
    QString error;

    static QVector<quint16> videoCardTable(cmsHPROFILE profile)
    {
        // Null when the profile has no vcgt tag; the loop then does not run and the table stays
        // empty.
        auto **curves = static_cast<cmsToneCurve **>(cmsReadTag(profile, cmsSigVcgtTag));
        QVector<quint16> table;
        for (int c = 0; curves && c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                table.append(cmsEvalToneCurve16(curves[c], cmsUInt16Number(i * 257)));
        return table;
    }

    bool measure(const QString &profilePath, QVector<quint16> &profileTable)
    {
        World world;
        // Fails with the loader's error when the world file does not load, and also fails when it
        // lists no display.
        if (!World::load(World::worldFilePath(), world, &error) || world.displays().isEmpty())
            return false;
        const World::Display &display = world.displays().first();
        PanelModel panel;
        MonitorControls monitor;
        RoomLight room;
        // Monitor controls are optional. An empty controls entry skips parsing, and default
        // PanelControls are used further down.
        if (!PanelModel::fromJson(display.panel, panel, &error)
            || (!display.controls.isEmpty()
                && !MonitorControls::fromJson(display.controls, monitor, &error))
            || !RoomLight::fromJson(world.room(), room, &error))
            return false;
        QFile file(profilePath);
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("no profile at ") + profilePath;
            return false;
        }
        const QByteArray bytes = file.readAll();
        cmsHPROFILE profile
            = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        cmsHTRANSFORM transform = profile
            ? cmsCreateTransform(profile, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE)
            : nullptr;
        // profileTable is an output parameter. It is replaced only when the profile opened, and it
        // becomes empty when the profile has no vcgt tag.
        if (profile)
            profileTable = videoCardTable(profile);
        if (!transform) {
            error = QStringLiteral("the profile does not open");
        } else {
            const PanelControls controls
                = display.controls.isEmpty() ? PanelControls() : monitor.panelControls();
            const DisplaySimulation calibrated(panel, controls, profileTable, room);
            const auto toXyz = [](const ColorMath::Xyz &v) { return Xyz {v.X, v.Y, v.Z}; };
            // The simulated full white. Dividing by its Y below scales every colour so that white
            // has Y = 1, matching the relative colorimetric reference of the profile's Lab.
            const Xyz white = toXyz(calibrated.radiance(255, 255, 255).tristimulus());
            // Bradford adaptation from the display's white to D50, the white point of the Lab
            // profile created above with a null white.
            const Matrix3 adaptation
                = ColourMath::bradford(white * (1.0 / white.Y), ColourMath::d50());
            // A fixed seed means every run draws the same 200 colours, so results from different
            // runs compare directly.
            std::mt19937 random(20240611);
            std::uniform_int_distribution<int> value(0, 255);
            const int count = 200;
            for (int i = 0; i < count; ++i) {
                const int rgb[3] = {value(random), value(random), value(random)};
                const double in[3] = {rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0};
                cmsCIELab predicted;
                cmsDoTransform(transform, in, &predicted, 1);
                const Xyz truth = toXyz(calibrated.radiance(rgb[0], rgb[1], rgb[2]).tristimulus());
                const Lab trueLab = ColourMath::xyzToLab(
                    adaptation * (truth * (1.0 / white.Y)), ColourMath::d50());
                const double e
                    = ColourMath::deltaE2000({predicted.L, predicted.a, predicted.b}, trueLab);
                // Each error is divided by count as it is added, so mean holds the average once
                // the 200th sample is in.
                mean += e / count;
                max = std::max(max, e);
            }
            cmsDeleteTransform(transform);
        }
        cmsCloseProfile(lab);
        if (profile)
            cmsCloseProfile(profile);
        // Success means the transform was built; mean and max are only filled in that case.
        return transform != nullptr;
    }
};
