#pragma once
// The first-order slack moved down to math/ so that the B-spline curves' own
// point extrema share it; this header stays for the sources that still
// include it here.

#include "math/stationary_slack.hpp"
