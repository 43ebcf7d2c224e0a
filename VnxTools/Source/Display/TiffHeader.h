#pragma once

#include <QString>

// What the first directory of a picture file says about the picture, for telling a user why it
// cannot be shown. The file is not trusted: every read lies within the file, and nothing is
// allocated by a size the file declares.
class TiffHeader
{
public:
    enum State {
        Unopened, // the file cannot be opened or read
        NotTiff, // it does not start as a TIFF, classic or BigTIFF
        // Its first directory, bit depths or embedded profile reach past its end, or the
        // directory names a field twice or gives a field read here other than one value.
        Damaged,
        Read
    };

    explicit TiffHeader(const QString &path);

    State state() const { return _state; }
    bool isGrayscale() const;
    bool isCmyk() const;
    // A colour kind that is neither RGB, grayscale nor CMYK (palette, YCbCr, Lab...).
    bool isOtherColor() const;

private:
    State read(const QString &path);

    State _state = Unopened;
    int _photometric = -1; // -1: not given
    int _inkSet = 1; // CMYK unless the file says otherwise
};
