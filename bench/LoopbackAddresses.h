#pragma once
// Where the benchmarks serve Modbus TCP. The tests bind 127.0.0.x:502, one address per
// test; a benchmark started beside a test run must never take one of those, so the
// benchmarks live on 127.0.1.x (the whole of 127/8 is loopback).

namespace bench {

inline constexpr const char* TcpReadAddress = "127.0.1.1";
inline constexpr const char* DownloadAddress = "127.0.1.2";

} // namespace bench
