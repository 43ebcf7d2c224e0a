#pragma once

#include "CalibrationCurves.h"
#include "ColourTypes.h"
#include "DisplayModel.h"
#include "DisplayProfileSettings.h"
#include "MeasuredPair.h"
#include "ProfileContent.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// The display profile object's engine: hands out the patches of each round, collects the
// readings and flare readings, fits the display, computes the video-card curves and writes
// the ICC profile. Building is a pure function of the settings, the pairs and the flare
// readings; the pairs and flare readings survive every change of settings.
class DisplayProfileEngine
{
public:
    enum class Status {
        Ok = 0,
        BadParameters = 1, // empty, mismatched or non-finite input
        NotEnoughData = 2, // the readings cannot describe a display
        NotBuilt = 3, // save before a successful build
        WriteFailed = 4, // the file could not be written
        NotSerialised = 5, // the built profile could not be put into bytes
    };

    explicit DisplayProfileEngine(const DisplayProfileSettings &settings);

    const DisplayProfileSettings &settings() const { return m_settings; }
    // Replaces the settings; a profile built before must be built again.
    void setSettings(const DisplayProfileSettings &settings);

    // The next round's patches; empty once both rounds are in.
    Status nextTarget(QVector<DeviceRgb> &targets);
    // Targets and readings pair for pair; each call is one round.
    Status setPatches(const QVector<DeviceRgb> &targets, const QVector<Xyz> &readings);
    // A series of flare readings with the room's illuminance; a new series replaces the last.
    Status addFlareMeasurements(const QVector<Xyz> &readings, double illuminanceLux);

    Status build();
    bool isBuilt() const { return m_built; }
    // The profile as bytes, with the given CxF3 text (UTF-8) embedded when not empty.
    Status profileBytes(
        const QByteArray &cxf3Text, QByteArray &bytes, QString *error = nullptr) const;
    // Writes through a temporary file and a rename: a failed save leaves no file behind and
    // an existing file untouched.
    Status save(const QString &path, const QByteArray &cxf3Text, QString *error = nullptr) const;

    int roundsReceived() const { return m_rounds; }
    const QVector<MeasuredPair> &pairs() const { return m_pairs; }
    const QVector<Xyz> &flareReadings() const { return m_flare; }
    double flareIlluminance() const { return m_flareLux; }

    // What the last build found (valid after a successful build).
    const DisplayModel &model() const { return m_model; }
    const CalibrationCurves &calibration() const { return m_calibration; }
    bool isTableBased() const { return m_content.tableBased; }

private:
    Xyz flareOffset() const;
    // False when the model cannot be written as a profile.
    bool assembleMatrixShaper(const Xyz &whiteAbsolute);
    bool assembleTables(const Xyz &whiteAbsolute);

    DisplayProfileSettings m_settings;
    QVector<MeasuredPair> m_pairs;
    QVector<Xyz> m_flare;
    double m_flareLux = 0.0;
    int m_rounds = 0;

    bool m_built = false;
    DisplayModel m_model;
    CalibrationCurves m_calibration;
    ProfileContent m_content;
};
