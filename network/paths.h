// Selects the literal algorithms instead of the fast ones that replace them
// with the same outputs. The literal build exists to compare the two.
#ifndef NETWORK_PATHS_H
#define NETWORK_PATHS_H

#ifdef NET_LITERAL_PATHS
constexpr bool LITERAL_PATHS = true;
#else
constexpr bool LITERAL_PATHS = false;
#endif

#endif
