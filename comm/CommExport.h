#pragma once
// What libcorvane.so exports. The library is built with hidden symbols; only what a
// program needs from the public headers (the clients, the port, the helpers) carries
// CORVANE_API. In the static libraries the macro changes nothing.

#define CORVANE_API __attribute__((visibility("default")))
