#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace Tessary {

// What one baseline JPEG is made of: RGBA rows (the fourth byte is skipped) and the markers.
struct JpegEncodingJob
{
    const uchar *pixels = nullptr;
    qsizetype stride = 0;
    int width = 0;
    int height = 0;
    int quality = 90; // libjpeg's 1–100
    bool fullChroma = false; // 4:4:4 instead of 4:2:0
    // A restart marker after every MCU row even in one band (several bands always have them).
    bool restartEveryMcuRow = false;
    QByteArray app1; // written as one APP1 marker when not empty ("Exif\0\0" + block)
    QByteArray icc; // written as APP2 ICC markers when not empty
};

} // namespace Tessary
