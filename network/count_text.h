// Numbers as the messages and the progress line show them.
#ifndef NETWORK_COUNT_TEXT_H
#define NETWORK_COUNT_TEXT_H

#include <string>

// 1234567 as "1,234,567".
std::string grouped(long long value);

// 95 seconds as "1:35", an hour and more as "1:02:03".
std::string elapsed_text(double seconds);

// 1234567 bytes as "1.2 MB".
std::string size_text(long long bytes);

#endif
