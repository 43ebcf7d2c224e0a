// Writes the program's four sounds as short, soft WAV files (16-bit PCM, mono, 44.1 kHz):
//   soundgen <output folder>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QVector>

#include <cmath>
#include <cstdio>

namespace {
const int kSampleRate = 44100;
const double kPi = 3.14159265358979323846;
const double kLoudness = 0.28; // of full scale: a chime, not an alarm

struct Note
{
    double frequency; // Hz; 0 is a rest
    double seconds;
};

// A sine with a little octave for warmth, a quick raised-cosine attack and an exponential
// fade that ends at silence, so no note clicks.
void appendNote(QVector<double> &samples, const Note &note)
{
    const int count = int(note.seconds * kSampleRate);
    const int attack = int(0.008 * kSampleRate);
    for (int i = 0; i < count; ++i) {
        double value = 0.0;
        if (note.frequency > 0.0) {
            const double t = double(i) / kSampleRate;
            const double phase = 2.0 * kPi * note.frequency * t;
            const double rise = i < attack ? 0.5 - 0.5 * std::cos(kPi * i / attack) : 1.0;
            const double fade = std::exp(-4.0 * double(i) / count) * (1.0 - double(i) / count);
            value = rise * fade * (std::sin(phase) + 0.15 * std::sin(2.0 * phase)) / 1.15;
        }
        samples.append(value);
    }
}

void appendLittleEndian(QByteArray &bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

QByteArray wave(const QVector<Note> &notes)
{
    QVector<double> samples;
    for (const Note &note : notes)
        appendNote(samples, note);

    QByteArray pcm;
    for (double sample : samples) {
        const auto value = qint16(std::lround(sample * kLoudness * 32767.0));
        appendLittleEndian(pcm, quint16(value), 2);
    }

    QByteArray bytes("RIFF");
    appendLittleEndian(bytes, quint32(36 + pcm.size()), 4);
    bytes.append("WAVEfmt ");
    appendLittleEndian(bytes, 16, 4); // format chunk size
    appendLittleEndian(bytes, 1, 2); // PCM
    appendLittleEndian(bytes, 1, 2); // mono
    appendLittleEndian(bytes, kSampleRate, 4);
    appendLittleEndian(bytes, kSampleRate * 2, 4); // bytes per second
    appendLittleEndian(bytes, 2, 2); // block align
    appendLittleEndian(bytes, 16, 2); // bits per sample
    bytes.append("data");
    appendLittleEndian(bytes, quint32(pcm.size()), 4);
    bytes.append(pcm);
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <output folder>\n");
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "soundgen: cannot make %s\n", argv[1]);
        return 1;
    }

    const struct
    {
        const char *name;
        QVector<Note> notes;
    } sounds[] = {
        // One soft blip per reading.
        {"measure.wav", {{880.0, 0.09}}},
        // A rising major triad.
        {"calstarted.wav", {{523.25, 0.12}, {659.25, 0.12}, {783.99, 0.22}}},
        // A falling pair, low and calm.
        {"calfailed.wav", {{440.0, 0.18}, {349.23, 0.32}}},
        // Two light taps.
        {"opencover.wav", {{659.25, 0.09}, {0.0, 0.06}, {659.25, 0.09}}},
    };
    for (const auto &sound : sounds) {
        if (!writeFile(folder + QLatin1Char('/') + QLatin1String(sound.name), wave(sound.notes)))
            return 1;
    }
    return 0;
}
