# Writes the bytes of IN as a C++ array (pellix::InfoPictureData) into OUT.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" n)
math(EXPR size "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT} "// Generated from info.jpg.\n#include <cstddef>\nnamespace pellix {\nextern const unsigned char InfoPictureData[];\nextern const std::size_t InfoPictureSize;\nconst unsigned char InfoPictureData[] = {\n${bytes}\n};\nconst std::size_t InfoPictureSize = ${size};\n}\n")
