#pragma once

// The algorithm registry lives in chain/algo; this name is kept for the code that includes it.
#include "chain/algo/AlgoRegistry.h"
