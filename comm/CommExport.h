#pragma once
// What libcorvane.so exports. The library is built with hidden symbols; only what a
// program needs from the public headers (the clients, the port, the helpers) carries
// CORVANE_API, and their private members CORVANE_LOCAL. In the static libraries the
// macros change nothing.

#define CORVANE_API __attribute__((visibility("default")))
// Private members of an exported class: its internals stay inside the library.
#define CORVANE_LOCAL __attribute__((visibility("hidden")))
