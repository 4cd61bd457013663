#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing_support::IsolateHome();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
