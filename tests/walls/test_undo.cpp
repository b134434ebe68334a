#include "WallFixture.h"
#include <gtest/gtest.h>
