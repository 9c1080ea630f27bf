#include <gtest/gtest.h>

#include "tests/e2e/gawi_run.h"
