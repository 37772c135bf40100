#pragma once

#include <QFont>
#include <QList>
#include <QString>

// A caption and the width in pixels it must fit in; with a height room, the font's line height must fit
// that as well (0: any height).
struct CaptionRoom {
    QString text;
    int room = 0;
    int heightRoom = 0;
};

// The places of the status bar and the find dialog were laid out for a small 8-point face. With a wider
// desktop font their captions are cut, so the font shrinks: the result is the largest of start, start less
// half a point, less a point, ... (never below smallestPoints) at which every caption fits its room, and
// the smallest of them when none fits. A font given in pixels, not points, is returned as it is.
QFont fitPointSize(const QFont& start, const QList<CaptionRoom>& captions, double smallestPoints = 6.0);
