/*
 * Describes the Zandrel splash window: a 712 by 481 client area showing the linked JPEG picture,
 * 705 by 401, placed at its top-left corner.
 */
#include "k5console/UZandrel.h"

namespace boardconsole {
extern const std::uint8_t ZandrelSplashJpeg[];
extern const std::size_t ZandrelSplashJpegSize;
} // namespace boardconsole

namespace zandrel {

boardconsole::SplashDesign ZandrelSplash()
{
    boardconsole::SplashDesign d;
    d.clientWidth = 712;
    d.clientHeight = 481;
    d.imageWidth = 705;
    d.imageHeight = 401;
    d.imageLeft = 0;
    d.imageTop = 0;
    d.jpeg = boardconsole::ZandrelSplashJpeg;
    d.jpegSize = boardconsole::ZandrelSplashJpegSize;
    return d;
}

} // namespace zandrel
