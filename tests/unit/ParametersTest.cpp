#include <gtest/gtest.h>

#include "Parameters.h"

TEST (Parameters, placeholder) { EXPECT_EQ (parameterIdFor (0), "delay1_time"); }
