// Makes a program's menu icon from its own picture at build time: the largest square
// at the picture's left edge (the fan of a console's splash picture, the whole of the
// converter manager's square picture), scaled to size x size and written as PNG.
//
//   make_icon <in.jpg> <out.png> <size>

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_icon <in.jpg> <out.png> <size>\n");
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]));
    const int size = std::atoi(argv[3]);
    if (picture.isNull() || size <= 0) {
        std::fprintf(stderr, "make_icon: cannot read %s\n", argv[1]);
        return 1;
    }
    const int side = std::min(picture.width(), picture.height());
    const QImage icon = picture.copy(0, (picture.height() - side) / 2, side, side)
                            .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!icon.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
