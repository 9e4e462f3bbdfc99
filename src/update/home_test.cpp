#include "update/test_support.hpp"

// Every test process of this suite runs with its own HOME and XDG folders.
static auto* const kHome =
    ::testing::AddGlobalTestEnvironment(new tarnwick::update::testing::TestHome);
